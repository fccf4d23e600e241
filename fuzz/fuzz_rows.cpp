// Fuzzes the fetch's row decoding over messages as the client library hands them: a description of
// the columns (where each lies, its kind and declared length) and row buffers of whatever bytes,
// as a damaged database file or a server that misbehaves would send. Whatever the bytes, nothing is
// read outside the message (AddressSanitizer watches each row in a buffer of exactly its size), a
// description that does not fit the message and a value longer than its column are refused with a
// DatabaseError, and every cell taken is valid UTF-8 no longer than its column allows.
//
// Input: the message length (2 bytes), the column count (1 byte, at most 8), then per column its
// kind, whether it is a CEP kept as a number (1 byte each), offset, NULL flag's offset and declared
// length (2 bytes each, little-endian); the rest is the rows, each the message's length (the last
// one padded with zeros).

#include "addressdb/database/RowMessage.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Input {
    const uint8_t* p;
    std::size_t left;
    bool take(std::size_t n, unsigned& value)
    {
        if (left < n) return false;
        value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value |= static_cast<unsigned>(p[i]) << (8 * i);
        p += n;
        left -= n;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using addressdb::MessageColumn;
    Input in{data, size};
    unsigned messageLength = 0, count = 0;
    if (!in.take(2, messageLength) || !in.take(1, count) || count == 0 || count > 8) return 0;
    messageLength %= 4096;
    std::vector<MessageColumn> columns;
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i) {
        unsigned kind = 0, number = 0, offset = 0, nullOffset = 0, length = 0;
        if (!in.take(1, kind) || !in.take(1, number) || !in.take(2, offset) || !in.take(2, nullOffset) ||
            !in.take(2, length))
            return 0;
        MessageColumn c;
        c.name = "C" + std::to_string(i);
        c.kind = static_cast<MessageColumn::Kind>(kind % 3);
        c.offset = offset;
        c.nullOffset = nullOffset;
        c.length = length;
        c.digits = (number & 1) ? 8 : 0;
        names.push_back(c.name);
        columns.push_back(std::move(c));
    }
    std::unique_ptr<addressdb::RowMessage> layout;
    try {
        layout = std::make_unique<addressdb::RowMessage>(columns, messageLength);
    } catch (const addressdb::DatabaseError&) {
        return 0;
    }

    auto store = std::make_unique<addressdb::RowStore>(names);
    int row = 0;
    do {
        // Each row alone in a buffer of the message's size, so that a read past it is caught.
        const std::size_t n = std::min<std::size_t>(in.left, messageLength);
        std::unique_ptr<unsigned char[]> message(new unsigned char[messageLength ? messageLength : 1]);
        if (n) std::memcpy(message.get(), in.p, n);
        std::memset(message.get() + n, 0, messageLength - n);
        in.p += n;
        in.left -= n;
        try {
            layout->appendRow(message.get(), *store, ++row);
        } catch (const addressdb::DatabaseError&) {
            store = std::make_unique<addressdb::RowStore>(names); // a failed row fails the load
            row = 0;
            continue;
        }
        for (unsigned c = 0; c < count; ++c) {
            if (store->isNull(store->rowCount() - 1, static_cast<int>(c))) continue;
            const std::string_view text = store->text(store->rowCount() - 1, static_cast<int>(c));
            const MessageColumn& column = layout->columns()[c];
            if (!addressdb::isValidUtf8(text)) std::abort();
            if (text.size() > std::max<std::size_t>(std::size_t(column.length) * 3, column.digits)) std::abort();
        }
    } while (in.left > 0 && messageLength > 0);
    return 0;
}
