#pragma once

#include "addressdb/rows/KeptRowsFile.h"
#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace addressdb {

struct ConnectionParams;
class StreetIndex;

// The files of kept rows in the user's cache folder (their bytes: keptrows): where each UF's goes,
// reading one, writing one whole, and the folder's sweep. Every function may run on any thread,
// and failures are silent: the files are only ever a shortcut.
class CacheFiles {
public:
    // Where the files go: a folder of their own under the user's cache folder, named after the
    // connection so that two databases never share a file. Empty when no files are kept.
    struct Disk {
        QString folder;
        std::size_t bound = 0;
        bool enabled() const { return !folder.isEmpty() && bound > 0; }
    };
    // The folder under `root` for the database `params` reaches, as this user (see cacheOwnerTag);
    // none when `root` is empty or `bound` is 0.
    static Disk diskOf(const QString& root, std::size_t bound, const ConnectionParams& params);

    // The file `read` and `write` use.
    static QString fileName(const Disk& disk, const QString& uf);

    // The rows of `uf` saved for `build`, read into `spare`'s buffers; nullopt when there is no such
    // file or it does not hold up. An empty `build` takes the file's whatever it is, and tells it
    // through `saved` for the caller to compare. The street index saved with them (if any) comes
    // through `index`, checked with them. A file read is touched: its time is its last use.
    using SavedIndex = keptrows::SavedIndex;
    static std::optional<RowStore> read(const Disk& disk, const QString& uf, const QByteArray& build,
                                        RowStore& spare, QByteArray* saved = nullptr,
                                        SavedIndex* index = nullptr);

    // Saves them (replacing the file whole), then sweeps.
    static void write(const Disk& disk, const QString& uf, const QByteArray& build, const RowStore& rows);
    // The same in two steps: the file's bytes taken from the rows (a copy, which is all the rows
    // are needed for), then the file written from them, once the rows have gone where they are
    // wanted. An image with no bytes (rows past the bound) removes the UF's file.
    using Image = keptrows::Image;
    static Image image(const Disk& disk, const QString& uf, const QByteArray& build, const RowStore& rows);
    static void write(const Disk& disk, const QString& uf, const Image& image);
    // The rows with their street index, written straight from the rows' buffers (no copy: they
    // stay whole while this runs). Of two writes of a UF's file, the one whose content was taken
    // later stands, whichever ends last.
    static void write(const Disk& disk, const QString& uf, const QByteArray& build,
                      const std::vector<RowStore::ColumnView>& columns, int rows, int streetColumn,
                      const StreetIndex& index);

    // Removes the parts no running program writes (left by one that ended mid-write), then the least
    // recently used files (`keep` aside) while every file of the cache folder, those being written
    // included, takes more than the bound.
    static void sweep(const Disk& disk, const QString& keep = {});
};

} // namespace addressdb
