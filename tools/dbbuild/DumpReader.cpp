#include "DumpReader.h"

#include "TextCodec.h"
#include "TextRules.h"

#include <algorithm>
#include <map>

namespace dbbuild {

namespace {

const std::string_view kCities = "CITIES.CSV";
const std::string_view kStates = "STATES.CSV";

// "xx.cepaberto_parte_N.csv" in any case: the UF in upper case, or empty for another name.
std::string addressFileUf(std::string_view name)
{
    const std::string base = upperAscii(baseName(name));
    if (base.size() < 8 || base[2] != '.' || base.find(".CEPABERTO") != 2 ||
        base.compare(base.size() - 4, 4, ".CSV") != 0)
        return {};
    const std::string uf = base.substr(0, 2);
    return std::all_of(uf.begin(), uf.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ? uf
                                                                                          : std::string();
}

std::optional<std::string> textOrNull(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

bool splitCsvRecord(std::string_view line, LineReader& more, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            // Quoted: up to the lone closing quote, across line breaks.
            ++i;
            for (;;) {
                if (i == line.size()) {
                    if (!more.next(line)) return false;
                    field += '\n';
                    i = 0;
                    continue;
                }
                if (line[i] == '"') {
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
        } else {
            const std::size_t comma = line.find(',', i);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(i, stop - i));
            i = stop;
        }
        fields.push_back(addressdb::toUtf8(field));
        if (i >= line.size()) return true;
        ++i; // the comma
    }
}

DumpReader::DumpReader(SourceFiles& files, ImportReport& report, Progress* progress)
    : m_files(files), m_report(report), m_progress(progress)
{
}

bool DumpReader::recognizes(const SourceFiles& files)
{
    for (const std::string& name : files.names()) {
        const std::string base = upperAscii(baseName(name));
        if (base == kCities || base == kStates || !addressFileUf(name).empty()) return true;
    }
    return false;
}

template <typename Handle>
void DumpReader::readCsv(const std::string& file, std::size_t fields, Handle&& handle)
{
    const std::string shown(baseName(file));
    auto stream = m_files.openFile(file);
    LineReader lines(*stream);
    std::string_view line;
    while (lines.next(line)) {
        const std::size_t first = lines.lineNumber();
        if (first == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.remove_prefix(3);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const Place place{file, first, "addresses"};
        if (!splitCsvRecord(line, lines, m_fields)) {
            m_report.skipped("a quoted field that is never closed", place);
            return;
        }
        if (m_fields.size() < fields) {
            m_report.skipped("a line with too few comma-separated fields", place);
            continue;
        }
        handle(place);
        if (m_progress) m_progress->row(shown, ++m_rows);
    }
}

void DumpReader::read(const RowSink& sink)
{
    std::string cities, states;
    std::map<std::pair<std::string, std::string>, std::string> addressFiles; // (UF, name) -> name
    for (const std::string& name : m_files.names()) {
        const std::string base = upperAscii(baseName(name));
        if (base == kCities && cities.empty())
            cities = name;
        else if (base == kStates && states.empty())
            states = name;
        else if (const std::string uf = addressFileUf(name); !uf.empty())
            addressFiles[{uf, name}] = name;
    }
    std::string missing;
    if (states.empty()) missing += "\n  states.csv, for the UF of every address";
    if (cities.empty()) missing += "\n  cities.csv, for the city names";
    if (addressFiles.empty()) missing += "\n  xx.cepaberto_parte_N.csv (per UF), for the addresses";
    if (!missing.empty()) throw InputError("the dump lacks these files:" + missing);

    // states.csv: id, name, UF
    readCsv(states, 3, [&](const Place&) { m_states[m_fields[0]] = normalizeText(m_fields[2], true); });
    // cities.csv: id, name, state id
    readCsv(cities, 3, [&](const Place&) { m_cities[m_fields[0]] = {m_fields[1], m_fields[2]}; });

    AddressRow row;
    for (const auto& [key, file] : addressFiles) {
        const std::string& fileUf = key.first;
        // CEP, street, complement, district, city id, state id
        readCsv(file, 6, [&](const Place& place) {
            row.fields[kCep] = m_fields[0];
            row.fields[kStreet] = textOrNull(joinComplement(m_fields[1], m_fields[2]));
            row.fields[kDistrict] = textOrNull(m_fields[3]);
            const auto city = m_cities.find(m_fields[4]);
            if (city == m_cities.end()) {
                m_report.kept("its city id is not in cities.csv: city left empty", place);
                row.fields[kCity].reset();
            } else {
                row.fields[kCity] = textOrNull(city->second.name);
            }
            auto state = m_states.find(m_fields[5]);
            if (state == m_states.end() && city != m_cities.end()) state = m_states.find(city->second.state);
            if (state == m_states.end()) {
                m_report.kept("its state id is not in states.csv: UF taken from the file name", place);
                row.fields[kUf] = fileUf;
            } else {
                row.fields[kUf] = state->second;
            }
            sink(row, place);
        });
    }
}

} // namespace dbbuild
