#pragma once

#include "RowStore.h"

#include <QByteArray>

#include <atomic>
#include <functional>

namespace addressdb {

class Connection;
class Transaction;

// What a fetch tells and heeds while it runs, from whichever thread runs it.
struct FetchControl {
    // Called every few thousand rows with the rows fetched so far.
    std::function<void(int rows)> progress;
    // Set (from any thread) to stop the fetch at its next few thousand rows.
    const std::atomic<bool>* cancelled = nullptr;
};

// Runs `statement` in `transaction` (started here, ended when the rows are in) and fetches every
// row into a store that fills `spare`'s buffers. Text columns arrive as they are stored; other
// columns as text, except blobs and arrays, which stay NULL. Throws DatabaseError.
RowStore fetchRows(Connection& connection, Transaction& transaction, const QByteArray& statement,
                   RowStore spare, const FetchControl& control = {});

} // namespace addressdb
