#pragma once

#include <QByteArray>

namespace addressdb {

class Connection;
class Transaction;
struct ConnectionParams;

// One build of the address database as an attachment finds it: whether it is read-only, and what
// tells it from any other build (the connection it is read through and the build's own marks: its
// creation time, its file's name on the server, its size). The rows of a read-only build stay what
// they were for as long as these marks do (the engine never writes such a file, and a database
// rebuilt at the same place has a new creation time), so the marks label rows kept for later, and
// the attachments of one load in parts each ask them to be sure they read the same build: on a
// server an alias moved to a new file meanwhile gives a later attachment another one.
struct DatabaseBuild {
    bool readOnly = false;
    QByteArray key;

    bool cacheable() const { return readOnly && !key.isEmpty(); }

    // One small query on `connection`, in a transaction of its own. Throws DatabaseError.
    static DatabaseBuild of(Connection& connection);
    // The same in `transaction` (started if it is not), left open for what follows: with a server,
    // one exchange.
    static DatabaseBuild of(Connection& connection, Transaction& transaction);
    static const char* statement();
};

// The connection the rows are read through, as a build's key and the cache folder's name take it:
// the character set decides the rows' text, the user what may be read at all.
QByteArray connectionKey(const ConnectionParams& params);

} // namespace addressdb
