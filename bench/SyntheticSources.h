#pragma once

// The same made-up addresses in the three forms ceptarn-mkdb reads, at national size: the postal
// directory's delimited tables (a folder and the zip of it, Windows-1252, "@", CR LF, padded
// fields, mixed case), the open dump's CSV files and our TSV. Built from the demo data set scaled
// up; the directory's rows flatten back to the demo rows that have a CEP.

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/DemoData.h"

#include <QDir>
#include <QString>

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class SyntheticSources {
public:
    SyntheticSources(const QString& root, double scale) : m_root(root)
    {
        QDir().mkpath(root + "/directory/Delimitado");
        QDir().mkpath(root + "/dump");
        write(scale);
        zipDirectory();
    }

    QString tsv() const { return m_root + "/addresses.tsv"; }
    QString directoryFolder() const { return m_root + "/directory"; }
    QString directoryZip() const { return m_root + "/eDNE_Basico_2412.zip"; }
    QString dump() const { return m_root + "/dump"; }
    std::size_t rows() const { return m_rows; }

private:
    // "RUA DAS FLORES" as the sources write it: "Rua das Flores".
    static std::string mixedCase(const std::string& upper)
    {
        QString text = QString::fromStdString(upper).toLower();
        bool start = true;
        for (QChar& c : text) {
            if (start && c.isLetter()) c = c.toUpper();
            start = c == QLatin1Char(' ');
        }
        return text.toStdString();
    }
    static std::string cp1252(const std::string& utf8)
    {
        std::string out;
        if (!addressdb::utf8ToWindows1252(utf8, out))
            throw std::runtime_error("no Windows-1252 form: " + utf8);
        return out;
    }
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
        std::map<std::string, int> localities, districts, states, cities;
        std::string localitiesText, districtsText;
        dbbuild::DemoData data(scale);
        dbbuild::AddressRow row;
        std::size_t n = 0;
        while (data.next(row)) {
            if (!row.fields[0]) continue; // the directory has a CEP for everything
            ++n;
            const std::string cep = *row.fields[0];
            const std::string uf = *row.fields[4];
            const std::string city = mixedCase(*row.fields[3]);
            const std::string district = row.fields[2] ? mixedCase(*row.fields[2]) : std::string();
            const std::string street = row.fields[1] ? mixedCase(*row.fields[1]) : std::string();

            auto [loc, newCity] =
                localities.try_emplace(uf + "|" + city, static_cast<int>(localities.size() + 1));
            if (newCity)
                localitiesText += std::to_string(loc->second) + "@" + uf + "@" + cp1252(city) + "@@1@M@@" +
                                  "ABREV" + "@       \r\n";
            std::string bai;
            if (!district.empty()) {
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
                std::string lower = uf;
                for (char& c : lower)
                    c = static_cast<char>(c + 32);
                dumpOut.open((dump() + "/").toStdString() + lower + ".cepaberto_parte_1.csv",
                             std::ios::binary);
            }
            (void)newState;
            const std::size_t dash = street.find(" - ");
            dumpOut << cep << ',' << csvField(street.substr(0, dash)) << ','
                    << (dash == std::string::npos ? std::string() : csvField(street.substr(dash + 3))) << ','
                    << csvField(district) << ',' << cityId->second << ',' << state->second << '\n';

            // The directory: a town's own CEP is a locality; about one row in 70 a large user, postal
            // unit or community box; the rest streets, type apart from the name, complement apart.
            if (street.empty()) {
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
        table("LOG_GRANDE_USUARIO.TXT");
        table("LOG_UNID_OPER.TXT");
        table("LOG_CPC.TXT");
        for (auto& [name, file] : m_tables)
            file.close();

        std::ofstream statesOut((dump() + "/states.csv").toStdString(), std::ios::binary);
        for (const auto& [uf, id] : states)
            statesOut << id << ",Estado " << uf << "," << uf << "\n";
        std::ofstream citiesOut((dump() + "/cities.csv").toStdString(), std::ios::binary);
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
            zip_source_t* source = zip_source_file(zip, path.c_str(), 0, -1);
            if (!source || zip_file_add(zip, ("Delimitado/" + name).c_str(), source, 0) < 0)
                throw std::runtime_error("cannot add " + name + " to the zip");
        }
        if (zip_close(zip) != 0) throw std::runtime_error("cannot write the zip");
    }

    QString m_root;
    std::map<std::string, std::ofstream> m_tables;
    std::vector<std::string> m_names;
    std::size_t m_rows = 0;
};
