#pragma once

#include "addressdb/rows/RowStore.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace addressdb {

class StreetIndex;

// The rows of one load and, once it is made, the forgiving search's index of their streets: they
// travel together, from the loader to the rows shown and back to the loader's cache, so that rows
// shown again come with the index made for them.
struct LoadedRows {
    LoadedRows() = default;
    // Rows without an index (yet).
    LoadedRows(RowStore loaded) : rows(std::move(loaded)) {} // NOLINT(google-explicit-constructor)

    RowStore rows;
    int streetColumn = -1;                          // the column the index is of
    std::shared_ptr<const StreetIndex> streetIndex; // none until made
    // The database build they came from when they may be kept for it (a read-only one); empty: not.
    QByteArray build;
    // Where the rows are kept on disk without their street index: keeps it there with them once it
    // is made. Called on the thread that made it, while the rows' buffers (`columns`, `rows` of
    // them) are still whole; nothing it does fails aloud.
    using IndexKeeper = std::function<void(const std::vector<RowStore::ColumnView>& columns, int rows,
                                           int streetColumn, const StreetIndex& index)>;
    IndexKeeper keepIndex;

    std::size_t memoryBytes() const;
};

} // namespace addressdb
