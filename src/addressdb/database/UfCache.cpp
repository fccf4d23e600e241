#include "addressdb/database/UfCache.h"

#include "addressdb/database/CacheFolder.h"
#include "addressdb/database/CachePart.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/StreetIndex.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <type_traits>
#include <system_error>
#include <utility>
#include <vector>

namespace addressdb {

namespace {

constexpr char kMagic[8] = {'C', 'T', 'U', 'F', 'R', 'O', 'W', 'S'};
constexpr uint32_t kByteOrder = 0x01020304;
constexpr uint64_t kMaxKey = 4096;
constexpr uint64_t kMaxColumns = 64;
constexpr uint64_t kMaxName = 256;
const QString kSuffix = QStringLiteral(".ufrows");
const QString kPartSuffix = QStringLiteral(".part");

uint64_t rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

uint64_t word(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A checksum over a block, some 8 bytes a cycle: four independent lanes of multiply-rotate rounds,
// then the rest word by word and byte by byte, mixed at the end. It finds damage, not malice.
uint64_t blockHash(const void* data, std::size_t n, uint64_t seed)
{
    constexpr uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full, P3 = 0x165667B19E3779F9ull;
    const auto* p = static_cast<const unsigned char*>(data);
    auto round = [](uint64_t lane, uint64_t w) { return rotl(lane + w * P2, 31) * P1; };
    uint64_t a = seed + P1 + P2, b = seed + P2, c = seed, d = seed - P1;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        a = round(a, word(p + i));
        b = round(b, word(p + i + 8));
        c = round(c, word(p + i + 16));
        d = round(d, word(p + i + 24));
    }
    uint64_t h = rotl(a, 1) + rotl(b, 7) + rotl(c, 12) + rotl(d, 18) + n;
    for (; i + 8 <= n; i += 8)
        h = rotl(h ^ round(0, word(p + i)), 27) * P1 + P3;
    for (; i < n; ++i)
        h = rotl(h ^ (p[i] * P3), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    return h ^ (h >> 32);
}

// The checksum of a file written and read in the same pieces.
class Checksum {
public:
    void add(const void* data, std::size_t n) { m_value = blockHash(data, n, m_value); }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0;
};

// The files are read and written on the loader's threads, which are not Qt's: through the
// standard library, since a QFile there is a QObject of a thread Qt did not start (on Windows,
// Qt's clean-up of such a thread crashed the program).
std::filesystem::path pathOf(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// The file's bytes gathered in memory, in the pieces its checksum is taken over (as the reader
// reads them), so that the checksum and the disk can wait until the rows are handed over.
class Writer {
public:
    explicit Writer(UfCache::FileImage& image) : m_image(image) {}
    void bytes(const void* data, std::size_t n)
    {
        if (n > 0) std::memcpy(m_image.bytes.extend(n), data, n);
        m_image.bytes.commit(n);
        m_image.pieces.push_back(n);
    }
    void number(uint64_t v) { bytes(&v, sizeof v); }
    void text(const QByteArray& t)
    {
        number(static_cast<uint64_t>(t.size()));
        bytes(t.constData(), static_cast<std::size_t>(t.size()));
    }

private:
    UfCache::FileImage& m_image;
};

// The same pieces written straight to the file, the checksum taken on the way.
class StreamWriter {
public:
    explicit StreamWriter(std::ofstream& out) : m_out(out) {}
    void bytes(const void* data, std::size_t n)
    {
        if (n > 0) m_out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        m_sum.add(data, n);
    }
    void number(uint64_t v) { bytes(&v, sizeof v); }
    void text(const QByteArray& t)
    {
        number(static_cast<uint64_t>(t.size()));
        bytes(t.constData(), static_cast<std::size_t>(t.size()));
    }
    uint64_t sum() const { return m_sum.value(); }

private:
    std::ofstream& m_out;
    Checksum m_sum;
};

// The file's parts, in order: the header (magic, format, byte order), the build, the UF, the row
// and column counts, each column's name and text length, then each column's text, ends and NULL
// flags; then the street index (its column + 1, 0 for none, and each of its parts as its element
// size, its count and its elements); and last the checksum of all that came before.
template <typename W>
void putRows(W& w, const QByteArray& build, const QString& uf, const std::vector<RowStore::ColumnView>& columns,
             std::size_t count)
{
    w.bytes(kMagic, sizeof kMagic);
    const uint32_t head[2] = {UfCache::kFormat, kByteOrder};
    w.bytes(head, sizeof head);
    w.text(build);
    w.text(uf.toUtf8());
    w.number(count);
    w.number(static_cast<uint64_t>(columns.size()));
    for (const RowStore::ColumnView& c : columns) {
        w.text(QByteArray::fromStdString(c.name));
        w.number(c.bytes.size());
    }
    for (const RowStore::ColumnView& c : columns) {
        w.bytes(c.bytes.data(), c.bytes.size());
        w.bytes(c.ends.data(), (count + 1) * sizeof(uint32_t));
        w.bytes(c.nulls.data(), count);
    }
}

template <typename W> void putIndex(W& w, int streetColumn, const StreetIndex* index)
{
    w.number(index ? static_cast<uint64_t>(streetColumn) + 1 : 0);
    if (!index) return;
    index->forEachPart([&](const auto& part) {
        using Part = std::decay_t<decltype(part)>;
        if constexpr (std::is_same_v<Part, int>) {
            w.number(static_cast<uint64_t>(static_cast<uint32_t>(part)));
        } else {
            w.number(sizeof(part[0]));
            w.number(part.size());
            w.bytes(part.data(), part.size() * sizeof(part[0]));
        }
    });
}

std::size_t indexBytes(const StreetIndex& index)
{
    std::size_t n = 8;
    index.forEachPart([&](const auto& part) {
        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, int>)
            n += 8;
        else
            n += 16 + part.size() * sizeof(part[0]);
    });
    return n;
}

// Which content of each UF's file is the latest: a write whose content was taken before that of a
// write already renamed into place is dropped, so that rows written without their index never
// replace the same rows written with it.
std::atomic<uint64_t> s_contentTaken{0};
std::mutex s_renaming;
std::map<std::filesystem::path, uint64_t> s_renamed; // under s_renaming

bool renameIfLatest(const std::filesystem::path& temp, const std::filesystem::path& path, uint64_t taken)
{
    std::lock_guard lock(s_renaming);
    uint64_t& latest = s_renamed[path];
    std::error_code ec;
    if (latest > taken) return false;
    std::filesystem::rename(temp, path, ec);
    if (ec) return false;
    latest = taken;
    return true;
}

uint64_t checksumOf(const UfCache::FileImage& image)
{
    Checksum sum;
    std::size_t at = 0;
    for (const std::size_t n : image.pieces) {
        sum.add(image.bytes.data() + at, n);
        at += n;
    }
    return sum.value();
}

class Reader {
public:
    explicit Reader(std::ifstream& in) : m_in(in) {}
    bool bytes(void* data, std::size_t n)
    {
        if (n > 0 && !m_in.read(static_cast<char*>(data), static_cast<std::streamsize>(n))) return false;
        m_sum.add(data, n);
        return true;
    }
    bool number(uint64_t& v) { return bytes(&v, sizeof v); }
    bool text(QByteArray& t, uint64_t limit)
    {
        uint64_t n = 0;
        if (!number(n) || n > limit) return false;
        t.resize(static_cast<qsizetype>(n));
        return bytes(t.data(), n);
    }
    bool checksumHolds()
    {
        const uint64_t expected = m_sum.value();
        uint64_t stored = 0;
        return m_in.read(reinterpret_cast<char*>(&stored), sizeof stored) && stored == expected &&
               m_in.peek() == std::ifstream::traits_type::eof();
    }
    uint64_t position() { return static_cast<uint64_t>(m_in.tellg()); }

    // The pieces that follow in the file, each into its place, read side by side on a few threads
    // (each reading a stretch of the file on a stream of its own): most of a read is the memory's
    // pages coming in, which the threads share out. The checksum is then taken over them in order.
    struct Piece {
        void* into;
        std::size_t bytes;
    };
    bool sideBySide(const std::filesystem::path& path, const std::vector<Piece>& pieces)
    {
        const uint64_t from = position();
        std::size_t total = 0;
        for (const Piece& p : pieces)
            total += p.bytes;
        constexpr std::size_t kPerThread = std::size_t(4) << 20;
        const int parts = static_cast<int>(std::clamp<std::size_t>(total / kPerThread, 1, 4));
        if (parts == 1) {
            for (const Piece& p : pieces)
                if (!bytes(p.into, p.bytes)) return false;
            return true;
        }
        std::atomic<bool> failed{false};
        try {
            runInParts(total, parts, [&](int, std::size_t first, std::size_t end) {
                std::ifstream in(path, std::ios::binary);
                in.seekg(static_cast<std::streamoff>(from + first));
                std::size_t at = 0;
                for (const Piece& p : pieces) {
                    const std::size_t start = std::max(first, at), stop = std::min(end, at + p.bytes);
                    if (start < stop &&
                        !in.read(static_cast<char*>(p.into) + (start - at), static_cast<std::streamsize>(stop - start)))
                        failed = true;
                    at += p.bytes;
                }
            });
        } catch (const std::exception&) {
            return false;
        }
        if (failed) return false;
        m_in.seekg(static_cast<std::streamoff>(from + total));
        for (const Piece& p : pieces)
            m_sum.add(p.into, p.bytes);
        return static_cast<bool>(m_in);
    }

private:
    std::ifstream& m_in;
    Checksum m_sum;
};

std::size_t fileBytes(const RowStore& rows)
{
    std::size_t n = sizeof kMagic + 8 + kMaxKey + 64;
    for (int c = 0; c < rows.columnCount(); ++c)
        n += 16 + rows.columnName(c).size() + rows.columnBytes(c).size() +
             (static_cast<std::size_t>(rows.rowCount()) + 1) * 4 + static_cast<std::size_t>(rows.rowCount());
    return n + 40;
}

bool endsHold(const uint32_t* ends, std::size_t rows, std::size_t bytes)
{
    if (ends[0] != 0 || ends[rows] != bytes) return false;
    uint32_t bad = 0;
    for (std::size_t r = 0; r < rows; ++r)
        bad |= static_cast<uint32_t>(ends[r + 1] < ends[r]);
    return bad == 0;
}

bool nullsHold(const uint8_t* nulls, std::size_t rows)
{
    uint8_t bits = 0;
    for (std::size_t r = 0; r < rows; ++r)
        bits |= nulls[r];
    return bits <= 1;
}

} // namespace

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
    KeptRowsSteps(QString uf, UfCache::Disk disk, QByteArray keptBuild, bool sweep)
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
            m_fileRead = std::async(std::launch::async,
                                    [disk = m_disk, uf = m_uf, spare = std::move(spare)]() mutable {
                                        FileRead read;
                                        read.rows = UfCache::read(disk, uf, {}, spare, &read.build, &read.index);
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
                UfCache::SavedIndex index;
                if (std::optional<RowStore> saved = UfCache::read(m_disk, m_uf, build.key, spare, nullptr, &index)) {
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
            m_image = UfCache::image(m_disk, m_uf, m_build, rows.rows);
            rows.keepIndex = indexKeeper();
        }
    }

    void ended(bool handed) override
    {
        if (handed && m_image) UfCache::write(m_disk, m_uf, *m_image);
        if (m_sweep) UfCache::sweep(m_disk);
    }

    RowsSource source() const override { return m_source; }

private:
    struct FileRead {
        std::optional<RowStore> rows;
        QByteArray build;
        RowStore spare;
        UfCache::SavedIndex index;
    };

    // The rows of the UF's file, with the street index kept with them; without one, where it goes
    // once made.
    LoadedRows fromFile(RowStore rows, UfCache::SavedIndex index) const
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
                                                           int rows, int streetColumn, const StreetIndex& index) {
            UfCache::write(disk, uf, build, columns, rows, streetColumn, index);
        };
    }

    const QString m_uf;
    const UfCache::Disk m_disk;
    QByteArray m_keptBuild; // of the rows kept in memory; empty: none
    const bool m_sweep;               // the cache folder's leftovers cleared after the load
    std::future<FileRead> m_fileRead;
    QByteArray m_build; // the read-only build the database is, empty: another kind
    RowsSource m_source = RowsSource::Database;
    std::optional<UfCache::FileImage> m_image;
};

} // namespace

std::unique_ptr<LoadSteps> UfCache::loadSteps(const QString& uf, const ConnectionParams& params)
{
    Disk files = disk(params);
    // Looked at once, with the first load: a folder that cannot hold this user's files (another
    // user's, open to others' writes, not to be made) keeps none, and says why once.
    if (files.enabled() && !m_folderChecked) {
        m_folderChecked = true;
        const QString problem = cacheFolderProblem(pathOf(files.folder));
        if (!problem.isEmpty()) {
            m_refusal = QCoreApplication::translate(
                            "UfCache", "The addresses loaded are not kept for the next start: %1.")
                            .arg(problem);
            m_folderRefused = true;
        }
    }
    if (m_folderRefused) files = Disk();
    if (m_memoryBytes == 0 && !files.enabled()) return nullptr;
    const bool sweep = files.enabled() && !std::exchange(m_swept, true);
    return std::make_unique<KeptRowsSteps>(uf, files, keptBuild(uf), sweep);
}

UfCache::Disk UfCache::disk(const ConnectionParams& params) const
{
    if (m_folder.isEmpty() || m_diskBytes == 0) return {};
    // Named after the connection, so that another database's files are not even opened, and after
    // the user, so that two users of one home folder keep theirs apart.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(connectionKey(params) + '\n' + cacheOwnerTag().toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16));
    return {m_folder + QLatin1Char('/') + name, m_diskBytes};
}

QString UfCache::fileName(const Disk& disk, const QString& uf)
{
    return disk.folder + QLatin1Char('/') + uf + kSuffix;
}

UfCache::FileImage UfCache::image(const Disk& disk, const QString& uf, const QByteArray& build,
                                  const RowStore& rows)
{
    FileImage image;
    image.taken = ++s_contentTaken;
    if (!disk.enabled() || build.size() > qsizetype(kMaxKey) || fileBytes(rows) > disk.bound) return image;
    image.bytes.reserve(fileBytes(rows));
    Writer w(image);
    putRows(w, build, uf, rows.columnViews(), static_cast<std::size_t>(rows.rowCount()));
    putIndex(w, -1, nullptr);
    return image;
}

void UfCache::write(const Disk& disk, const QString& uf, const QByteArray& build, const RowStore& rows)
{
    write(disk, uf, image(disk, uf, build, rows));
}

void UfCache::write(const Disk& disk, const QString& uf, const FileImage& image)
{
    if (!disk.enabled()) return;
    const QString path = fileName(disk, uf);
    namespace fs = std::filesystem;
    std::error_code ec;
    if (image.bytes.empty()) {
        fs::remove(pathOf(path), ec); // too large for the bound: another build's, of no use any more
        return;
    }
    fs::create_directories(pathOf(disk.folder), ec);
    if (ec) return;
    fs::permissions(pathOf(disk.folder), fs::perms::owner_all, fs::perm_options::replace, ec);
    // Written under a name of its own and renamed over the old file, so that a reader (another copy
    // of the program) sees one whole file or the other. Not synced to disk: that would cost the load
    // its time, and a file cut short by a crash fails its checks. Held locked while written, so that
    // a sweep tells it from one a program that ended left behind.
    const QString temp =
        path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + kPartSuffix;
    const PartLock lock(pathOf(temp));
    if (!lock.held()) return;
    std::ofstream out(pathOf(temp), std::ios::binary | std::ios::trunc);
    if (!out) {
        fs::remove(pathOf(temp), ec);
        return;
    }
    const uint64_t sum = checksumOf(image);
    out.write(image.bytes.data(), static_cast<std::streamsize>(image.bytes.size()));
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    out.close();
    if (out.fail() || !renameIfLatest(pathOf(temp), pathOf(path), image.taken)) {
        fs::remove(pathOf(temp), ec);
        return;
    }
    sweep(disk, path);
}

void UfCache::write(const Disk& disk, const QString& uf, const QByteArray& build,
                    const std::vector<RowStore::ColumnView>& columns, int rows, int streetColumn,
                    const StreetIndex& index)
{
    const uint64_t taken = ++s_contentTaken;
    if (!disk.enabled() || build.size() > qsizetype(kMaxKey) || rows < 0) return;
    std::size_t bytes = sizeof kMagic + 8 + kMaxKey + 64 + indexBytes(index);
    for (const RowStore::ColumnView& c : columns)
        bytes += 16 + c.name.size() + c.bytes.size() + (static_cast<std::size_t>(rows) + 1) * 4 +
                 static_cast<std::size_t>(rows);
    if (bytes > disk.bound) return; // the rows alone are written, or were
    const QString path = fileName(disk, uf);
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(pathOf(disk.folder), ec);
    if (ec) return;
    fs::permissions(pathOf(disk.folder), fs::perms::owner_all, fs::perm_options::replace, ec);
    const QString temp =
        path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + kPartSuffix;
    const PartLock lock(pathOf(temp));
    if (!lock.held()) return;
    std::ofstream out(pathOf(temp), std::ios::binary | std::ios::trunc);
    if (!out) {
        fs::remove(pathOf(temp), ec);
        return;
    }
    StreamWriter w(out);
    putRows(w, build, uf, columns, static_cast<std::size_t>(rows));
    putIndex(w, streetColumn, &index);
    const uint64_t sum = w.sum();
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    out.close();
    if (out.fail() || !renameIfLatest(pathOf(temp), pathOf(path), taken)) {
        fs::remove(pathOf(temp), ec);
        return;
    }
    sweep(disk, path);
}

void UfCache::sweep(const Disk& disk, const QString& keep)
{
    if (!disk.enabled()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The bound holds for the whole cache folder, every database's files together, the files being
    // written counted too; the oldest used go first (a file read is touched, so its time is its last
    // use). A part no program holds any more is what a program that ended while writing left.
    struct Kept {
        fs::path path;
        std::uintmax_t bytes;
        fs::file_time_type used;
    };
    std::vector<Kept> all;
    std::size_t total = 0;
    const fs::path thisFile = keep.isEmpty() ? fs::path() : fs::absolute(pathOf(keep), ec);
    for (const fs::directory_entry& dir :
         fs::directory_iterator(fs::absolute(pathOf(disk.folder), ec).parent_path(), ec)) {
        if (!dir.is_directory(ec)) continue;
        for (const fs::directory_entry& f : fs::directory_iterator(dir.path(), ec)) {
            if (!f.is_regular_file(ec)) continue;
            const fs::path extension = f.path().extension();
            if (extension == pathOf(kPartSuffix)) {
                if (removeIfAbandoned(f.path())) continue;
                total += static_cast<std::size_t>(f.file_size(ec));
            } else if (extension == pathOf(kSuffix)) {
                all.push_back({f.path(), f.file_size(ec), f.last_write_time(ec)});
                total += static_cast<std::size_t>(all.back().bytes);
            }
        }
    }
    if (total <= disk.bound) return;
    std::sort(all.begin(), all.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& f : all) {
        if (total <= disk.bound) break;
        if (f.path == thisFile) continue;
        if (fs::remove(f.path, ec)) total -= static_cast<std::size_t>(f.bytes);
    }
}

std::optional<RowStore> UfCache::read(const Disk& disk, const QString& uf, const QByteArray& build,
                                      RowStore& spare, QByteArray* saved, SavedIndex* savedIndex)
{
    if (!disk.enabled()) return std::nullopt;
    const std::filesystem::path path = pathOf(fileName(disk, uf));
    std::error_code ec;
    const auto size = static_cast<uint64_t>(std::filesystem::file_size(path, ec));
    if (ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Reader r(in);
    char magic[sizeof kMagic];
    uint32_t head[2];
    if (!r.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 ||
        !r.bytes(head, sizeof head) || head[0] != kFormat || head[1] != kByteOrder)
        return std::nullopt;
    QByteArray storedBuild, storedUf;
    uint64_t count = 0, columns = 0;
    if (!r.text(storedBuild, kMaxKey) || (!build.isEmpty() && storedBuild != build) || !r.text(storedUf, 8) ||
        storedUf != uf.toUtf8() || !r.number(count) || count > uint64_t(std::numeric_limits<int>::max()) ||
        !r.number(columns) || columns > kMaxColumns)
        return std::nullopt;
    std::vector<std::string> names;
    std::vector<uint64_t> lengths;
    // What the rest must measure, so that no length read from the file is trusted with memory.
    uint64_t rest = 16; // the index's column and the checksum
    for (uint64_t c = 0; c < columns; ++c) {
        QByteArray name;
        uint64_t bytes = 0;
        if (!r.text(name, kMaxName) || !r.number(bytes) || bytes > size) return std::nullopt;
        names.push_back(name.toStdString());
        lengths.push_back(bytes);
        rest += bytes + (count + 1) * 4 + count;
    }
    if (r.position() + rest > size) return std::nullopt;

    RowStore store(std::move(names), std::move(spare));
    auto giveBack = [&] {
        spare = std::move(store);
        return std::nullopt;
    };
    std::vector<RowStore::ColumnFill> fills;
    std::vector<Reader::Piece> pieces;
    for (int c = 0; c < static_cast<int>(columns); ++c) {
        fills.push_back(store.fillColumn(c, lengths[c], count));
        pieces.push_back({fills.back().bytes, lengths[c]});
        pieces.push_back({fills.back().ends, (count + 1) * sizeof(uint32_t)});
        pieces.push_back({fills.back().nulls, count});
    }
    if (!r.sideBySide(path, pieces)) return giveBack();
    for (int c = 0; c < static_cast<int>(columns); ++c)
        if (!endsHold(fills[c].ends, count, lengths[c]) || !nullsHold(fills[c].nulls, count)) return giveBack();
    // The street index, when it was kept: no count read is trusted with memory before it is
    // measured against what the file has left.
    uint64_t indexColumn = 0;
    if (!r.number(indexColumn) || indexColumn > columns) return giveBack();
    std::shared_ptr<StreetIndex> index;
    if (indexColumn > 0) {
        index = std::make_shared<StreetIndex>();
        bool holds = true;
        index->forEachPart([&](auto& part) {
            using Part = std::decay_t<decltype(part)>;
            if (!holds) return;
            uint64_t value = 0;
            if constexpr (std::is_same_v<Part, int>) {
                holds = r.number(value) && value <= uint64_t(std::numeric_limits<int>::max());
                part = static_cast<int>(value);
            } else {
                uint64_t elementSize = 0, elements = 0;
                holds = r.number(elementSize) && elementSize == sizeof(part[0]) && r.number(elements) &&
                        elements <= (size - std::min(size, r.position())) / elementSize;
                if (!holds) return;
                part.resize(static_cast<std::size_t>(elements));
                holds = r.bytes(part.data(), static_cast<std::size_t>(elements * elementSize));
            }
        });
        if (!holds) return giveBack();
    }
    if (!r.checksumHolds()) return giveBack();
    if (index && !index->holdsTogether(static_cast<int>(count))) return giveBack();
    if (savedIndex) {
        savedIndex->streetColumn = index ? static_cast<int>(indexColumn) - 1 : -1;
        savedIndex->index = std::move(index);
    }
    if (saved) *saved = storedBuild;
    store.setRowCount(static_cast<int>(count));
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec); // its last use
    return store;
}

} // namespace addressdb
