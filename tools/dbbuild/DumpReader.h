#pragma once

#include "dbbuild/AddressSource.h"
#include "dbbuild/SourceFiles.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dbbuild {

// The open, community-collected CEP dump: per-UF CSV files "xx.cepaberto_parte_N.csv" (CEP,
// street, complement, district, city id, state id; UTF-8, no header) with "cities.csv" (id, name,
// state id) and "states.csv" (id, name, UF) beside them.
class DumpReader : public AddressSource {
public:
    // `input`: the folder or a zip of it. Throws InputError when it is neither.
    DumpReader(const std::filesystem::path& input, ImportReport& report, Progress* progress = nullptr);

    static bool recognizes(const SourceFiles* files);

    // Throws InputError when the city or state list, or every address file, is missing.
    void read(const RowSink& sink) override;

private:
    struct City {
        std::string name;
        std::string state;
    };

    // Every record of a CSV file, one a line: fields unquoted, a quoted field may hold commas and
    // quotes ("").
    template <typename Handle> void readCsv(const std::string& file, std::size_t fields, Handle&& handle);

    std::unique_ptr<SourceFiles> m_files;
    std::unordered_map<std::string, std::string> m_states; // id -> UF
    std::unordered_map<std::string, City> m_cities;
    std::vector<std::string> m_fields;
    bool m_utf8 = true; // the last record's text was UTF-8
};

enum class CsvRecord { Utf8, Windows1252, Unclosed };
// Splits the CSV record `line` into `fields` as UTF-8. Windows1252 when a field was not UTF-8 and
// was read as Windows-1252; Unclosed when a quoted field is still open at the end of the line: the
// dump's fields never hold a line break, so a stray quote damages its own line only, and the next
// line is a record of its own.
CsvRecord splitCsvRecord(std::string_view line, std::vector<std::string>& fields);

} // namespace dbbuild
