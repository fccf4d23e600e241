#pragma once

#include "addressdb/rows/RowStore.h"

#include <QByteArray>

#include <atomic>

namespace addressdb {

class Connection;
class Transaction;

// What a fetch tells and heeds while it runs, from whichever thread runs it.
struct FetchControl {
    // The rows fetched so far, written after each row (a relaxed store): whoever watches the load
    // reads from it how far it has come and when it last got data, at no cost to the fetch.
    std::atomic<int>* fetched = nullptr;
    // Set (from any thread) to stop the fetch at its next few thousand rows.
    const std::atomic<bool>* cancelled = nullptr;
};

// Runs `statement` in `transaction` (started here, ended when the rows are in) and fetches every
// row into a store that fills `spare`'s buffers. Text columns arrive as they are stored, text blobs
// as text; a CEP stored as a whole number as its eight digits, zero-padded; other columns as text,
// except binary blobs and arrays, which stay NULL. Every value is checked against its column before
// it is stored (see RowMessage). Throws DatabaseError.
RowStore fetchRows(Connection& connection, Transaction& transaction, const QByteArray& statement,
                   RowStore spare, const FetchControl& control = {});

} // namespace addressdb
