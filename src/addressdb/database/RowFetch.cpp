#include "addressdb/database/RowFetch.h"

#include "addressdb/database/AttachAdvice.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/RowMessage.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <QCoreApplication>

#include <cstring>

namespace addressdb {

using Firebird::FbException;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;

namespace {
// The longest text a row's column can carry: what a text blob is read as.
constexpr unsigned kLongestText = 32765;
} // namespace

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
        // binary blobs and arrays, which the lookup has no use for and which stay NULL here. A text
        // blob is asked for as the longest text a row can carry, which the engine reads from the
        // blob for each row (see asText).
        std::vector<std::string> names;
        std::vector<bool> skipped(count, false), number(count, false);
        for (unsigned i = 0; i < count; ++i) {
            names.push_back(toUtf8(described->getAlias(&st, i)));
            const unsigned type = described->getType(&st, i);
            if (type == SQL_TEXT || type == SQL_VARYING) continue;
            if (type == SQL_ARRAY || (type == SQL_BLOB && described->getSubType(&st, i) != isc_blob_text)) {
                skipped[i] = true;
                continue;
            }
            builder->setType(&st, i, SQL_VARYING);
            if (type == SQL_BLOB) {
                builder->setSubType(&st, i, 0);
                builder->setLength(&st, i, kLongestText);
                continue;
            }
            number[i] = (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) &&
                        described->getScale(&st, i) == 0;
            builder->setSubType(&st, i, 0);
            builder->setScale(&st, i, 0);
            builder->setCharSet(&st, i, 0);
            builder->setLength(&st, i, 64);
        }
        FbRef<IMessageMetadata> meta(builder->getMetadata(&st));

        std::vector<MessageColumn> columns(count);
        for (unsigned i = 0; i < count; ++i) {
            MessageColumn& c = columns[i];
            c.name = names[i];
            c.offset = meta->getOffset(&st, i);
            c.nullOffset = meta->getNullOffset(&st, i);
            c.length = meta->getLength(&st, i);
            const unsigned type = meta->getType(&st, i);
            if (skipped[i])
                c.kind = MessageColumn::Kind::Skipped;
            else if (type == SQL_TEXT)
                c.kind = MessageColumn::Kind::Text;
            else if (type == SQL_VARYING)
                c.kind = MessageColumn::Kind::Varying;
            else
                throw DatabaseError(QCoreApplication::translate(
                                        "RowFetch", "The column %1 cannot be read as text (its type is %2).")
                                        .arg(QString::fromStdString(c.name))
                                        .arg(type)
                                        .toStdString());
            // A CEP kept as a number has lost the leading zero of its eight digits.
            if (number[i] && QByteArray::fromStdString(c.name).compare("CEP", Qt::CaseInsensitive) == 0)
                c.digits = 8;
        }
        const RowMessage layout(std::move(columns), meta->getMessageLength(&st));
        std::vector<unsigned char> buffer(layout.messageLength());

        FbRef<IResultSet> cursor(stmt->openCursor(&st, tra, nullptr, nullptr, meta.get(), 0));
        RowStore store(std::move(names), std::move(spare));
        int fetched = 0;
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            if (control.fetched) control.fetched->store(fetched + 1, std::memory_order_relaxed);
            if ((++fetched & 0xFFF) == 0 && control.cancelled &&
                control.cancelled->load(std::memory_order_relaxed))
                throw DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
            layout.appendRow(buffer.data(), store, fetched);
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
