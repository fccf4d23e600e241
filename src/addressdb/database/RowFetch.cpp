#include "addressdb/database/RowFetch.h"

#include "addressdb/database/AttachAdvice.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <cstring>

namespace addressdb {

using Firebird::FbException;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;

RowStore fetchRows(Connection& connection, Transaction& transaction, const QByteArray& statement,
                   RowStore spare, const FetchControl& control)
{
    ClientLibrary& lib = connection.client();
    FbStatus st(lib);
    try {
        auto* tra = transaction.start();
        // Held in this block, so that a failure lets go of them before the transaction is rolled back.
        FbRef<IStatement> stmt(connection.attachment()->prepare(
            &st, tra, static_cast<unsigned>(statement.size()), statement.constData(), SQL_DIALECT_V6,
            IStatement::PREPARE_PREFETCH_METADATA));
        FbRef<IMessageMetadata> described(stmt->getOutputMetadata(&st));
        const unsigned count = described->getCount(&st);
        FbRef<IMetadataBuilder> builder(described->getBuilder(&st));

        // Text columns arrive as they are stored; other columns are asked for as text, except
        // blobs and arrays, which the lookup has no use for and which stay NULL here.
        std::vector<std::string> names;
        std::vector<bool> skipped(count, false);
        for (unsigned i = 0; i < count; ++i) {
            names.push_back(toUtf8(described->getAlias(&st, i)));
            const unsigned type = described->getType(&st, i);
            if (type == SQL_TEXT || type == SQL_VARYING) continue;
            if (type == SQL_BLOB || type == SQL_ARRAY) {
                skipped[i] = true;
                continue;
            }
            builder->setType(&st, i, SQL_VARYING);
            builder->setSubType(&st, i, 0);
            builder->setScale(&st, i, 0);
            builder->setCharSet(&st, i, 0);
            builder->setLength(&st, i, 64);
        }
        FbRef<IMessageMetadata> meta(builder->getMetadata(&st));

        std::vector<unsigned> types(count), offsets(count), nullOffsets(count), lengths(count);
        for (unsigned i = 0; i < count; ++i) {
            types[i] = meta->getType(&st, i);
            offsets[i] = meta->getOffset(&st, i);
            nullOffsets[i] = meta->getNullOffset(&st, i);
            lengths[i] = meta->getLength(&st, i);
        }
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        const unsigned char* msg = buffer.data();

        FbRef<IResultSet> cursor(stmt->openCursor(&st, tra, nullptr, nullptr, meta.get(), 0));
        RowStore store(std::move(names), std::move(spare));
        const int columns = static_cast<int>(count);
        int fetched = 0;
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            if (control.fetched) control.fetched->store(fetched + 1, std::memory_order_relaxed);
            if ((++fetched & 0xFFF) == 0 && control.cancelled &&
                control.cancelled->load(std::memory_order_relaxed))
                throw DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
            for (int c = 0; c < columns; ++c) {
                int16_t isNull;
                std::memcpy(&isNull, msg + nullOffsets[c], sizeof isNull);
                if (isNull || skipped[c]) {
                    store.appendNull(c);
                    continue;
                }
                std::string_view bytes;
                if (types[c] == SQL_VARYING) {
                    uint16_t length;
                    std::memcpy(&length, msg + offsets[c], sizeof length);
                    bytes = std::string_view(reinterpret_cast<const char*>(msg + offsets[c] + 2), length);
                } else {
                    // Fixed-length text comes padded with blanks; the value is without them.
                    bytes = std::string_view(reinterpret_cast<const char*>(msg + offsets[c]), lengths[c]);
                    while (!bytes.empty() && bytes.back() == ' ')
                        bytes.remove_suffix(1);
                }
                char* out = store.beginCell(c, bytes.size() * 3);
                store.endCell(c, decodeToUtf8(bytes, out));
            }
            store.endRow();
        }
        cursor->close(&st);
        cursor.forget();
        stmt->free(&st);
        stmt.forget();
        transaction.commit();
        store.shrinkToFit();
        return store;
    } catch (const FbException& e) {
        DatabaseError error = withReadAdvice(lib.error(e.getStatus()), e.getStatus(), connection.params());
        transaction.rollback();
        throw error;
    } catch (...) {
        transaction.rollback();
        throw;
    }
}

} // namespace addressdb
