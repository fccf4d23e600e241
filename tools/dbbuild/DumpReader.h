#pragma once

#include "AddressRows.h"
#include "ImportReport.h"
#include "Progress.h"
#include "SourceFiles.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace dbbuild {

// The open, community-collected CEP dump: per-UF CSV files "xx.cepaberto_parte_N.csv" (CEP,
// street, complement, district, city id, state id; UTF-8, no header) with "cities.csv" (id, name,
// state id) and "states.csv" (id, name, UF) beside them.
class DumpReader {
public:
    DumpReader(SourceFiles& files, ImportReport& report, Progress* progress = nullptr);

    static bool recognizes(const SourceFiles& files);

    // Throws InputError when the city or state list, or every address file, is missing.
    void read(const RowSink& sink);

private:
    struct City {
        std::string name;
        std::string state;
    };

    // Every record of a CSV file: fields unquoted, a quoted field may hold commas, quotes ("")
    // and line breaks.
    template <typename Handle> void readCsv(const std::string& file, std::size_t fields, Handle&& handle);

    SourceFiles& m_files;
    ImportReport& m_report;
    Progress* m_progress;
    std::unordered_map<std::string, std::string> m_states; // id -> UF
    std::unordered_map<std::string, City> m_cities;
    std::vector<std::string> m_fields;
    std::size_t m_rows = 0;
};

// Splits one CSV record that starts with `line`; reads further lines from `more` while a quoted
// field is open. False when the file ends inside a quoted field.
bool splitCsvRecord(std::string_view line, LineReader& more, std::vector<std::string>& fields);

} // namespace dbbuild
