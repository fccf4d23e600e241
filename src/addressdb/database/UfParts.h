#pragma once

#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace addressdb {

class Connection;
class Transaction;

// A UF's load in parts, each its own statement on its own attachment, keeps a far link busy: the
// client library waits for each batch of rows, so one statement spends most of a far load waiting.
// A read-only database built with the table CEPTARN_PARTS holds each large UF's plan: CEP ranges
// of about even rows, and the UF's rows, in the order its own statement returns them, as runs of
// rows from one range. Each range's statement returns its rows in that same order (the engine
// reads a UF's rows in the order they are stored, whichever index finds them), so the parts
// joined run by run are exactly the rows of the UF's own statement.
struct UfParts {
    std::vector<QByteArray> statements; // one per part, in CEP order; none: the UF loaded whole
    struct Run {
        int part;
        int rows;
    };
    std::vector<Run> runs;
    int rows = -1; // the UF's rows as the plan counts them; -1: it has no plan for the UF
};

// The plan of `uf` in at most `parts` parts (neighbouring ranges taken together), or whole (no
// statements): one small query on `connection`, in `transaction`. No plan at all when the database
// is not read-only, or has no such table (a build made before it, or one that may not be read).
// Throws DatabaseError only for a lost link or a cancel.
UfParts ufParts(Connection& connection, Transaction& transaction, const QString& uf, int parts);

// The rows of `parts` joined run by run, as one store in `spare`'s buffers; each part's memory is
// let go once copied. Nullopt (and `spare` left as it was) when the parts' rows are not the runs'.
std::optional<RowStore> joinParts(std::vector<RowStore>& parts, const std::vector<UfParts::Run>& runs,
                                  RowStore& spare);

} // namespace addressdb
