/*
 * Plans a UF's load in parts and puts the loaded parts back together. ufParts reads the stored
 * plan, folds its ranges into at most the number asked for, and gives one statement per range plus
 * the runs. joinParts takes the loaded parts in the order of those statements, since a run names
 * its part by index. The run list ties the two together: its order is the order of the joined
 * rows, and its counts must match the parts' rows exactly.
 */
#include "addressdb/database/UfParts.h"

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/DatabaseError.h"

#include <climits>
#include <cstring>

namespace addressdb {

UfParts ufParts(Connection& connection, Transaction& transaction, const QString& uf, int parts)
{
    RowStore rows;
    try {
        rows = fetchRows(connection, transaction, loadplan::query(uf), RowStore());
    } catch (const DatabaseError& e) {
        // Every kind but Other goes on to the caller; Other gives the default result, with no
        // statements and rows at -1.
        if (e.kind() != DatabaseError::Kind::Other) throw;
        return {}; // no such table, or not ours to read: the UF's own statement
    }
    // The stored parts, each with its first CEP, and the runs.
    std::vector<std::optional<QByteArray>> from;
    std::vector<UfParts::Run> stored;
    int total = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool ok = false, counted = false;
        const int part = QByteArray::fromStdString(std::string(rows.text(r, 0))).toInt(&ok);
        const int count = QByteArray::fromStdString(std::string(rows.text(r, 2))).toInt(&counted);
        // One bad row drops the whole plan, as the runs are of use only when complete. The limit
        // on part also keeps the products with storedParts below within an int, and total is
        // tested before the addition, so it cannot overflow.
        if (!ok || !counted || part < 0 || part >= 1024 || count <= 0 || total > INT_MAX - count) return {};
        if (static_cast<std::size_t>(part) >= from.size()) from.resize(static_cast<std::size_t>(part) + 1);
        if (!rows.isNull(r, 1))
            from[part] = QByteArray(rows.text(r, 1).data(), qsizetype(rows.text(r, 1).size()));
        stored.push_back({part, count});
        total += count;
    }
    UfParts result;
    if (!stored.empty()) result.rows = total;
    const int storedParts = static_cast<int>(from.size());
    if (storedParts < 2 || parts < 2) return result;
    // Part 0 is open below and needs no first CEP. Any other part without one, be it NULL or a
    // number the plan skips, leaves a bound unknown: the UF is loaded whole, its row count still
    // given.
    for (int part = 1; part < storedParts; ++part)
        if (!from[part]) return result;
    // Neighbouring ranges together: stored part p goes to part p * used / storedParts, so that the
    // first stored part of part k + 1 is the first p with p * used >= (k + 1) * storedParts.
    const int used = std::min(storedParts, parts);
    QByteArray lower; // null: from the first CEP
    for (int part = 0; part < used; ++part) {
        // Rounded up: 5 stored parts in 2 give (1 * 5 + 1) / 2 = 3, so 0 to 2 go to part 0, and 3
        // and 4 to part 1.
        const int next = ((part + 1) * storedParts + used - 1) / used;
        const QByteArray upper = part + 1 < used ? *from[next] : QByteArray();
        result.statements.push_back(ufPartStatement(uf, lower, upper).toUtf8());
        // The excluded end of one range is the included start of the next, so no CEP between them
        // is loaded twice or missed.
        lower = upper;
    }
    for (const UfParts::Run& run : stored) {
        // Only neighbouring runs merge: stored parts 0, 2, 3, 1 of 5 in 2 become 0, 0, 1, 0, thus
        // three runs. Adding the last to the first would change the row order.
        const int part = run.part * used / storedParts;
        if (!result.runs.empty() && result.runs.back().part == part)
            result.runs.back().rows += run.rows;
        else
            result.runs.push_back({part, run.rows});
    }
    return result;
}

std::optional<RowStore> joinParts(std::vector<RowStore>& parts, const std::vector<UfParts::Run>& runs,
                                  RowStore& spare)
{
    if (parts.empty()) return std::nullopt;
    const int columns = parts.front().columnCount();
    // Each part's rows are its runs' rows, its columns the first's.
    std::vector<std::size_t> counted(parts.size(), 0);
    for (const UfParts::Run& run : runs) {
        if (run.part < 0 || static_cast<std::size_t>(run.part) >= parts.size()) return std::nullopt;
        counted[static_cast<std::size_t>(run.part)] += static_cast<std::size_t>(run.rows);
    }
    std::size_t rows = 0;
    std::vector<std::size_t> bytes(static_cast<std::size_t>(columns), 0);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const RowStore& part = parts[p];
        if (counted[p] != static_cast<std::size_t>(part.rowCount()) || part.columnCount() != columns)
            return std::nullopt;
        for (int c = 0; c < columns; ++c) {
            if (part.columnName(c) != parts.front().columnName(c)) return std::nullopt;
            bytes[c] += part.columnBytes(c).size();
        }
        rows += counted[p];
    }
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c)
        names.push_back(parts.front().columnName(c));
    // `spare` is given up only here, after the checks, which is what leaves it untouched on
    // nullopt.
    RowStore joined(std::move(names), std::move(spare));
    std::vector<RowStore::ColumnFill> fills;
    for (int c = 0; c < columns; ++c) {
        fills.push_back(joined.fillColumn(c, bytes[c], rows));
        fills.back().ends[0] = 0;
    }
    std::vector<uint32_t> at(static_cast<std::size_t>(columns), 0); // each column's bytes so far
    std::vector<std::size_t> next(parts.size(), 0);                 // each part's first row not taken
    std::vector<std::size_t> left = counted;                        // each part's rows not taken
    std::size_t row = 0;
    for (const UfParts::Run& run : runs) {
        const std::size_t p = static_cast<std::size_t>(run.part);
        RowStore& part = parts[p];
        const std::size_t first = next[p], n = static_cast<std::size_t>(run.rows);
        for (int c = 0; c < columns; ++c) {
            const RowStore::ColumnFill& fill = fills[c];
            const std::span<const uint32_t> ends = part.columnEnds(c);
            // Offsets are moved from the part's bytes to the joined ones: with ends 0, 8, 16, 24,
            // first 1, n 2 and at[c] 40, bytes 8 to 24 are copied and the new ends are 48 and 56.
            const uint32_t begin = ends[first], end = ends[first + n];
            if (end > begin) std::memcpy(fill.bytes + at[c], part.columnBytes(c).data() + begin, end - begin);
            for (std::size_t r = 0; r < n; ++r)
                fill.ends[row + r + 1] = at[c] + (ends[first + r + 1] - begin);
            std::memcpy(fill.nulls + row, part.columnNulls(c).data() + first, n);
            at[c] += end - begin;
        }
        row += n;
        next[p] += n;
        // The counts matched above, so no later run takes rows from this part.
        if ((left[p] -= n) == 0) part = RowStore(); // copied whole: its memory goes
    }
    joined.setRowCount(static_cast<int>(rows));
    return joined;
}

} // namespace addressdb
