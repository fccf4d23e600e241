#pragma once

#include "addressdb/rows/LoadedRows.h"
#include "addressdb/rows/RowStore.h"

#include <optional>

namespace addressdb {

struct DatabaseBuild;

// Where the rows of a load came from.
enum class RowsSource { Database, Memory, Disk };

// What a load does besides fetching its rows, run on the load's thread around the fetch: whoever
// runs the load knows only when each step comes, not what it does (the kept rows' check and file,
// UfCache::loadSteps, are one such set).
class LoadSteps {
public:
    virtual ~LoadSteps() = default;
    // Before each attach; `spare` holds the buffers the fetch will fill (work meanwhile may hold them).
    virtual void beforeAttach(RowStore& spare) = 0;
    // Once attached, before the statement, with the build the attachment reads (see DatabaseBuild):
    // rows that make the fetch needless (with no columns when source() is Memory: the rows kept by
    // whoever started the load, which never leave it), or nullopt (the buffers of rows found useless
    // lent to `spare`). Asked again when the load starts again on another build.
    virtual std::optional<LoadedRows> instead(const DatabaseBuild& build, RowStore& spare) = 0;
    // The rows fetched from the database, before they are handed over: of the build last given to
    // `instead`, which every attachment they came through read.
    virtual void fetched(LoadedRows& rows) = 0;
    // The load has ended; `handed`: with its rows, which are no longer the load's.
    virtual void ended(bool handed) = 0;
    virtual RowsSource source() const = 0;
};

} // namespace addressdb
