#pragma once

#include "addressdb/database/CacheFiles.h"
#include "addressdb/database/LoadSteps.h"
#include "addressdb/rows/LoadedRows.h"
#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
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
// This is the memory part, which belongs to one thread (the loader's), and the cache's steps in a
// load; the files are CacheFiles' (their bytes keptrows'), read and written from any thread. A
// file that is damaged, cut short, of another format or of another build is ignored (and replaced
// by the next load of its UF), never trusted: its sizes, offsets and checksum are checked before
// any row is given out.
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

    // Where this cache's files go for the database `params` reaches (see CacheFiles).
    CacheFiles::Disk disk(const ConnectionParams& params) const;

    // Why no files are kept, once (then empty): the cache folder cannot hold this user's files.
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

    // The cache's part in one load of `uf` (none when nothing is kept at all), run on the load's
    // thread: the UF's file read while the database is attached to, the database's build checked
    // before anything is fetched (against the build of the rows kept in memory, which stay here and
    // are taken by whoever ran the load when its source() is Memory, or the file's given when they
    // are of that build), the fetched rows' file written once they are handed over, and the cache
    // folder swept by the first load of this cache.
    std::unique_ptr<LoadSteps> loadSteps(const QString& uf, const ConnectionParams& params);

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
