#include "addressdb/database/CacheFiles.h"

#include "addressdb/database/CacheFolder.h"
#include "addressdb/database/CachePart.h"
#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/rows/ParallelScan.h"

#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

namespace addressdb {

namespace {

const QString kSuffix = QStringLiteral(".ufrows");
const QString kPartSuffix = QStringLiteral(".part");

// The files are read and written on the loader's threads, which are not Qt's: through the
// standard library, since a QFile there is a QObject of a thread Qt did not start (on Windows,
// Qt's clean-up of such a thread crashed the program).
std::filesystem::path pathOf(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// A file's bytes, the rows' columns read side by side on a few threads (each reading a stretch of
// the file on a stream of its own): most of a read is the memory's pages coming in, which the
// threads share out.
class FileSource final : public keptrows::Source {
public:
    FileSource(std::ifstream& in, std::filesystem::path path, uint64_t size)
        : m_in(in), m_path(std::move(path)), m_size(size)
    {
    }
    uint64_t size() const override { return m_size; }
    uint64_t position() const override { return m_at; }
    bool get(void* into, std::size_t n) override
    {
        if (!m_in.read(static_cast<char*>(into), static_cast<std::streamsize>(n))) return false;
        m_at += n;
        return true;
    }
    bool getPieces(const std::vector<Piece>& pieces) override
    {
        std::size_t total = 0;
        for (const Piece& p : pieces)
            total += p.bytes;
        constexpr std::size_t kPerThread = std::size_t(4) << 20;
        const int parts = static_cast<int>(std::clamp<std::size_t>(total / kPerThread, 1, 4));
        if (parts == 1) return Source::getPieces(pieces);
        const uint64_t from = m_at;
        std::atomic<bool> failed{false};
        try {
            runInParts(total, parts, [&](int, std::size_t first, std::size_t end) {
                std::ifstream in(m_path, std::ios::binary);
                in.seekg(static_cast<std::streamoff>(from + first));
                std::size_t at = 0;
                for (const Piece& p : pieces) {
                    const std::size_t start = std::max(first, at), stop = std::min(end, at + p.bytes);
                    if (start < stop && !in.read(static_cast<char*>(p.into) + (start - at),
                                                 static_cast<std::streamsize>(stop - start)))
                        failed = true;
                    at += p.bytes;
                }
            });
        } catch (const std::exception&) {
            return false;
        }
        if (failed) return false;
        m_in.seekg(static_cast<std::streamoff>(from + total));
        m_at = from + total;
        return static_cast<bool>(m_in);
    }

private:
    std::ifstream& m_in;
    const std::filesystem::path m_path;
    const uint64_t m_size;
    uint64_t m_at = 0;
};

// The pieces written straight to the file, the checksum taken on the way.
class StreamSink final : public keptrows::Sink {
public:
    explicit StreamSink(std::ofstream& out) : m_out(out) {}
    void put(const void* data, std::size_t n) override
    {
        if (n > 0) m_out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        m_sum.add(data, n);
    }
    uint64_t sum() const { return m_sum.value(); }

private:
    std::ofstream& m_out;
    keptrows::Checksum m_sum;
};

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

// Writes the UF's file whole: `fill` writes all but the checksum into the stream and returns the
// checksum. Under a name of its own and renamed over the old file, so that a reader (another copy
// of the program) sees one whole file or the other. Not synced to disk: that would cost the load
// its time, and a file cut short by a crash fails its checks. Held locked while written, so that a
// sweep tells it from one a program that ended left behind.
template <typename Fill>
void writeWhole(const CacheFiles::Disk& disk, const QString& uf, uint64_t taken, const Fill& fill)
{
    const QString path = CacheFiles::fileName(disk, uf);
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
    const uint64_t sum = fill(out);
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    out.close();
    if (out.fail() || !renameIfLatest(pathOf(temp), pathOf(path), taken)) {
        fs::remove(pathOf(temp), ec);
        return;
    }
    CacheFiles::sweep(disk, path);
}

} // namespace

CacheFiles::Disk CacheFiles::diskOf(const QString& root, std::size_t bound, const ConnectionParams& params)
{
    if (root.isEmpty() || bound == 0) return {};
    // Named after the connection, so that another database's files are not even opened, and after
    // the user, so that two users of one home folder keep theirs apart.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(connectionKey(params) + '\n' + cacheOwnerTag().toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16));
    return {root + QLatin1Char('/') + name, bound};
}

QString CacheFiles::fileName(const Disk& disk, const QString& uf)
{
    return disk.folder + QLatin1Char('/') + uf + kSuffix;
}

CacheFiles::Image CacheFiles::image(const Disk& disk, const QString& uf, const QByteArray& build,
                                    const RowStore& rows)
{
    Image image;
    image.taken = ++s_contentTaken;
    const std::vector<RowStore::ColumnView> columns = rows.columnViews();
    const auto count = static_cast<std::size_t>(rows.rowCount());
    const std::size_t bytes = keptrows::fileBytes(columns, count, nullptr);
    if (!disk.enabled() || build.size() > qsizetype(keptrows::kMaxKey) || bytes > disk.bound) return image;
    image.bytes.reserve(bytes);
    keptrows::ImageSink sink(image);
    keptrows::putRows(sink, build, uf, columns, count);
    keptrows::putIndex(sink, -1, nullptr);
    return image;
}

void CacheFiles::write(const Disk& disk, const QString& uf, const QByteArray& build, const RowStore& rows)
{
    write(disk, uf, image(disk, uf, build, rows));
}

void CacheFiles::write(const Disk& disk, const QString& uf, const Image& image)
{
    if (!disk.enabled()) return;
    if (image.bytes.empty()) {
        std::error_code ec;
        // Too large for the bound: another build's, of no use any more.
        std::filesystem::remove(pathOf(fileName(disk, uf)), ec);
        return;
    }
    writeWhole(disk, uf, image.taken, [&image](std::ofstream& out) {
        out.write(image.bytes.data(), static_cast<std::streamsize>(image.bytes.size()));
        return keptrows::checksumOf(image);
    });
}

void CacheFiles::write(const Disk& disk, const QString& uf, const QByteArray& build,
                       const std::vector<RowStore::ColumnView>& columns, int rows, int streetColumn,
                       const StreetIndex& index)
{
    const uint64_t taken = ++s_contentTaken;
    if (!disk.enabled() || build.size() > qsizetype(keptrows::kMaxKey) || rows < 0) return;
    const auto count = static_cast<std::size_t>(rows);
    if (keptrows::fileBytes(columns, count, &index) > disk.bound)
        return; // the rows alone are written, or were
    writeWhole(disk, uf, taken, [&](std::ofstream& out) {
        StreamSink sink(out);
        keptrows::putRows(sink, build, uf, columns, count);
        keptrows::putIndex(sink, streetColumn, &index);
        return sink.sum();
    });
}

void CacheFiles::sweep(const Disk& disk, const QString& keep)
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

std::optional<RowStore> CacheFiles::read(const Disk& disk, const QString& uf, const QByteArray& build,
                                         RowStore& spare, QByteArray* saved, SavedIndex* savedIndex)
{
    if (!disk.enabled()) return std::nullopt;
    const std::filesystem::path path = pathOf(fileName(disk, uf));
    std::error_code ec;
    const auto size = static_cast<uint64_t>(std::filesystem::file_size(path, ec));
    if (ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FileSource source(in, path, size);
    std::optional<RowStore> rows = keptrows::takeRows(source, uf, build, spare, saved, savedIndex);
    if (rows)
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(),
                                         ec); // its last use
    return rows;
}

} // namespace addressdb
