/*
 * Checks the layout of a fetched message once, then decodes each message into one row of a store.
 * The constructor makes sure that the columns it will read, and their null flags, lie inside the
 * message, so appendRow can use the offsets without testing them again. What differs from row to
 * row, the length in front of a varying text, is checked there for each value. Each column gives
 * exactly one cell, NULL or text, before the row is ended.
 */
#include "addressdb/database/RowMessage.h"

#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace addressdb {

namespace {

QString columnName(const MessageColumn& column)
{
    return QString::fromStdString(column.name);
}

} // namespace

RowMessage::RowMessage(std::vector<MessageColumn> columns, std::size_t messageLength)
    : m_columns(std::move(columns)), m_messageLength(messageLength)
{
    for (const MessageColumn& c : m_columns) {
        // A varying text takes two more bytes for its length: one declared with 10 needs 12.
        const std::size_t value =
            c.kind == MessageColumn::Kind::Varying ? std::size_t(c.length) + 2 : std::size_t(c.length);
        // The offset is compared first because the subtraction is unsigned and would wrap for an
        // offset past the end. With 12 bytes at 90 in a message of 100, only 10 are left and the
        // column is refused.
        const bool fits = c.kind == MessageColumn::Kind::Skipped ||
                          (c.offset <= messageLength && value <= messageLength - c.offset);
        if (!fits || c.nullOffset > messageLength || messageLength - c.nullOffset < 2)
            throw DatabaseError(
                QCoreApplication::translate("RowFetch",
                                            "The database described the column %1 outside the rows it sends "
                                            "(%2 bytes at %3 in a row of %4 bytes).")
                    .arg(columnName(c))
                    .arg(value)
                    .arg(c.offset)
                    .arg(messageLength)
                    .toStdString());
    }
}

void RowMessage::appendRow(const unsigned char* message, RowStore& store, int rowNumber) const
{
    const int count = static_cast<int>(m_columns.size());
    for (int i = 0; i < count; ++i) {
        const MessageColumn& c = m_columns[static_cast<std::size_t>(i)];
        int16_t isNull;
        // Copied out rather than read through a cast pointer, so the offset need not be aligned
        // for a 16-bit value.
        std::memcpy(&isNull, message + c.nullOffset, sizeof isNull);
        if (isNull || c.kind == MessageColumn::Kind::Skipped) {
            store.appendNull(i);
            continue;
        }
        std::string_view bytes;
        if (c.kind == MessageColumn::Kind::Varying) {
            uint16_t length;
            std::memcpy(&length, message + c.offset, sizeof length);
            // The length as the row holds it: past its column's, it would have the text read from
            // whatever follows the value in memory.
            if (length > c.length)
                throw DatabaseError(QCoreApplication::translate(
                                        "RowFetch", "The value of the column %1 in row %2 is %3 bytes long, "
                                                    "but the column holds at most %4: the database file "
                                                    "is damaged.")
                                        .arg(columnName(c))
                                        .arg(rowNumber)
                                        .arg(length)
                                        .arg(c.length)
                                        .toStdString());
            bytes = std::string_view(reinterpret_cast<const char*>(message + c.offset + 2), length);
        } else {
            // Fixed-length text comes padded with blanks; the value is without them.
            bytes = std::string_view(reinterpret_cast<const char*>(message + c.offset), c.length);
            // A text of blanks alone ends up empty, not NULL.
            while (!bytes.empty() && bytes.back() == ' ')
                bytes.remove_suffix(1);
        }
        // Pads only a short value made wholly of digits: with `digits` 8, "1310100" becomes
        // "01310100". An empty value, or one with a sign, goes on unpadded.
        if (c.digits > 0 && bytes.size() < c.digits &&
            bytes.find_first_not_of("0123456789") == std::string_view::npos && !bytes.empty()) {
            char* out = store.beginCell(i, c.digits);
            const std::size_t zeros = c.digits - bytes.size();
            std::memset(out, '0', zeros);
            std::memcpy(out + zeros, bytes.data(), bytes.size());
            store.endCell(i, c.digits);
            continue;
        }
        // Room for three bytes of UTF-8 per stored byte, which a single-byte character such as the
        // euro sign of Windows-1252 needs.
        char* out = store.beginCell(i, bytes.size() * 3);
        store.endCell(i, decodeToUtf8(bytes, out));
    }
    store.endRow();
}

} // namespace addressdb
