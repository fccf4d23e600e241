/*
 * Turns the delimited tables of the full postal directory into address rows and hands them one by
 * one to a sink, each with its place in the source. It first checks that the needed tables are
 * there, then loads localities and districts into maps by number. After that it gives the
 * localities with a single CEP, the streets, the large users, the postal units and the community
 * boxes, which refer to city and district by those numbers. The maps must therefore be filled
 * before any row is given. Tables are read through one helper that leaves the current line's
 * fields in a shared member, and the text decoder signals unexpected UTF-8 to it through a shared
 * flag.
 */
#include "dbbuild/DirectoryReader.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/TextRules.h"
#include "dbbuild/Translated.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <utility>

namespace dbbuild {

namespace {

// These names are in upper case because they are compared with file names after upperAscii.
const std::string_view kLocalities = "LOG_LOCALIDADE.TXT";
const std::string_view kDistricts = "LOG_BAIRRO.TXT";
const std::string_view kLargeUsers = "LOG_GRANDE_USUARIO.TXT";
const std::string_view kPostalUnits = "LOG_UNID_OPER.TXT";
const std::string_view kCommunityBoxes = "LOG_CPC.TXT";
const std::string_view kStreetPrefix = "LOG_LOGRADOURO_";

// Stands for "no such column": giveNamedPlaces gets it for a table without a district, and no real
// index can equal it.
constexpr std::size_t kNone = std::size_t(-1);

// A file of the edition's fixed-width copy, which this reader does not read.
bool inFixedWidthCopy(const std::string& name)
{
    // Matches the folder as a whole path component, at the start or deeper, in any letter case.
    const std::string upper = upperAscii(name);
    return upper.rfind("FIXO/", 0) == 0 || upper.find("/FIXO/") != std::string::npos;
}

// Only a preference, not a condition: a table outside both folders is read as well, but one in
// this folder wins over it.
bool inDelimitedCopy(const std::string& name)
{
    const std::string upper = upperAscii(name);
    return upper.rfind("DELIMITADO/", 0) == 0 || upper.find("/DELIMITADO/") != std::string::npos;
}

// The result is a view into the same text, so it lives no longer than the line it was cut from.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}


// Makes an empty text a NULL in the row, so that a blank field and an absent one look the same to
// the sink.
std::optional<std::string> textOrNull(std::string text)
{
    if (text.empty()) return std::nullopt;
    return text;
}

// What a large user, postal unit or community box is, with where: "AVENIDA X, 100 (BANCO Y)".
std::string namedAddress(std::string address, const std::string& name)
{
    // A name already contained in the address is not repeated: "RUA X, 5 BANCO Y" with "BANCO Y"
    // stays as it is. When both are empty the result is empty, which textOrNull turns into NULL.
    if (name.empty() || address.find(name) != std::string::npos) return address;
    if (address.empty()) return name;
    return address + " (" + name + ")";
}

} // namespace

DirectoryReader::DirectoryReader(const std::filesystem::path& input, ImportReport& report, Progress* progress)
    : AddressSource(report, progress), m_files(SourceFiles::open(input))
{
}

// Takes ownership of files already opened, so a caller that has tested them with recognizes need
// not open the input again.
DirectoryReader::DirectoryReader(std::unique_ptr<SourceFiles> files, ImportReport& report, Progress* progress)
    : AddressSource(report, progress), m_files(std::move(files))
{
}

// One of the tables is enough here; read checks for the full set and can then name what is
// missing. An update's files do not match, because their names begin with "DELTA_" and the prefix
// must stand at the very start.
bool DirectoryReader::recognizes(const SourceFiles* files)
{
    if (!files) return false;
    for (const std::string& name : files->names()) {
        const std::string base = upperAscii(baseName(name));
        if (base == kLocalities || base.rfind(kStreetPrefix, 0) == 0) return true;
    }
    return false;
}

// `fileName` must be in upper case. The result is the name as the source spells it, ready for
// opening, or empty when the table is absent, which read takes as missing.
std::string DirectoryReader::find(std::string_view fileName) const
{
    std::string found;
    for (const std::string& name : m_files->names()) {
        if (upperAscii(baseName(name)) != fileName || inFixedWidthCopy(name)) continue;
        // The first match stays unless a later one is in the delimited copy and the kept one is
        // not.
        if (found.empty() || (inDelimitedCopy(name) && !inDelimitedCopy(found))) found = name;
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> DirectoryReader::streetFiles() const
{
    // One file for each UF; the map also makes the streets come in alphabetical order of UF,
    // whatever the order of the names in the source.
    std::map<std::string, std::string> byUf;
    for (const std::string& name : m_files->names()) {
        const std::string base = upperAscii(baseName(name));
        // The length is tested first: 15 characters of prefix, 2 of UF and 4 of ".TXT" make 21.
        // The comparison and the substring after it then stay within the name.
        if (base.size() != kStreetPrefix.size() + 6 || base.rfind(kStreetPrefix, 0) != 0 ||
            base.compare(base.size() - 4, 4, ".TXT") != 0 || inFixedWidthCopy(name))
            continue;
        const std::string uf = base.substr(kStreetPrefix.size(), 2);
        // Two other characters in the UF's position, as in "LOG_LOGRADOURO_01.TXT", do not make a
        // street file.
        if (!std::all_of(uf.begin(), uf.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) continue;
        auto& file = byUf[uf];
        if (file.empty() || (inDelimitedCopy(name) && !inDelimitedCopy(file))) file = name;
    }
    return {byUf.begin(), byUf.end()};
}

// Sets m_utf8Seen but does not clear it; readTable does that for each line. "SÃO" in Windows-1252
// is the bytes 53 C3 4F, which is not valid UTF-8, so it is converted. As 53 C3 83 4F it is valid
// and is taken as it stands.
std::string DirectoryReader::decoded(std::string_view windows1252)
{
    std::string out;
    // The directory's Windows-1252, unless the text is UTF-8 with letters past ASCII (a file saved
    // again by other means): Windows-1252 text forms such sequences only by a rare chance.
    const bool ascii = std::all_of(windows1252.begin(), windows1252.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Plain ASCII is valid UTF-8 too, so without the first test nearly every line would be
    // reported as unexpected UTF-8.
    if (!ascii && addressdb::isValidUtf8(windows1252)) {
        out.assign(windows1252);
        m_utf8Seen = true;
    } else {
        addressdb::appendWindows1252AsUtf8(out, windows1252);
    }
    return out;
}

// Calls `handle` for each line with at least `fields` fields; further ones are allowed. The
// columns are in m_fields as trimmed views of the current line, so `handle` must copy what it
// wants to keep, as decoded and std::string do.
template <typename Handle>
void DirectoryReader::readTable(const std::string& file, std::size_t fields, std::string_view kind,
                                Handle&& handle)
{
    const auto split = [&](std::string_view line, LineReader&) -> std::string_view {
        splitFields(line, '@', m_fields);
        for (std::string_view& field : m_fields)
            field = trim(field);
        return m_fields.size() < fields
                   ? QT_TRANSLATE_NOOP("ceptarn-mkdb", "a line with too few \"@\"-separated fields")
                   : std::string_view();
    };
    m_records.read(*m_files, file, kind, split, [&](const Place& place) {
        // Cleared before each line, so the note below concerns this line only and is given once,
        // however many of its fields were UTF-8.
        m_utf8Seen = false;
        handle(place);
        if (m_utf8Seen)
            m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                            "text in UTF-8 where the directory's Windows-1252 was expected, read "
                                            "as UTF-8"),
                          place);
    });
}

// All checks that throw come before the first row is given, so a directory refused here has sent
// nothing to the sink.
void DirectoryReader::read(const RowSink& sink)
{
    struct Needed {
        std::string_view file;
        const char* why;
    };
    // QT_TRANSLATE_NOOP only marks these texts for translation; neededLine translates them when a
    // message is built.
    const Needed needed[] = {
        {kLocalities,
         QT_TRANSLATE_NOOP("ceptarn-mkdb",
                           "the localities: the city of every row, and the towns with one CEP for all")},
        {kDistricts,
         QT_TRANSLATE_NOOP("ceptarn-mkdb", "the districts of the streets, large users and postal units")},
        {kLargeUsers,
         QT_TRANSLATE_NOOP("ceptarn-mkdb", "the large users: firms and buildings with a CEP of their own")},
        {kPostalUnits, QT_TRANSLATE_NOOP("ceptarn-mkdb", "the postal units")},
        {kCommunityBoxes, QT_TRANSLATE_NOOP("ceptarn-mkdb", "the community post boxes")},
    };
    // One line per table missing: "FILE, for WHAT".
    const auto neededLine = [](std::string_view file, const char* why) {
        return "\n  " +
               QCoreApplication::translate("ceptarn-mkdb", "%1, for %2", "a table the directory lacks")
                   .arg(QString::fromUtf8(file.data(), file.size()),
                        QCoreApplication::translate("ceptarn-mkdb", why))
                   .toStdString();
    };
    // Collects every missing table before throwing, so that one message names them all.
    std::string missing;
    for (const Needed& n : needed)
        if (find(n.file).empty()) missing += neededLine(n.file, n.why);
    const auto streets = streetFiles();
    // A single street file is enough to go on; UFs without one are only noted further down.
    if (streets.empty())
        missing += "\n  " + QCoreApplication::translate("ceptarn-mkdb",
                                                        "LOG_LOGRADOURO_XX.TXT (one per UF), for the streets")
                                .toStdString();
    if (!missing.empty()) {
        bool delta = false;
        // The flag does not decide whether to refuse the input; it only adds advice to the message
        // when a file name starts with "DELTA_".
        for (const std::string& name : m_files->names())
            delta |= upperAscii(baseName(name)).rfind("DELTA_", 0) == 0;
        std::string text =
            QCoreApplication::translate("ceptarn-mkdb", "the directory lacks these tables:").toStdString() +
            missing;
        if (delta)
            text +=
                "\n" + QCoreApplication::translate(
                           "ceptarn-mkdb", "This is a monthly update (DELTA files): build from the full "
                                           "edition (eDNE_Basico_YYMM.zip), then apply the update to that "
                                           "database with --update.")
                           .toStdString();
        throw InputError(text);
    }
    std::string absent;
    // The 27 UFs. Those without a street file are listed in one notice, such as "AC, RR", and the
    // import goes on, so a partial directory can be read.
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}) {
        if (std::none_of(streets.begin(), streets.end(), [&](const auto& s) { return s.first == uf; }))
            absent += std::string(absent.empty() ? "" : ", ") + uf;
    }
    if (!absent.empty())
        m_report.notice(
            QCoreApplication::translate("ceptarn-mkdb", "no street file (LOG_LOGRADOURO_XX.TXT) for %1")
                .arg(QString::fromStdString(absent))
                .toStdString());

    // Kept for later as well: giveLocalities works from the maps and needs the file's name to tell
    // where each row came from.
    const std::string localities = find(kLocalities);
    readLocalities(localities);
    readDistricts(find(kDistricts));
    // Every row takes its city, and most their district, from these: without a row in them the
    // directory is not whole (an empty or damaged file), and every address would lose its names.
    for (const auto& [file, empty] :
         {std::pair{localities, m_localities.empty()}, std::pair{find(kDistricts), m_districts.empty()}})
        if (empty)
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb",
                                                              "%1 holds no row: the directory is not whole"),
                                  {file}));
    giveLocalities(localities, sink);
    for (const auto& [uf, file] : streets)
        giveStreets(file, uf, sink);
    // Large users and postal units: GRU/UOP_NU, UFE_SG, LOC_NU, BAI_NU, LOG_NU, *_NO, *_ENDERECO, CEP.
    giveNamedPlaces(find(kLargeUsers), QT_TRANSLATE_NOOP("ceptarn-mkdb", "large users"), 5, 6, 7, 3, sink);
    // The numbers are the columns of name, address, CEP and district, counted from 0 in the list
    // above. UF and locality are columns 1 and 2 in all three tables, so giveNamedPlaces has them
    // built in.
    giveNamedPlaces(find(kPostalUnits), QT_TRANSLATE_NOOP("ceptarn-mkdb", "postal units"), 5, 6, 7, 3, sink);
    // Community boxes: CPC_NU, UFE_SG, LOC_NU, CPC_NO, CPC_ENDERECO, CEP.
    giveNamedPlaces(find(kCommunityBoxes), QT_TRANSLATE_NOOP("ceptarn-mkdb", "community boxes"), 3, 4, 5,
                    kNone, sink);
}

// Fills m_localities and m_localityOrder without giving rows, because a locality may name a parent
// that comes later in the file.
void DirectoryReader::readLocalities(const std::string& file)
{
    // LOC_NU, UFE_SG, LOC_NO, CEP, LOC_IN_SIT, LOC_IN_TIPO_LOC, LOC_NU_SUB, ...
    readTable(file, 7, QT_TRANSLATE_NOOP("ceptarn-mkdb", "localities"), [&](const Place& place) {
        const std::string key(m_fields[0]);
        // try_emplace leaves an existing entry alone, so the first line with a number wins. The
        // key joins m_localityOrder only when it is new, so no locality is given twice.
        auto [it, added] = m_localities.try_emplace(key);
        if (!added) {
            m_report.skipped(
                QT_TRANSLATE_NOOP("ceptarn-mkdb", "a locality number given twice (the first is used)"),
                place);
            return;
        }
        Locality& l = it->second;
        l.name = decoded(m_fields[2]);
        l.uf = decoded(m_fields[1]);
        l.cep = decoded(m_fields[3]);
        // Left as raw text, not decoded, because it is looked up as a key and has to match
        // m_fields[0] of the parent's line.
        l.parent = std::string(m_fields[6]);
        // The row is given long after its line was read, so the line number is kept for the
        // reports.
        l.line = place.line;
        // Remembers the file's order, in which giveLocalities then gives the rows.
        m_localityOrder.push_back(key);
    });
}

// Keeps only the name under the district's number; the first line with a number wins, as for
// localities.
void DirectoryReader::readDistricts(const std::string& file)
{
    // BAI_NU, UFE_SG, LOC_NU, BAI_NO, ...
    readTable(file, 4, QT_TRANSLATE_NOOP("ceptarn-mkdb", "districts"), [&](const Place& place) {
        auto [it, added] = m_districts.try_emplace(std::string(m_fields[0]));
        if (!added) {
            m_report.skipped(
                QT_TRANSLATE_NOOP("ceptarn-mkdb", "a district number given twice (the first is used)"),
                place);
            return;
        }
        it->second = decoded(m_fields[3]);
    });
}

// A number not in the map is reported and gives NULL, but the row is still kept. A locality listed
// with an empty name also gives NULL, without a report.
std::optional<std::string> DirectoryReader::cityOf(std::string_view locality, const Place& place)
{
    const auto it = m_localities.find(std::string(locality));
    if (it == m_localities.end()) {
        m_report.kept(
            QT_TRANSLATE_NOOP("ceptarn-mkdb", "its locality is not in LOG_LOCALIDADE: city left empty"),
            place);
        return std::nullopt;
    }
    return textOrNull(it->second.name);
}

std::optional<std::string> DirectoryReader::districtOf(std::string_view district, const Place& place)
{
    // No number means that the row has no district, which is normal and not reported, unlike a
    // number that is not in the map.
    if (district.empty()) return std::nullopt;
    const auto it = m_districts.find(std::string(district));
    if (it == m_districts.end()) {
        m_report.kept(
            QT_TRANSLATE_NOOP("ceptarn-mkdb", "its district is not in LOG_BAIRRO: district left empty"),
            place);
        return std::nullopt;
    }
    return textOrNull(it->second);
}

void DirectoryReader::giveLocalities(const std::string& file, const RowSink& sink)
{
    // Reused for each locality, so every branch below must set or reset street, district and city;
    // a field left out would carry over from the row before.
    AddressRow row;
    for (const std::string& key : m_localityOrder) {
        const Locality& l = m_localities[key];
        // A locality without a CEP of its own gives no row here but still serves as the city of
        // other rows.
        if (l.cep.empty()) continue;
        const Place place{file, l.line, QT_TRANSLATE_NOOP("ceptarn-mkdb", "single-CEP localities")};
        row.fields[kCep] = l.cep;
        row.fields[kStreet].reset();
        row.fields[kUf] = l.uf;
        // Without a parent the locality is the city itself. With one, a locality B under city A
        // gives district B and city A.
        if (l.parent.empty()) {
            row.fields[kDistrict].reset();
            row.fields[kCity] = textOrNull(l.name);
        } else {
            // A district of another locality: the district by its own name, in its parent city.
            row.fields[kDistrict] = textOrNull(l.name);
            // Only one step up is taken: the parent's own name is used as the city even if it has
            // a parent too.
            const auto parent = m_localities.find(l.parent);
            if (parent == m_localities.end()) {
                m_report.kept(
                    QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                      "its parent locality is not in LOG_LOCALIDADE: city left empty"),
                    place);
                row.fields[kCity].reset();
            } else {
                row.fields[kCity] = textOrNull(parent->second.name);
            }
        }
        sink(row, place);
    }
}

// `uf` comes from the file's name and is used only for lines whose own UF field is empty.
void DirectoryReader::giveStreets(const std::string& file, const std::string& uf, const RowSink& sink)
{
    // LOG_NU, UFE_SG, LOC_NU, BAI_NU_INI, BAI_NU_FIM, LOG_NO, LOG_COMPLEMENTO, CEP, TLO_TX, LOG_STA_TLO
    AddressRow row;
    readTable(file, 10, QT_TRANSLATE_NOOP("ceptarn-mkdb", "streets"), [&](const Place& place) {
        std::string street = decoded(m_fields[5]);
        // The street's type goes in front only when column 9 is "S": "RUA" and "AUGUSTA" give "RUA
        // AUGUSTA". Otherwise the name stands alone.
        if (m_fields[9] == "S" && !m_fields[8].empty()) street = decoded(m_fields[8]) + " " + street;
        row.fields[kStreet] = textOrNull(joinComplement(std::move(street), decoded(m_fields[6])));
        row.fields[kCep] = decoded(m_fields[7]);
        // Column 3, the first of the two district columns, gives the district; the second is not
        // used.
        row.fields[kDistrict] = districtOf(m_fields[3], place);
        row.fields[kCity] = cityOf(m_fields[2], place);
        row.fields[kUf] = m_fields[1].empty() ? uf : decoded(m_fields[1]);
        sink(row, place);
    });
}

// Serves three tables whose columns differ, hence the indexes as parameters. It asks for cepField
// + 1 fields, which covers the others only because the CEP is the last column used in each of
// these tables.
void DirectoryReader::giveNamedPlaces(const std::string& file, std::string_view kind, std::size_t nameField,
                                      std::size_t addressField, std::size_t cepField,
                                      std::size_t districtField, const RowSink& sink)
{
    AddressRow row;
    readTable(file, cepField + 1, kind, [&](const Place& place) {
        row.fields[kStreet] =
            textOrNull(namedAddress(decoded(m_fields[addressField]), decoded(m_fields[nameField])));
        row.fields[kCep] = decoded(m_fields[cepField]);
        // The test for kNone must come first, as it is not a valid index into m_fields.
        row.fields[kDistrict] =
            districtField == kNone ? std::nullopt : districtOf(m_fields[districtField], place);
        row.fields[kCity] = cityOf(m_fields[2], place);
        row.fields[kUf] = decoded(m_fields[1]);
        sink(row, place);
    });
}

} // namespace dbbuild
