#pragma once

#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace addressdb {

class StreetIndex;

// The rows of one load of a UF and, once it is made, the forgiving search's index of their streets:
// one value that says whose rows it holds and of which build, moved whole from the loader to the
// rows shown and back to the loader's cache (one owner at a time), so that rows shown again come
// with the index made for them.
struct LoadedRows {
    LoadedRows() = default;
    // Rows without an index (yet).
    LoadedRows(RowStore loaded) : rows(std::move(loaded)) {} // NOLINT(google-explicit-constructor)

    RowStore rows;
    QString uf;                                     // whose rows they are; empty: no UF's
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
