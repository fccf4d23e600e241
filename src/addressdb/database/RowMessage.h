#pragma once

#include "addressdb/rows/RowStore.h"

#include <cstddef>
#include <string>
#include <vector>

namespace addressdb {

// Where each column of a fetched row lies in the message buffer the client library fills, and the
// decoding of one such message into a row store. Nothing in a message is taken on trust: a text's
// length comes from the row as the database sent it, and a damaged database file sends whatever its
// damaged page holds, so every value is checked against its column's declared length before a byte
// of it is copied or decoded.
struct MessageColumn {
    enum class Kind {
        Text,     // CHAR: `length` bytes, padded with blanks
        Varying,  // VARCHAR: a 16-bit length, then at most `length` bytes
        Skipped,  // a column the lookup does not read (an array, a binary blob): always NULL
    };
    std::string name;
    Kind kind = Kind::Varying;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    // A number read as text (a CEP stored as an integer): zero-padded to `digits` digits.
    unsigned digits = 0;
};

class RowMessage {
public:
    // Throws DatabaseError when a column does not lie whole inside a message of `messageLength`
    // bytes (the client library described a message it does not fill).
    RowMessage(std::vector<MessageColumn> columns, std::size_t messageLength);

    const std::vector<MessageColumn>& columns() const { return m_columns; }
    std::size_t messageLength() const { return m_messageLength; }

    // The row in `message` (messageLength() bytes) appended to `store`, whose columns are these.
    // Throws DatabaseError naming the column and the row (`rowNumber`, from 1) for a value longer
    // than its column; the store then holds part of the row and is of no more use.
    void appendRow(const unsigned char* message, RowStore& store, int rowNumber) const;

private:
    std::vector<MessageColumn> m_columns;
    std::size_t m_messageLength;
};

} // namespace addressdb
