#pragma once

#include "dbbuild/DirectorySnapshot.h"
#include "dbbuild/ImportReport.h"
#include "dbbuild/Progress.h"
#include "dbbuild/SourceFiles.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dbbuild {

// A month's update of the postal directory, eDNE_Delta_Basico_YYMM.zip (or the folder it unpacks
// to): DELTA_LOG_*.TXT files whose lines hold a table's fields as the full edition has them, then
// the operation (INS, UPD or DEL) and, for most tables, the CEP before the change. Rows are known by
// their first field; the last line of a row decides what becomes of it, and an UPD line carries the
// whole new row.
class DirectoryDelta {
public:
    // `input`: the zip or the folder. Throws InputError when it is neither or holds no update.
    DirectoryDelta(const std::filesystem::path& input, ImportReport& report, Progress* progress = nullptr);

    // True when `files` hold a monthly update's tables.
    static bool recognizes(const SourceFiles* files);

    // YYMM from the zip's name or the names inside; empty when none tells.
    const std::string& month() const { return m_month; }

    // `tables` with every row the update names replaced, removed or added (at the end of its
    // table, a street at the end of its UF's), the others as they were, in their order.
    DirectorySnapshot applyTo(const DirectorySnapshot& tables);

    // Lines of each table by operation, as the update holds them.
    struct Count {
        std::string table; // "LOG_LOGRADOURO", ...
        std::size_t inserted = 0, updated = 0, deleted = 0;
    };
    const std::vector<Count>& counts() const { return m_counts; }

private:
    struct Change {
        char operation = 0; // 'I', 'U' or 'D'
        bool remove = false;
        std::string line;  // the row's fields as the full edition has them, "@" between
        std::string uf;    // a street's UF, whose table it goes to
        std::string place; // where the update says so, for the report
        std::size_t order = 0;
    };
    using Changes = std::map<std::string, Change>; // by the row's key

    void readTable(const std::string& file, std::size_t fields, Count& count, Changes& changes);

    std::unique_ptr<SourceFiles> m_files;
    ImportReport& m_report;
    Progress* m_progress;
    std::string m_month;
    std::vector<Count> m_counts;
    std::size_t m_lines = 0;
};

} // namespace dbbuild
