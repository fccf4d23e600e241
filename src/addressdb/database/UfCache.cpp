#include "addressdb/database/UfCache.h"

#include "addressdb/database/CacheFolder.h"
#include "addressdb/database/DatabaseBuild.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

namespace addressdb {

UfCache::UfCache(std::size_t memoryBytes, std::size_t diskBytes, QString folder)
    : m_memoryBytes(memoryBytes), m_diskBytes(diskBytes), m_folder(std::move(folder))
{
}

std::optional<LoadedRows> UfCache::take(const QString& uf)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->kept.uf != uf) continue;
        LoadedRows kept = std::move(it->kept);
        m_used -= it->bytes;
        m_entries.erase(it);
        return kept;
    }
    return std::nullopt;
}

bool UfCache::holds(const QString& uf) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&uf](const Entry& e) { return e.kept.uf == uf; });
}

QByteArray UfCache::keptBuild(const QString& uf) const
{
    for (const Entry& e : m_entries)
        if (e.kept.uf == uf) return e.kept.build;
    return {};
}

std::vector<RowStore> UfCache::keep(LoadedRows kept)
{
    std::vector<RowStore> dropped;
    if (std::optional<LoadedRows> old = take(kept.uf)) dropped.push_back(std::move(old->rows));
    const std::size_t bytes = kept.memoryBytes();
    if (bytes > m_memoryBytes) {
        dropped.push_back(std::move(kept.rows));
        return dropped;
    }
    while (m_used + bytes > m_memoryBytes && !m_entries.empty()) {
        m_used -= m_entries.back().bytes;
        dropped.push_back(std::move(m_entries.back().kept.rows));
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{std::move(kept), bytes});
    m_used += bytes;
    return dropped;
}

namespace {

// The cache's steps in one load of a UF; every member is the load thread's once the load starts.
class KeptRowsSteps final : public LoadSteps {
public:
    KeptRowsSteps(QString uf, CacheFiles::Disk disk, QByteArray keptBuild, bool sweep)
        : m_uf(std::move(uf)), m_disk(std::move(disk)), m_keptBuild(std::move(keptBuild)), m_sweep(sweep)
    {
    }

    // With nothing of the UF in memory, its file (if any) is read while the database is attached
    // to, on a thread of its own that holds the spare buffers meanwhile; which build it is for is
    // compared once the database has told its own (see instead).
    void beforeAttach(RowStore& spare) override
    {
        // Read already for an attach that failed: the retry's attach has it.
        if (!m_keptBuild.isEmpty() || !m_disk.enabled() || m_fileRead.valid()) return;
        try {
            m_fileRead = std::async(
                std::launch::async, [disk = m_disk, uf = m_uf, spare = std::move(spare)]() mutable {
                    FileRead read;
                    read.rows = CacheFiles::read(disk, uf, {}, spare, &read.build, &read.index);
                    read.spare = std::move(spare);
                    return read;
                });
        } catch (const std::system_error&) {
            // No thread to spare: the file is read after the check instead.
        }
    }

    // The rows kept of the UF when the database is the read-only build they came from: one small
    // query instead of the load. Those kept in memory stay where they are, with whoever started the
    // load: it is given rows with no columns, of the build, and told they are Memory's.
    std::optional<LoadedRows> instead(const DatabaseBuild& build, RowStore& spare) override
    {
        m_build.clear();
        m_source = RowsSource::Database;
        std::optional<FileRead> read;
        if (m_fileRead.valid()) {
            read = m_fileRead.get();
            spare = std::move(read->spare);
        }
        if (build.cacheable()) {
            m_build = build.key;
            std::optional<LoadedRows> rows;
            if (!m_keptBuild.isEmpty() && m_keptBuild == build.key) {
                m_source = RowsSource::Memory;
                rows.emplace();
            } else if (read && read->rows && read->build == build.key) {
                m_source = RowsSource::Disk;
                rows = fromFile(std::move(*read->rows), std::move(read->index));
            } else if (!read) {
                CacheFiles::SavedIndex index;
                if (std::optional<RowStore> saved =
                        CacheFiles::read(m_disk, m_uf, build.key, spare, nullptr, &index)) {
                    m_source = RowsSource::Disk;
                    rows = fromFile(std::move(*saved), std::move(index));
                }
            }
            if (rows) {
                rows->build = m_build;
                return rows;
            }
        }
        if (read && read->rows && read->rows->memoryBytes() > spare.memoryBytes())
            spare = std::move(*read->rows);
        m_keptBuild.clear(); // of another build
        return std::nullopt;
    }

    // The file is written once the rows are handed over, from a copy of their bytes; again with
    // their street index once it is made.
    void fetched(LoadedRows& rows) override
    {
        rows.build = m_build;
        if (!m_build.isEmpty() && m_disk.enabled()) {
            m_image = CacheFiles::image(m_disk, m_uf, m_build, rows.rows);
            rows.keepIndex = indexKeeper();
        }
    }

    void ended(bool handed) override
    {
        if (handed && m_image) CacheFiles::write(m_disk, m_uf, *m_image);
        if (m_sweep) CacheFiles::sweep(m_disk);
    }

    RowsSource source() const override { return m_source; }

private:
    struct FileRead {
        std::optional<RowStore> rows;
        QByteArray build;
        RowStore spare;
        CacheFiles::SavedIndex index;
    };

    // The rows of the UF's file, with the street index kept with them; without one, where it goes
    // once made.
    LoadedRows fromFile(RowStore rows, CacheFiles::SavedIndex index) const
    {
        LoadedRows loaded(std::move(rows));
        if (index.index) {
            loaded.streetColumn = index.streetColumn;
            loaded.streetIndex = std::move(index.index);
        } else {
            loaded.keepIndex = indexKeeper();
        }
        return loaded;
    }
    LoadedRows::IndexKeeper indexKeeper() const
    {
        return [disk = m_disk, uf = m_uf, build = m_build](const std::vector<RowStore::ColumnView>& columns,
                                                           int rows, int streetColumn,
                                                           const StreetIndex& index) {
            CacheFiles::write(disk, uf, build, columns, rows, streetColumn, index);
        };
    }

    const QString m_uf;
    const CacheFiles::Disk m_disk;
    QByteArray m_keptBuild; // of the rows kept in memory; empty: none
    const bool m_sweep;               // the cache folder's leftovers cleared after the load
    std::future<FileRead> m_fileRead;
    QByteArray m_build; // the read-only build the database is, empty: another kind
    RowsSource m_source = RowsSource::Database;
    std::optional<CacheFiles::Image> m_image;
};

} // namespace

std::unique_ptr<LoadSteps> UfCache::loadSteps(const QString& uf, const ConnectionParams& params)
{
    CacheFiles::Disk files = disk(params);
    // Looked at once, with the first load: a folder that cannot hold this user's files (another
    // user's, open to others' writes, not to be made) keeps none, and says why once.
    if (files.enabled() && !m_folderChecked) {
        m_folderChecked = true;
        const QString problem = cacheFolderProblem(std::filesystem::path(files.folder.toStdU16String()));
        if (!problem.isEmpty()) {
            m_refusal = QCoreApplication::translate(
                            "UfCache", "The addresses loaded are not kept for the next start: %1.")
                            .arg(problem);
            m_folderRefused = true;
        }
    }
    if (m_folderRefused) files = CacheFiles::Disk();
    if (m_memoryBytes == 0 && !files.enabled()) return nullptr;
    const bool sweep = files.enabled() && !std::exchange(m_swept, true);
    return std::make_unique<KeptRowsSteps>(uf, files, keptBuild(uf), sweep);
}

CacheFiles::Disk UfCache::disk(const ConnectionParams& params) const
{
    return CacheFiles::diskOf(m_folder, m_diskBytes, params);
}

} // namespace addressdb
