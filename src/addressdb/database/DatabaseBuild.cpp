/*
 * Reads one row of marks from MON$DATABASE and turns it into a key that tells one database build
 * from another, plus a read-only flag. The one-argument overload wraps the other in a transaction
 * of its own and commits it; the two-argument one leaves the caller's transaction open. The key
 * starts with the connection's own fields, and the marks follow in column order, so the column
 * array and the select list must stay in step.
 */
#include "addressdb/database/DatabaseBuild.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace addressdb {

QByteArray connectionKey(const ConnectionParams& params)
{
    // The newlines keep neighbouring fields apart: without them "ab" then "c" would give the same
    // key as "a" then "bc".
    return params.database.toUtf8() + '\n' + params.characterSet.toUtf8() + '\n' + params.userName.toUtf8();
}

namespace {
// The marks of a build, in the order of the statement.
constexpr const char* kBuildColumns[] = {"MON$CREATION_DATE", "MON$READ_ONLY",       "MON$DATABASE_NAME",
                                         "MON$PAGE_SIZE",     "MON$PAGES",           "MON$ODS_MAJOR",
                                         "MON$ODS_MINOR",     "MON$NEXT_TRANSACTION"};
constexpr unsigned kBuildColumnCount = sizeof kBuildColumns / sizeof kBuildColumns[0];
// Each column gets a buffer of this size, the short numeric ones too.
constexpr unsigned kBuildTextBytes = 1024; // the database's name on the server is the longest
} // namespace

const char* DatabaseBuild::statement()
{
    return "select MON$CREATION_DATE, MON$READ_ONLY, MON$DATABASE_NAME, MON$PAGE_SIZE, MON$PAGES, "
           "MON$ODS_MAJOR, MON$ODS_MINOR, MON$NEXT_TRANSACTION from MON$DATABASE";
}

DatabaseBuild DatabaseBuild::of(Connection& connection)
{
    Transaction transaction(connection);
    // Copies the marks out before the commit, so the result no longer needs the transaction.
    DatabaseBuild build = of(connection, transaction);
    transaction.commit();
    return build;
}

DatabaseBuild DatabaseBuild::of(Connection& connection, Transaction& transaction)
{
    ClientLibrary& lib = connection.client();
    FbStatus st(lib);
    FbRef<Firebird::IMetadataBuilder> builder;
    // Declared outside the try block because the offsets are still read from it when the row is
    // decoded.
    FbRef<Firebird::IMessageMetadata> meta;
    std::vector<unsigned char> message;
    try {
        // Every mark asked for as text: one message back for the one row, in one exchange with a
        // server (a statement executed at once with its output, no cursor).
        builder.reset(lib.master()->getMetadataBuilder(&st, kBuildColumnCount));
        for (unsigned i = 0; i < kBuildColumnCount; ++i) {
            builder->setType(&st, i, SQL_VARYING);
            builder->setCharSet(&st, i, 0);
            builder->setLength(&st, i, kBuildTextBytes);
        }
        meta.reset(builder->getMetadata(&st));
        // The buffer can be sized once every column's type and length is set, since the metadata
        // lays out the message from them.
        message.resize(meta->getMessageLength(&st));
        const char* sql = statement();
        connection.attachment()->execute(&st, transaction.start(), static_cast<unsigned>(std::strlen(sql)),
                                         sql, SQL_DIALECT_V6, nullptr, nullptr, meta.get(), message.data());
    } catch (const Firebird::FbException& e) {
        throw lib.error(e.getStatus());
    }
    // The rows depend on the connection too.
    QByteArray key = connectionKey(connection.params());
    DatabaseBuild build;
    for (unsigned i = 0; i < kBuildColumnCount; ++i) {
        int16_t isNull = 0;
        uint16_t length = 0;
        std::memcpy(&isNull, message.data() + meta->getNullOffset(&st, i), sizeof isNull);
        // A varying value is a two-byte length followed by its bytes: for "8192" the length is 4
        // and the text starts at offset 2.
        const unsigned char* at = message.data() + meta->getOffset(&st, i);
        std::memcpy(&length, at, sizeof length);
        const QByteArray value = isNull ? QByteArray("NULL")
                                        : QByteArray(reinterpret_cast<const char*>(at + 2),
                                                     std::min<int>(length, kBuildTextBytes));
        // Adds a line such as MON$PAGE_SIZE=8192; a null mark is kept as the text NULL, so no
        // column drops out of the key.
        key += '\n' + QByteArray(kBuildColumns[i]) + '=' + value;
        // Index 1 is MON$READ_ONLY in the column array; reordering the columns means changing this
        // number.
        if (i == 1) build.readOnly = !isNull && value.trimmed() == "1";
    }
    build.key = key;
    return build;
}

} // namespace addressdb
