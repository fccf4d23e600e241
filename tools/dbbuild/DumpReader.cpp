/*
 * Turns a CSV dump of addresses into one row per address record. The files are told apart by name;
 * the state and city tables are loaded into maps first, because each address line carries only ids
 * that are looked up there. The address files then go through the same CSV splitter, and every
 * record is passed to the sink, with doubtful ones reported as kept rather than dropped. The
 * splitter's fields and encoding flag are shared state that describes just the current record.
 */
#include "dbbuild/DumpReader.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/TextRules.h"
#include "dbbuild/Translated.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <utility>

namespace dbbuild {

namespace {

// In upper case, because they are compared with names already put through upperAscii.
const std::string_view kCities = "CITIES.CSV";
const std::string_view kStates = "STATES.CSV";

// "xx.cepaberto_parte_N.csv" in any case: the UF in upper case, or empty for another name.
std::string addressFileUf(std::string_view name)
{
    const std::string base = upperAscii(baseName(name));
    // The length test comes first: it makes base[2] and the last four characters valid to read.
    // "sp.cepaberto_parte_1.csv" passes and yields "SP".
    if (base.size() < 8 || base[2] != '.' || base.find(".CEPABERTO") != 2 ||
        base.compare(base.size() - 4, 4, ".CSV") != 0)
        return {};
    const std::string uf = base.substr(0, 2);
    // Two digits or other signs before the dot are refused, so the result is either two letters A
    // to Z or empty.
    return std::all_of(uf.begin(), uf.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ? uf
                                                                                          : std::string();
}

std::optional<std::string> textOrNull(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

// Splits one line into fields, reusing the vector given. For example, "a ""b""",c, gives three
// fields: a "b", then c, then an empty one after the last comma. An empty line gives one empty
// field. On Unclosed the vector holds a mix of this record and the one before and must not be
// used.
CsvRecord splitCsvRecord(std::string_view line, std::vector<std::string>& fields)
{
    std::string field;
    std::size_t i = 0;
    std::size_t count = 0;
    bool utf8 = true;
    for (;;) {
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            field.clear();
            // Quoted: up to the lone closing quote, on this line.
            ++i;
            for (;;) {
                if (i == line.size()) return CsvRecord::Unclosed;
                if (line[i] == '"') {
                    // A doubled quote stands for one quote inside the field; a single one closes
                    // it.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the comma belongs to the field.
            while (i < line.size() && line[i] != ',')
                field += line[i++];
            // A view of the local buffer, which is copied into the vector before the next quoted
            // field clears it.
            value = field;
        } else {
            const std::size_t comma = line.find(',', i);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            value = line.substr(i, stop - i);
            i = stop;
        }
        // The vector's strings keep their buffers from record to record.
        if (count == fields.size()) fields.emplace_back();
        // The &= does not short-circuit, so each field is still assigned after one has failed; a
        // single field that is not UTF-8 marks the whole record Windows1252.
        utf8 &= addressdb::assignAsUtf8(fields[count++], value);
        // Tested before stepping over the comma: in "a," the comma is still there after the first
        // field, so the loop runs once more and adds the empty last field.
        if (i >= line.size()) break;
        ++i; // the comma
    }
    // Drops what a longer record before this one left behind, so that the size is this record's
    // own field count.
    fields.resize(count);
    return utf8 ? CsvRecord::Utf8 : CsvRecord::Windows1252;
}

DumpReader::DumpReader(const std::filesystem::path& input, ImportReport& report, Progress* progress)
    : AddressSource(report, progress), m_files(SourceFiles::open(input))
{
}

// One known name is enough here; whether the set is complete is checked in read.
bool DumpReader::recognizes(const SourceFiles* files)
{
    if (!files) return false;
    for (const std::string& name : files->names()) {
        const std::string base = upperAscii(baseName(name));
        if (base == kCities || base == kStates || !addressFileUf(name).empty()) return true;
    }
    return false;
}

template <typename Handle>
void DumpReader::readCsv(const std::string& file, std::size_t fields, Handle&& handle)
{
    // Fills m_fields and m_utf8 for the handler, or returns the reason the line is refused.
    const auto split = [&](std::string_view line, LineReader&) -> std::string_view {
        const CsvRecord record = splitCsvRecord(line, m_fields);
        if (record == CsvRecord::Unclosed)
            return QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                     "a quoted field not closed on its line (a stray quote): the line is "
                                     "damaged");
        m_utf8 = record == CsvRecord::Utf8;
        // Handlers index m_fields without a check, so the minimum must cover their highest index:
        // 6 for the address files, which use m_fields[5]. Extra fields are let through.
        return m_fields.size() < fields
                   ? QT_TRANSLATE_NOOP("ceptarn-mkdb", "a line with too few comma-separated fields")
                   : std::string_view();
    };
    m_records.read(*m_files, file, QT_TRANSLATE_NOOP("ceptarn-mkdb", "addresses"), split,
                   std::forward<Handle>(handle));
}

void DumpReader::read(const RowSink& sink)
{
    std::string cities, states;
    // Sorted by UF and then by name, so the order of the rows does not depend on how the input
    // lists its files. Names compare as text: "parte_10" comes before "parte_2".
    std::map<std::pair<std::string, std::string>, std::string> addressFiles; // (UF, name) -> name
    for (const std::string& name : m_files->names()) {
        const std::string base = upperAscii(baseName(name));
        // Where several files bear this name, the first one listed is used and the others are
        // ignored.
        if (base == kCities && cities.empty())
            cities = name;
        else if (base == kStates && states.empty())
            states = name;
        else if (const std::string uf = addressFileUf(name); !uf.empty())
            addressFiles[{uf, name}] = name;
    }
    // Collects every absent file before throwing, so that one error names them all, and does so
    // before anything is read.
    std::string missing;
    const auto line = [](const char* text) {
        return "\n  " + QCoreApplication::translate("ceptarn-mkdb", text).toStdString();
    };
    if (states.empty())
        missing += line(QT_TRANSLATE_NOOP("ceptarn-mkdb", "states.csv, for the UF of every address"));
    if (cities.empty()) missing += line(QT_TRANSLATE_NOOP("ceptarn-mkdb", "cities.csv, for the city names"));
    if (addressFiles.empty())
        missing +=
            line(QT_TRANSLATE_NOOP("ceptarn-mkdb", "xx.cepaberto_parte_N.csv (per UF), for the addresses"));
    if (!missing.empty())
        throw InputError(
            QCoreApplication::translate("ceptarn-mkdb", "the dump lacks these files:").toStdString() +
            missing);

    // states.csv: id, name, UF
    readCsv(states, 3, [&](const Place&) { m_states[m_fields[0]] = normalizeText(m_fields[2], true); });
    // cities.csv: id, name, state id
    readCsv(cities, 3, [&](const Place&) { m_cities[m_fields[0]] = {m_fields[1], m_fields[2]}; });
    // Without them every address would lose its city or its UF: the dump is not whole.
    for (const auto& [file, empty] : {std::pair{&states, m_states.empty()}, std::pair{&cities, m_cities.empty()}})
        if (empty)
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "%1 holds no row: the dump is not "
                                                                              "whole"),
                                  {*file}));

    // One row serves all records, so the handler must set or reset each field it uses; a field
    // skipped on some path would carry over the previous address's value.
    AddressRow row;
    for (const auto& [key, file] : addressFiles) {
        const std::string& fileUf = key.first;
        // CEP, street, complement, district, city id, state id
        readCsv(file, 6, [&](const Place& place) {
            if (!m_utf8) m_report.kept(kReadAsWindows1252, place);
            row.fields[kCep] = m_fields[0];
            // An empty result becomes null rather than an empty string, which the check below
            // relies on.
            row.fields[kStreet] = textOrNull(joinComplement(m_fields[1], m_fields[2]));
            // The CEP of a whole town or district: the row is what there is to find for it.
            if (!row.fields[kStreet])
                m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb", "no street name: street left empty"), place);
            row.fields[kDistrict] = textOrNull(m_fields[3]);
            const auto city = m_cities.find(m_fields[4]);
            if (city == m_cities.end()) {
                m_report.kept(
                    QT_TRANSLATE_NOOP("ceptarn-mkdb", "its city id is not in cities.csv: city left empty"),
                    place);
                // Without the reset the row would keep the city of the record before.
                row.fields[kCity].reset();
            } else {
                row.fields[kCity] = textOrNull(city->second.name);
            }
            auto state = m_states.find(m_fields[5]);
            // The record's own state id comes first, then the one its city has in cities.csv; only
            // when both fail is the UF taken from the file name. A line with an unknown state id
            // but a city listed under SP's id thus still gets SP, with no report.
            if (state == m_states.end() && city != m_cities.end()) state = m_states.find(city->second.state);
            if (state == m_states.end()) {
                m_report.kept(
                    QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                      "its state id is not in states.csv: UF taken from the file name"),
                    place);
                row.fields[kUf] = fileUf;
            } else {
                row.fields[kUf] = state->second;
            }
            sink(row, place);
        });
    }
}

} // namespace dbbuild
