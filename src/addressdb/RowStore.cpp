/*
 * Builds and searches the column-wise store. Each column grows one text buffer, a list of end
 * offsets that starts with 0, and a list of NULL flags; these stay in step only if every cell is
 * closed exactly once, by appendNull or endCell, before endRow.
 */
#include "RowStore.h"

#include "DatabaseError.h"

#include <limits>

namespace addressdb {

namespace {
// Folds ASCII letters only; other bytes must be equal.
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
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
        m_columns.push_back(std::move(c));
    }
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
        // One more than the rows, for the leading 0.
        c.ends.reserve(rows + 1);
        c.nulls.reserve(rows);
    }
}

void RowStore::appendNull(int column)
{
    Column& c = m_columns[column];
    // Repeating the last end gives a cell of length zero; only the flag tells it from an empty
    // string.
    c.ends.push_back(c.ends.back());
    c.nulls.push_back(1);
}

void RowStore::endCell(int column)
{
    Column& c = m_columns[column];
    // Offsets have 32 bits, so a larger buffer would wrap in the cast below. The limit is per
    // column.
    if (c.bytes.size() > std::numeric_limits<uint32_t>::max())
        throw DatabaseError("The rows of this query are too large to hold in memory");
    c.ends.push_back(static_cast<uint32_t>(c.bytes.size()));
    c.nulls.push_back(0);
}

void RowStore::shrinkToFit()
{
    for (Column& c : m_columns) {
        c.bytes.shrink_to_fit();
        c.ends.shrink_to_fit();
        c.nulls.shrink_to_fit();
    }
}

std::size_t RowStore::memoryBytes() const
{
    std::size_t n = sizeof(*this);
    for (const Column& c : m_columns)
        n += sizeof(Column) + c.name.capacity() + c.bytes.capacity() + c.ends.capacity() * sizeof(uint32_t) +
             c.nulls.capacity();
    return n;
}

} // namespace addressdb
