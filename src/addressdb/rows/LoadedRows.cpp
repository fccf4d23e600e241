/*
 * Adds up the memory of a load's rows and street index.
 */
#include "addressdb/rows/LoadedRows.h"

#include "addressdb/rows/StreetIndex.h"

namespace addressdb {

std::size_t LoadedRows::memoryBytes() const
{
    // An index not yet made counts as 0; `uf`, `build` and `keepIndex` are not counted.
    return rows.memoryBytes() + (streetIndex ? streetIndex->memoryBytes() : 0);
}

} // namespace addressdb
