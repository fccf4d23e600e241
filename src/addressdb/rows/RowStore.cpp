/*
 * Builds and refills a column-wise store of query rows, where each column holds its text back to
 * back, 32-bit end offsets and NULL flags. Rows arrive either cell by cell, through beginCell and
 * endCell, or a whole column at once through fillColumn. The row count is kept apart from the
 * columns, so the caller advances it with endRow or sets it with setRowCount.
 */
#include "addressdb/rows/RowStore.h"

#include "addressdb/rows/DatabaseError.h"

#include <QCoreApplication>

#include <cstring>
#include <limits>

namespace addressdb {

namespace {
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // Only ASCII letters fold; other bytes, such as those of accented UTF-8 letters, must match
    // exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}
} // namespace

RowStore::RowStore(std::vector<std::string> columnNames)
{
    m_columns.reserve(columnNames.size());
    for (auto& name : columnNames) {
        Column c;
        c.name = std::move(name);
        // The leading 0 lets the first cell be read like the others and gives appendNull an end to
        // repeat: "AB", NULL, "C" leave ends 0, 2, 2, 3.
        c.ends.push_back(0);
        m_columns.push_back(std::move(c));
    }
}

RowStore::RowStore(std::vector<std::string> columnNames, RowStore&& spare)
{
    m_columns.reserve(columnNames.size());
    for (std::size_t i = 0; i < columnNames.size(); ++i) {
        Column c;
        // Buffers are matched by position, whatever the columns were called.
        if (i < spare.m_columns.size()) {
            c = std::move(spare.m_columns[i]);
            c.bytes.clear();
            c.ends.clear();
            c.nulls.clear();
        }
        c.name = std::move(columnNames[i]);
        c.ends.push_back(0);
        m_columns.push_back(std::move(c));
    }
    // Frees the spare's surplus columns and resets its row count, which moving the buffers left
    // unchanged.
    spare = RowStore();
}

int RowStore::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (sameNameIgnoringCase(m_columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

void RowStore::reserveRows(std::size_t rows)
{
    for (Column& c : m_columns) {
        c.ends.reserve(rows + 1);
        c.nulls.reserve(rows);
    }
}

void RowStore::tooLarge()
{
    throw DatabaseError(
        QCoreApplication::translate("RowStore", "The rows of this query are too large to hold in memory")
            .toStdString());
}

void RowStore::appendCell(int column, std::string_view utf8)
{
    char* out = beginCell(column, utf8.size());
    // An empty view may have a null pointer, which memcpy must not be given.
    if (!utf8.empty()) std::memcpy(out, utf8.data(), utf8.size());
    endCell(column, utf8.size());
}

int RowStore::addColumn(std::string name)
{
    Column c;
    c.name = std::move(name);
    c.ends.reserve(static_cast<std::size_t>(m_rows) + 1);
    c.nulls.reserve(static_cast<std::size_t>(m_rows));
    c.ends.push_back(0);
    m_columns.push_back(std::move(c));
    return static_cast<int>(m_columns.size()) - 1;
}

RowStore::ColumnFill RowStore::fillColumn(int column, std::size_t bytes, std::size_t rows)
{
    // Checked before the clearing, so a refusal leaves the column as it was.
    if (bytes > kMaxColumnBytes) tooLarge();
    Column& c = m_columns[column];
    c.bytes.clear();
    c.ends.clear();
    c.nulls.clear();
    // Filled at once from a file: small pages, which come without the stalls large ones have at
    // times (the kernel making them), in about the time the read takes anyway.
    c.bytes.reserve(bytes, false);
    c.ends.reserve(rows + 1, false);
    c.nulls.reserve(rows, false);
    // The new values are uninitialised yet already counted as used, so the caller must write them
    // all, including the 0 in ends[0].
    ColumnFill fill{c.bytes.extend(bytes), c.ends.extend(rows + 1), c.nulls.extend(rows)};
    c.bytes.commit(bytes);
    c.ends.commit(rows + 1);
    c.nulls.commit(rows);
    return fill;
}

void RowStore::shrinkToFit()
{
    for (Column& c : m_columns) {
        c.bytes.shrinkToFit();
        c.ends.shrinkToFit();
        c.nulls.shrinkToFit();
    }
}

std::size_t RowStore::memoryBytes() const
{
    std::size_t n = sizeof(*this);
    for (const Column& c : m_columns)
        n += sizeof(Column) + c.name.capacity() + c.bytes.heldBytes() + c.ends.heldBytes() +
             c.nulls.heldBytes();
    return n;
}

} // namespace addressdb
