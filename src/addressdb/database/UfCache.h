#pragma once

#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/database/LoadSteps.h"
#include "addressdb/rows/LoadedRows.h"
#include "addressdb/rows/PodBuffer.h"
#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace addressdb {

struct ConnectionParams;

// The rows of the UFs loaded since the program started, kept for the next time a UF is chosen:
// in memory (up to a bound, the least recently used dropped first) and in files in the user's
// cache folder (up to a bound of their own, the least recently used removed first), each with the
// build they came from. Rows are given out only for the same build.
//
// The memory part belongs to one thread (the loader's); the files are read and written by the
// static functions from any thread. A file that is damaged, cut short, of another format or of
// another build is ignored (and replaced by the next load of its UF), never trusted: its sizes,
// offsets and checksum are checked before any row is given out.
class UfCache {
public:
    UfCache(std::size_t memoryBytes, std::size_t diskBytes, QString folder);

    std::size_t memoryBound() const { return m_memoryBytes; }
    std::size_t memoryUsed() const { return m_used; }

    // The rows of `uf` kept in memory (with their street index if it was made, and their build),
    // handed over (they leave the cache); nullopt when none are kept.
    std::optional<LoadedRows> take(const QString& uf);
    // Keeps rows no longer shown, for their UF and build; returns what did not fit (the rows
    // themselves when larger than the bound, or the least recently used rows dropped for them), for
    // their buffers' reuse.
    std::vector<RowStore> keep(LoadedRows kept);
    bool holds(const QString& uf) const;
    // The build of the rows of `uf` kept in memory; empty when none are kept.
    QByteArray keptBuild(const QString& uf) const;

    // Where the files go: a folder of their own under the user's cache folder, named after the
    // connection so that two databases never share a file. Empty when no files are kept.
    struct Disk {
        QString folder;
        std::size_t bound = 0;
        bool enabled() const { return !folder.isEmpty() && bound > 0; }
    };
    Disk disk(const ConnectionParams& params) const;

    // Why no files are kept, once (then empty): the cache folder cannot hold this user's files.
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

    // The cache's part in one load of `uf` (none when nothing is kept at all), run on the load's
    // thread: the UF's file read while the database is attached to, the database's build checked
    // before anything is fetched (against the build of the rows kept in memory, which stay here and
    // are taken by whoever ran the load when its source() is Memory, or the file's given when they
    // are of that build), the fetched rows' file written once they are handed over, and the cache
    // folder swept by the first load of this cache.
    std::unique_ptr<LoadSteps> loadSteps(const QString& uf, const ConnectionParams& params);

    // The rows of `uf` saved for `build`, read into
    // `spare`'s buffers; nullopt when there is no such file or it does not hold up. An empty `build`
    // takes the file's whatever it is, and tells it through `saved` for the caller to compare. The
    // street index saved with them (if any) comes through `index`, checked with them.
    struct SavedIndex {
        int streetColumn = -1;
        std::shared_ptr<const StreetIndex> index;
    };
    static std::optional<RowStore> read(const Disk& disk, const QString& uf, const QByteArray& build,
                                        RowStore& spare, QByteArray* saved = nullptr, SavedIndex* index = nullptr);
    // Saves them (replacing the file whole), then sweeps. Failures are silent: the cache is only
    // ever a shortcut.
    static void write(const Disk& disk, const QString& uf, const QByteArray& build, const RowStore& rows);
    // The same in two steps: the file's bytes taken from the rows (a copy, which is all the rows
    // are needed for), then the file written from them, once the rows have gone where they are
    // wanted. An image with no bytes (rows past the bound) removes the UF's file.
    struct FileImage {
        PodBuffer<char> bytes;           // all but the checksum (its pages come in large ones)
        std::vector<std::size_t> pieces; // the lengths the checksum is taken over, in order
        uint64_t taken = 0;              // when, among the files' contents (see write)
    };
    static FileImage image(const Disk& disk, const QString& uf, const QByteArray& build,
                           const RowStore& rows);
    static void write(const Disk& disk, const QString& uf, const FileImage& image);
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
    // The file `read` and `write` use.
    static QString fileName(const Disk& disk, const QString& uf);

    // 3: the rows' street index after them, when it was made.
    static constexpr uint32_t kFormat = 3;

private:
    struct Entry {
        LoadedRows kept;
        std::size_t bytes;
    };
    std::size_t m_memoryBytes;
    std::size_t m_diskBytes;
    QString m_folder;
    std::list<Entry> m_entries; // most recently kept first
    std::size_t m_used = 0;
    bool m_swept = false; // the folder swept by a load of this cache's
    bool m_folderChecked = false;
    bool m_folderRefused = false; // the folder cannot hold this user's files
    QString m_refusal;            // why, until told
};

} // namespace addressdb
