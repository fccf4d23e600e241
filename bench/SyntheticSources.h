/*
 * Builds benchmark input on disk from one pass over generated demo rows. The constructor writes
 * the TSV, the dump and the directory's tables together, closes the tables and then packs them
 * into a zip; the small accessors only give paths and the row count. An update zip is made later,
 * on demand, by reading the written tables back, so their folder must still exist then. The list
 * of table names gathered while writing drives both the zip and the choice of street tables for an
 * update. Zip errors and text with no Windows-1252 form end in a std::runtime_error.
 */
#pragma once

// The same made-up addresses in the three forms ceptarn-mkdb reads, at national size: the postal
// directory's delimited tables (a folder and the zip of it, Windows-1252, "@", CR LF, padded
// fields, mixed case), the open dump's CSV files and our TSV. Built from the demo data set scaled
// up; the directory's rows flatten back to the demo rows that have a CEP.

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/DemoData.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class SyntheticSources {
public:
    SyntheticSources(const QString& root, double scale) : m_root(root)
    {
        QDir().mkpath(root + "/directory/Delimitado");
        QDir().mkpath(root + "/dump");
        // The order matters: write() fills m_names and closes the tables, and zipDirectory() packs
        // just the files named there.
        write(scale);
        zipDirectory();
    }

    QString tsv() const { return m_root + "/addresses.tsv"; }
    QString directoryFolder() const { return m_root + "/directory"; }
    QString directoryZip() const { return m_root + "/eDNE_Basico_2412.zip"; }
    QString dump() const { return m_root + "/dump"; }
    // Counts the rows written, so demo rows without a CEP are not in it.
    std::size_t rows() const { return m_rows; }

    // eDNE_Delta_Basico_YYMM.zip for this directory, in the shape of a real monthly update: rows of
    // its tables changed (the name or the CEP) and removed, and new ones, each line the full
    // layout's fields, the operation and, but for the districts, the CEP before.
    QString directoryDelta(int month)
    {
        // The month goes only into the file name (2501 gives eDNE_Delta_Basico_2501.zip); the
        // changes are drawn from the same tables by the same steps whatever the month. A zip
        // already there is returned as it is.
        const QString path = QStringLiteral("%1/eDNE_Delta_Basico_%2.zip").arg(m_root).arg(month);
        if (QFileInfo::exists(path)) return path;
        std::map<std::string, std::string> files;
        // Each table: how many added, changed, removed; the field of its CEP (none for districts).
        struct Shape {
            const char* delta;
            std::vector<std::string> tables;
            std::size_t added, changed, removed;
            // Zero-based position in a table's line, which must match the order in which write()
            // puts the fields; -1 means the table has no CEP.
            int cepField;
        };
        // The streets are split into one table per UF, but the update has a single street file, so
        // they are handled as one long table in the order of m_names.
        std::vector<std::string> streets;
        for (const std::string& name : m_names)
            if (name.rfind("LOG_LOGRADOURO_", 0) == 0) streets.push_back(name);
        const Shape shapes[] = {
            {"DELTA_LOG_LOGRADOURO.TXT", streets, 6935, 6411, 915, 7},
            {"DELTA_LOG_LOCALIDADE.TXT", {"LOG_LOCALIDADE.TXT"}, 7, 3, 0, 3},
            {"DELTA_LOG_BAIRRO.TXT", {"LOG_BAIRRO.TXT"}, 182, 71, 115, -1},
            {"DELTA_LOG_GRANDE_USUARIO.TXT", {"LOG_GRANDE_USUARIO.TXT"}, 26, 74, 0, 7},
            {"DELTA_LOG_UNID_OPER.TXT", {"LOG_UNID_OPER.TXT"}, 105, 429, 8, 7},
        };
        // Shared by all shapes and never reset, so no two added rows get the same key. It starts
        // far above the row numbers and ids that write() hands out.
        std::size_t newKey = 90000000;
        // The rows a shape takes, by their number across its tables; read in two passes, so that
        // this process stays small (a builder forked from it would count its pages as its own).
        const auto readRows = [&](const std::vector<std::string>& tables,
                                  const std::function<bool(std::size_t)>& wanted,
                                  std::map<std::size_t, std::vector<std::string>>* kept) {
            // The number runs on from one table to the next: with 500 lines in the first, the
            // second begins at 500.
            std::size_t n = 0;
            for (const std::string& table : tables) {
                std::ifstream in((m_root + "/directory/Delimitado/").toStdString() + table, std::ios::binary);
                std::string line;
                while (std::getline(in, line)) {
                    // A pass that only counts gives a null `kept`, and the test stops there, so
                    // the empty `wanted` is not called (calling it would throw).
                    if (kept && wanted(n)) {
                        // getline drops the LF but leaves the CR, which would otherwise stay in
                        // the last field.
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        std::vector<std::string> fields;
                        // Empty fields are kept, also one after a final "@", because fields are
                        // later addressed by position: "7@SP@@" gives "7", "SP", "" and "".
                        for (std::size_t start = 0;;) {
                            const std::size_t at = line.find('@', start);
                            fields.push_back(
                                line.substr(start, at == std::string::npos ? std::string::npos : at - start));
                            if (at == std::string::npos) break;
                            start = at + 1;
                        }
                        (*kept)[n] = std::move(fields);
                    }
                    ++n;
                }
            }
            return n;
        };
        for (const Shape& shape : shapes) {
            const std::size_t count = readRows(shape.tables, {}, nullptr);
            // Spread over the table, the same rows on every run.
            const std::size_t step = std::max<std::size_t>(1, count / (shape.changed + shape.removed + 1));
            // This must hold each row number the three loops below ask for. They look rows up with
            // operator[], which would give an empty vector for a missing one, and indexing its
            // fields would be out of range.
            std::set<std::size_t> wanted;
            for (std::size_t i = 0, at = step / 2; i < shape.changed + shape.removed && at < count;
                 ++i, at += step)
                wanted.insert(at);
            // 7919 is prime, so the picks jump about the table and repeat only after `count` of
            // them, unless `count` is a multiple of 7919. Repeats merge in the set, and the row
            // then serves as the model for several new ones.
            for (std::size_t i = 0; i < shape.added && count > 0; ++i)
                wanted.insert((i * 7919) % count);
            std::map<std::size_t, std::vector<std::string>> rows;
            readRows(
                shape.tables, [&](std::size_t n) { return wanted.count(n) > 0; }, &rows);
            // Creates the entry even if no line follows, so the zip holds all five files. The
            // reference stays valid while later shapes add theirs, as map nodes don't move.
            std::string& out = files[shape.delta];
            const auto writeLine = [&](std::vector<std::string> fields, const char* operation,
                                       const std::string& before) {
                // A changed street ends in "@UPD@" and its earlier CEP, an added one in "@INS@"
                // with nothing after it, and a changed district in just "@UPD".
                std::string line;
                for (const std::string& f : fields)
                    line += f + "@";
                line += operation;
                if (shape.cepField >= 0) line += "@" + before;
                out += line + "\r\n";
            };
            // The row's name: a locality's LOC_NO, a district's BAI_NO, the others' *_NO.
            const std::size_t nameField = shape.cepField == 3 ? 2 : shape.cepField < 0 ? 3 : 5;
            std::size_t at = step / 2;
            for (std::size_t i = 0; i < shape.changed && at < count; ++i, at += step) {
                // A copy, since an added row may be modelled on the same line and must start from
                // its unchanged fields.
                std::vector<std::string> fields = rows[at];
                const std::string before =
                    shape.cepField >= 0 ? fields[static_cast<std::size_t>(shape.cepField)] : "";
                // Every third change, from the first on, gives a new CEP and the others a new
                // name; districts have no CEP, so theirs are all names. The earlier CEP is written
                // in both cases.
                if (shape.cepField >= 0 && i % 3 == 0)
                    fields[static_cast<std::size_t>(shape.cepField)] =
                        std::to_string(10000000 + newKey + i).substr(0, 8);
                else
                    fields[nameField] += " Nova";
                writeLine(fields, "UPD", before);
            }
            // `at` goes on from where the changes stopped, so no row is both changed and removed.
            // In the example with step 100 the first removed street is 50 + 6411 * 100 = 641150.
            for (std::size_t i = 0; i < shape.removed && at < count; ++i, at += step) {
                const std::vector<std::string>& fields = rows[at];
                writeLine(fields, "DEL",
                          shape.cepField >= 0 ? fields[static_cast<std::size_t>(shape.cepField)] : "");
            }
            for (std::size_t i = 0; i < shape.added && count > 0; ++i) {
                std::vector<std::string> fields = rows[(i * 7919) % count];
                // The new row is its model with a fresh key, and the same number serves as its
                // CEP: the first gets 90000001, already eight digits. Its city and district ids
                // stay valid because they are copied.
                fields[0] = std::to_string(++newKey);
                if (shape.cepField >= 0)
                    fields[static_cast<std::size_t>(shape.cepField)] = std::to_string(newKey).substr(0, 8);
                writeLine(fields, "INS", "");
            }
        }
        int error = 0;
        zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip) throw std::runtime_error("cannot create the update's zip");
        for (auto& [name, text] : files) {
            // The zero leaves the buffer ours and libzip does not copy it, so `files` must live,
            // unchanged, until zip_close() has read it.
            zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
            if (!source || zip_file_add(zip, name.c_str(), source, 0) < 0)
                throw std::runtime_error("cannot add " + name + " to the update's zip");
        }
        // The data is compressed and written here, not when it is added, so a full disk shows up
        // only now.
        if (zip_close(zip) != 0) throw std::runtime_error("cannot write the update's zip");
        return path;
    }

private:
    // "RUA DAS FLORES" as the sources write it: "Rua das Flores".
    static std::string mixedCase(const std::string& upper)
    {
        // Goes through QString so that accented letters change case as well, which a byte-wise
        // change of UTF-8 would not do.
        QString text = QString::fromStdString(upper).toLower();
        bool start = true;
        for (QChar& c : text) {
            if (start && c.isLetter()) c = c.toUpper();
            // Only a letter at the start or straight after a space is raised, short words
            // included: "RUA 1A DAS FLORES" becomes "Rua 1a Das Flores".
            start = c == QLatin1Char(' ');
        }
        return text.toStdString();
    }
    static std::string cp1252(const std::string& utf8)
    {
        std::string out;
        // Stops the build instead of writing a substitute character, which would make the
        // directory's text differ from the TSV's.
        if (!addressdb::utf8ToWindows1252(utf8, out))
            throw std::runtime_error("no Windows-1252 form: " + utf8);
        return out;
    }
    // Opens a table at its first use and notes its name once. Not to be called after write() has
    // closed the files: a closed one would be opened again, which empties it, and listed twice.
    std::ofstream& table(const std::string& name)
    {
        auto& file = m_tables[name];
        if (!file.is_open()) {
            file.open((m_root + "/directory/Delimitado/").toStdString() + name, std::ios::binary);
            m_names.push_back(name);
        }
        return file;
    }
    static std::string csvField(const std::string& text)
    {
        // Quotes only where needed, with inner quotes doubled: A "B", C becomes "A ""B"", C",
        // while plain text passes unchanged.
        if (text.find_first_of(",\"") == std::string::npos) return text;
        std::string out = "\"";
        for (char c : text)
            out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    }

    void write(double scale)
    {
        std::ofstream tsvOut(tsv().toStdString(), std::ios::binary);
        tsvOut << "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n";
        std::map<std::string, std::ofstream> dumpFiles;
        // Each map gives out ids in order of first appearance, starting at 1. Cities have their
        // own numbering for the dump, because `localities` also counts the extra entries made for
        // towns' own CEPs.
        std::map<std::string, int> localities, districts, states, cities;
        std::string localitiesText, districtsText;
        dbbuild::DemoData data(scale);
        dbbuild::AddressRow row;
        std::size_t n = 0;
        while (data.next(row)) {
            if (!row.fields[0]) continue; // the directory has a CEP for everything
            ++n;
            const std::string cep = *row.fields[0];
            // The UF and the city are read without a test, so each demo row must have them; only
            // the district and the street may be absent.
            const std::string uf = *row.fields[4];
            const std::string city = mixedCase(*row.fields[3]);
            const std::string district = row.fields[2] ? mixedCase(*row.fields[2]) : std::string();
            const std::string street = row.fields[1] ? mixedCase(*row.fields[1]) : std::string();

            // The size is taken before the insertion, so the first entry gets 1. For a key already
            // present the new value is dropped and `loc` points to the existing id.
            auto [loc, newCity] =
                localities.try_emplace(uf + "|" + city, static_cast<int>(localities.size() + 1));
            // Written once per city, with the CEP field left empty: a CEP of the town itself goes
            // on a line of its own further down, which points back to this id.
            if (newCity)
                localitiesText += std::to_string(loc->second) + "@" + uf + "@" + cp1252(city) + "@@1@M@@" +
                                  "ABREV" + "@       \r\n";
            std::string bai;
            if (!district.empty()) {
                // The key starts with the city's id, so a "Centro" in two cities becomes two
                // districts.
                auto [d, newDistrict] = districts.try_emplace(std::to_string(loc->second) + "|" + district,
                                                              static_cast<int>(districts.size() + 1));
                if (newDistrict)
                    districtsText += std::to_string(d->second) + "@" + uf + "@" +
                                     std::to_string(loc->second) + "@" + cp1252(district) + "@" + "ABREV" +
                                     "\r\n";
                bai = std::to_string(d->second);
            }

            // The TSV and the dump hold the rows as they are.
            tsvOut << cep << '\t' << (street.empty() ? "\\N" : street) << '\t'
                   << (district.empty() ? "\\N" : district) << '\t' << city << '\t' << uf << '\n';
            auto [state, newState] = states.try_emplace(uf, static_cast<int>(states.size() + 1));
            auto [cityId, unusedNew] =
                cities.try_emplace(uf + "|" + city, static_cast<int>(cities.size() + 1));
            (void)unusedNew;
            auto& dumpOut = dumpFiles[uf];
            if (!dumpOut.is_open()) {
                // Adding 32 makes ASCII capitals small ("SP" to "sp"), so the UF must be plain
                // capital letters.
                std::string lower = uf;
                for (char& c : lower)
                    c = static_cast<char>(c + 32);
                dumpOut.open((dump() + "/").toStdString() + lower + ".cepaberto_parte_1.csv",
                             std::ios::binary);
            }
            (void)newState;
            // With no " - " the position is npos and substr(0, npos) is the whole street. "Rua
            // Augusta - Até 500" has it at 11, giving "Rua Augusta" and, three further on, "Até
            // 500".
            const std::size_t dash = street.find(" - ");
            dumpOut << cep << ',' << csvField(street.substr(0, dash)) << ','
                    << (dash == std::string::npos ? std::string() : csvField(street.substr(dash + 3))) << ','
                    << csvField(district) << ',' << cityId->second << ',' << state->second << '\n';

            // The directory: a town's own CEP is a locality; about one row in 70 a large user, postal
            // unit or community box; the rest streets, type apart from the name, complement apart.
            if (street.empty()) {
                // Takes its id from the same sequence as the cities, so the two kinds can share a
                // table. The "#" in the key keeps a CEP from being taken for a city's name.
                const int id = static_cast<int>(localities.size() + 1);
                localities.emplace(uf + "|#" + cep, id);
                localitiesText += std::to_string(id) + "@" + uf + "@Distrito " + cep + "@" + cep + "@0@D@" +
                                  std::to_string(loc->second) + "@DISTRITO@\r\n";
            } else if (n % 70 == 0) {
                table("LOG_GRANDE_USUARIO.TXT")
                    << n << "@" << uf << "@" << loc->second << "@" << bai << "@@Edifício " << n << "@"
                    << cp1252(street) << ", 100@" << cep << "@ED " << n << "\r\n";
            } else if (n % 101 == 0) {
                table("LOG_UNID_OPER.TXT")
                    << n << "@" << uf << "@" << loc->second << "@" << bai << "@@AC " << cp1252(district)
                    << "@" << cp1252(street) << ", 10@" << cep << "@S@AC\r\n";
            } else if (n % 601 == 0) {
                table("LOG_CPC.TXT") << n << "@" << uf << "@" << loc->second << "@Comunidade " << n << "@"
                                     << cp1252(street) << "@" << cep << "\r\n";
            } else {
                // "Rua Augusta - Até 500" has its first space at 3 and the dash at 11: type "Rua",
                // name of 11 - 3 - 1 = 7 characters "Augusta", and complement "- Até 500", which
                // keeps its dash here, unlike in the dump. A street of one word has no type and is
                // flagged "N".
                const std::size_t space = street.find(' ');
                const std::string type = space == std::string::npos ? std::string() : street.substr(0, space);
                const std::string name =
                    street.substr(space == std::string::npos ? 0 : space + 1,
                                  dash == std::string::npos ? std::string::npos : dash - space - 1);
                const std::string complement =
                    dash == std::string::npos ? std::string() : street.substr(dash + 1);
                table("LOG_LOGRADOURO_" + uf + ".TXT")
                    << n << "@" << uf << "@" << loc->second << "@" << bai << "@@" << cp1252(name) << "@"
                    << cp1252(complement) << "@" << cep << "@" << cp1252(type) << "@"
                    << (type.empty() ? "N" : "S") << "@"
                    << "ABREV"
                    << "\r\n";
            }
        }
        m_rows = n;
        table("LOG_LOCALIDADE.TXT") << localitiesText;
        table("LOG_BAIRRO.TXT") << districtsText;
        // The call alone creates the file, so these tables exist, if empty, even when too few rows
        // were made for one to fall into them.
        table("LOG_GRANDE_USUARIO.TXT");
        table("LOG_UNID_OPER.TXT");
        table("LOG_CPC.TXT");
        // Puts the buffered text on disk before zipDirectory() and later directoryDelta() read the
        // files by name.
        for (auto& [name, file] : m_tables)
            file.close();

        std::ofstream statesOut((dump() + "/states.csv").toStdString(), std::ios::binary);
        for (const auto& [uf, id] : states)
            statesOut << id << ",Estado " << uf << "," << uf << "\n";
        std::ofstream citiesOut((dump() + "/cities.csv").toStdString(), std::ios::binary);
        // The keys are a two-letter UF, a bar and the city, so "SP|Santos" splits at 2 and 3. The
        // lookup in `states` always finds its id, as a row enters its state and its city together.
        for (const auto& [key, id] : cities)
            citiesOut << id << "," << csvField(key.substr(3)) << "," << states[key.substr(0, 2)] << "\n";
    }

    void zipDirectory()
    {
        int error = 0;
        zip_t* zip = zip_open(directoryZip().toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!zip) throw std::runtime_error("cannot create the zip");
        for (const std::string& name : m_names) {
            const std::string path = (m_root + "/directory/Delimitado/").toStdString() + name;
            // Only names the file, from its start to its end; libzip reads it in zip_close(), so
            // the tables must stay in place until then.
            zip_source_t* source = zip_source_file(zip, path.c_str(), 0, -1);
            if (!source || zip_file_add(zip, ("Delimitado/" + name).c_str(), source, 0) < 0)
                throw std::runtime_error("cannot add " + name + " to the zip");
        }
        if (zip_close(zip) != 0) throw std::runtime_error("cannot write the zip");
    }

    QString m_root;
    std::map<std::string, std::ofstream> m_tables;
    // In order of first opening, each name once; this order also fixes how directoryDelta()
    // numbers the street rows.
    std::vector<std::string> m_names;
    std::size_t m_rows = 0;
};
