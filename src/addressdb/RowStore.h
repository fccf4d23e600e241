#pragma once

#include <cstdint>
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
    std::string_view columnBytes(int column) const { return m_columns[column].bytes; }
    const std::vector<uint32_t>& columnEnds(int column) const { return m_columns[column].ends; }

    // Building: one call per cell, columns in order, row after row.
    void reserveRows(std::size_t rows);
    void appendNull(int column);
    std::string& beginCell(int column) { return m_columns[column].bytes; } // append the cell's UTF-8 here
    void endCell(int column);                                              // then close it
    void endRow() { ++m_rows; }
    void shrinkToFit();

    std::size_t memoryBytes() const;

private:
    struct Column {
        std::string name;
        std::string bytes;
        std::vector<uint32_t> ends{0}; // ends[row + 1] is the end of row's cell
        std::vector<uint8_t> nulls;
    };
    std::vector<Column> m_columns;
    int m_rows = 0;
};

} // namespace addressdb
