#pragma once

#include "addressdb/rows/PodBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

// The fetched rows of a query, column by column: one contiguous UTF-8 buffer per column with the
// end offset of every cell and a NULL flag. Nothing is allocated per cell.
class RowStore {
public:
    RowStore() = default;
    explicit RowStore(std::vector<std::string> columnNames);
    // The same, filling the buffers of `spare` (another query result no longer needed) instead of
    // fresh memory: its pages are already there, which spares the kernel's work of providing them.
    RowStore(std::vector<std::string> columnNames, RowStore&& spare);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rows; }
    const std::string& columnName(int column) const { return m_columns[column].name; }
    // Case-insensitive, as column names are in SQL; -1 when absent.
    int columnIndex(std::string_view name) const;

    bool isNull(int row, int column) const { return m_columns[column].nulls[row] != 0; }
    std::string_view text(int row, int column) const
    {
        const Column& c = m_columns[column];
        return std::string_view(c.bytes.data() + c.ends[row], c.ends[row + 1] - c.ends[row]);
    }
    // The whole text buffer of a column, cells back to back without separators.
    std::string_view columnBytes(int column) const
    {
        const Column& c = m_columns[column];
        return std::string_view(c.bytes.data(), c.bytes.size());
    }
    // ends[row + 1] is where row's cell ends in columnBytes; ends[0] is 0.
    std::span<const uint32_t> columnEnds(int column) const
    {
        const Column& c = m_columns[column];
        return {c.ends.data(), c.ends.size()};
    }

    // The NULL flags of a column, one byte per row (1: NULL).
    std::span<const uint8_t> columnNulls(int column) const
    {
        const Column& c = m_columns[column];
        return {c.nulls.data(), c.nulls.size()};
    }

    // A column's cells as views of its buffers, which stay where they are when the store is moved:
    // for reading them elsewhere while the store itself is someone else's.
    struct ColumnView {
        std::string name;
        std::string_view bytes;
        std::span<const uint32_t> ends;
        std::span<const uint8_t> nulls;
    };
    std::vector<ColumnView> columnViews() const
    {
        std::vector<ColumnView> views;
        for (int c = 0; c < columnCount(); ++c)
            views.push_back({columnName(c), columnBytes(c), columnEnds(c), columnNulls(c)});
        return views;
    }

    // Filling a column whole, for rows read back from a saved copy: room for `bytes` of text, the
    // `rows` + 1 ends and the `rows` NULL flags, written by the caller, who then sets the row count.
    // Nothing is checked here; the caller checks what it wrote.
    struct ColumnFill {
        char* bytes;
        uint32_t* ends;
        uint8_t* nulls;
    };
    ColumnFill fillColumn(int column, std::size_t bytes, std::size_t rows);
    void setRowCount(int rows) { m_rows = rows; }

    // Building: one call per cell, columns in order, row after row.
    void reserveRows(std::size_t rows);
    void appendNull(int column)
    {
        Column& c = m_columns[column];
        c.ends.push_back(c.ends.back());
        c.nulls.push_back(1);
    }
    // Room for at most `maxBytes` of the cell's UTF-8; write it there, then close the cell with
    // the number of bytes written.
    char* beginCell(int column, std::size_t maxBytes) { return m_columns[column].bytes.extend(maxBytes); }
    void endCell(int column, std::size_t written)
    {
        Column& c = m_columns[column];
        c.bytes.commit(written);
        if (c.bytes.size() > kMaxColumnBytes) tooLarge();
        c.ends.push_back(static_cast<uint32_t>(c.bytes.size()));
        c.nulls.push_back(0);
    }
    // A cell from finished UTF-8.
    void appendCell(int column, std::string_view utf8);
    // A column added after the rows, filled with one appendCell or appendNull per row in order.
    int addColumn(std::string name);
    void endRow() { ++m_rows; }
    void shrinkToFit();

    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kMaxColumnBytes = UINT32_MAX;
    [[noreturn]] static void tooLarge();

    struct Column {
        std::string name;
        PodBuffer<char> bytes;
        PodBuffer<uint32_t> ends; // ends[row + 1] is the end of row's cell
        PodBuffer<uint8_t> nulls;
    };
    std::vector<Column> m_columns;
    int m_rows = 0;
};

} // namespace addressdb
