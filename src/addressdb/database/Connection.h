#pragma once

#include "addressdb/database/Settings.h"

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace addressdb {

class ClientLibrary;

// The connection to the address database. Closing it (or destroying it) detaches.
class Connection {
public:
    explicit Connection(ConnectionParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The client library the connection uses, loaded (with the engine's settings) on first use.
    static ClientLibrary& clientFor(const ConnectionParams& params); // throws DatabaseError

    // Loads the client library and attaches; throws DatabaseError.
    void open();
    void close() noexcept;
    bool isConnected() const { return m_attachment != nullptr; }

    const ConnectionParams& params() const { return m_params; }
    ClientLibrary& client() const; // only while connected
    Firebird::IAttachment* attachment() const { return m_attachment; }

private:
    ConnectionParams m_params;
    ClientLibrary* m_client = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
};

// The read transaction the queries run in. The data layer starts it when a query opens and ends it
// once the rows are fetched, so no transaction is held open between searches.
class Transaction {
public:
    explicit Transaction(Connection& connection) : m_connection(connection) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* start(); // throws DatabaseError
    void commit();                   // throws DatabaseError
    void rollback() noexcept;
    bool isActive() const { return m_transaction != nullptr; }
    Connection& connection() const { return m_connection; }

private:
    Connection& m_connection;
    Firebird::ITransaction* m_transaction = nullptr;
};

} // namespace addressdb
