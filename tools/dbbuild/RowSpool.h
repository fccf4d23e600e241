#pragma once

#include "dbbuild/AddressRows.h"

#include <array>
#include <cstdio>
#include <string>

namespace dbbuild {

// Rows on their way from a source to the database, held in an unnamed temporary file (gone with
// the object, or with the process), so that a national input need not sit in memory while the
// longest value of each column, which sizes the table's columns, is found.
class RowSpool {
public:
    RowSpool();
    ~RowSpool();
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    void add(const AddressRow& row); // throws std::runtime_error when the disk is full
    std::size_t rowCount() const { return m_rows; }
    // The longest value of each column, in characters; 0 for a column that is always NULL or empty.
    const std::array<std::size_t, kColumnCount>& widths() const { return m_widths; }

    // Reading the rows back, in the order they were added: rewind, then next until false.
    void rewind();
    bool next(AddressRow& row);

private:
    void write(const void* data, std::size_t size);
    void read(void* data, std::size_t size);

    std::FILE* m_file = nullptr;
    std::size_t m_rows = 0;
    std::size_t m_read = 0;
    std::array<std::size_t, kColumnCount> m_widths{};
};

} // namespace dbbuild
