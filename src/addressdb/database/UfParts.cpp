#include "addressdb/database/UfParts.h"

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/LikeFilter.h"

#include <cstring>

namespace addressdb {

namespace {

QString literal(const QByteArray& text)
{
    return QString::fromStdString(quotedSql(text.toStdString()));
}

} // namespace

QString ufPartStatement(const QString& uf, const QByteArray& from, const QByteArray& to)
{
    QString sql = UfLoader::ufStatement(uf);
    if (!from.isNull()) sql += QStringLiteral(" AND (CEP >= ") + literal(from) + QLatin1Char(')');
    if (!to.isNull()) sql += QStringLiteral(" AND (CEP < ") + literal(to) + QLatin1Char(')');
    return sql;
}

UfParts ufParts(Connection& connection, const QString& uf, int parts)
{
    if (parts < 2) return {};
    // The database's read-only mode is asked in the same query: a database that can change may have
    // rows its plan does not know of.
    const QByteArray sql =
        (QStringLiteral("select p.PART, p.CEP_FROM, p.ROWS_IN from CEPTARN_PARTS p cross join MON$DATABASE d "
                        "where d.MON$READ_ONLY = 1 and p.UF = ") +
         QString::fromStdString(quotedSql(uf.toStdString())) + QStringLiteral(" order by p.SEQ"))
            .toUtf8();
    RowStore rows;
    try {
        Transaction transaction(connection);
        rows = fetchRows(connection, transaction, sql, RowStore());
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseError::Kind::Other) throw;
        return {}; // no such table, or not ours to read: the UF's own statement
    }
    // The stored parts, each with its first CEP, and the runs.
    std::vector<std::optional<QByteArray>> from;
    std::vector<UfParts::Run> stored;
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool ok = false, counted = false;
        const int part = QByteArray::fromStdString(std::string(rows.text(r, 0))).toInt(&ok);
        const int count = QByteArray::fromStdString(std::string(rows.text(r, 2))).toInt(&counted);
        if (!ok || !counted || part < 0 || part >= 1024 || count <= 0) return {};
        if (static_cast<std::size_t>(part) >= from.size()) from.resize(static_cast<std::size_t>(part) + 1);
        if (!rows.isNull(r, 1))
            from[part] = QByteArray(rows.text(r, 1).data(), qsizetype(rows.text(r, 1).size()));
        stored.push_back({part, count});
    }
    const int total = static_cast<int>(from.size());
    if (total < 2) return {};
    for (int part = 1; part < total; ++part)
        if (!from[part]) return {};
    // Neighbouring ranges together: stored part p goes to part p * used / total.
    const int used = std::min(total, parts);
    UfParts result;
    QByteArray lower; // null: from the first CEP
    for (int part = 0; part < used; ++part) {
        const int next = ((part + 1) * total + used - 1) / used; // the first stored part of the next
        const QByteArray upper = part + 1 < used ? *from[next] : QByteArray();
        result.statements.push_back(ufPartStatement(uf, lower, upper).toUtf8());
        lower = upper;
    }
    for (const UfParts::Run& run : stored) {
        const int part = run.part * used / total;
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
            const uint32_t begin = ends[first], end = ends[first + n];
            if (end > begin) std::memcpy(fill.bytes + at[c], part.columnBytes(c).data() + begin, end - begin);
            for (std::size_t r = 0; r < n; ++r)
                fill.ends[row + r + 1] = at[c] + (ends[first + r + 1] - begin);
            std::memcpy(fill.nulls + row, part.columnNulls(c).data() + first, n);
            at[c] += end - begin;
        }
        row += n;
        next[p] += n;
        if ((left[p] -= n) == 0) part = RowStore(); // copied whole: its memory goes
    }
    joined.setRowCount(static_cast<int>(rows));
    return joined;
}

} // namespace addressdb
