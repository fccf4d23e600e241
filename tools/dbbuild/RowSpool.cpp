/*
 * Keeps rows in a temporary file and gives them back in the order they came, counting them and
 * measuring each column's widest value on the way in. A row is its columns in order, each a 32-bit
 * length followed by that many bytes. Call add for all rows, then rewind, then next until it
 * returns false.
 */
#include "dbbuild/RowSpool.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/Translated.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace dbbuild {

namespace {
// A length that marks a null field, so that it stays distinct from an empty text, whose length is
// 0.
constexpr uint32_t kNull = UINT32_MAX;
constexpr std::size_t kBuffer = std::size_t(1) << 20;

std::string readBackFailed()
{
    return QCoreApplication::translate("ceptarn-mkdb", "Cannot read back the temporary file of the rows")
        .toStdString();
}
} // namespace

RowSpool::RowSpool() : m_file(std::tmpfile())
{
    if (!m_file)
        throw std::runtime_error(fill(
            QCoreApplication::translate("ceptarn-mkdb", "Cannot create a temporary file for the rows: %1"),
            {std::strerror(errno)}));
    // The buffer size has to be set before the first read or write on the stream.
    std::setvbuf(m_file, nullptr, _IOFBF, kBuffer);
}

// Closing the file also removes it, as std::tmpfile provides. The constructor throws when there is
// no file, so m_file is not null here.
RowSpool::~RowSpool()
{
    std::fclose(m_file);
}

void RowSpool::write(const void* data, std::size_t size)
{
    if (size && std::fwrite(data, 1, size, m_file) != size)
        throw std::runtime_error(fill(
            QCoreApplication::translate("ceptarn-mkdb", "Cannot write the temporary file of the rows: %1"),
            {std::strerror(errno)}));
}

// A file that ends too soon counts as a failure as well.
void RowSpool::read(void* data, std::size_t size)
{
    if (size && std::fread(data, 1, size, m_file) != size) throw std::runtime_error(readBackFailed());
}

void RowSpool::add(const AddressRow& row)
{
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const auto& field = row.fields[c];
        const uint32_t length = field ? static_cast<uint32_t>(field->size()) : kNull;
        write(&length, sizeof length);
        if (!field) continue;
        write(field->data(), field->size());
        // Characters are never more than bytes: count them only for a value that could be longer.
        if (field->size() > m_widths[c])
            m_widths[c] = std::max(m_widths[c], addressdb::codePointCount(*field));
    }
    // Counted last, once every column is written, as next relies on this number to know where the
    // rows end.
    ++m_rows;
}

void RowSpool::rewind()
{
    // A stream must be flushed or repositioned between writing and reading. The flush also brings
    // out a write that fails late, such as on a full disk.
    if (std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
        throw std::runtime_error(readBackFailed());
    m_read = 0;
}

bool RowSpool::next(AddressRow& row)
{
    if (m_read == m_rows) return false;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        uint32_t length;
        read(&length, sizeof length);
        // The row may still hold the previous row's value, so a null has to clear it.
        if (length == kNull) {
            row.fields[c].reset();
            continue;
        }
        if (!row.fields[c]) row.fields[c].emplace();
        std::string& text = *row.fields[c]; // keeps its buffer from row to row
        text.resize(length);
        read(text.data(), length);
    }
    ++m_read;
    return true;
}

} // namespace dbbuild
