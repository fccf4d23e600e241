/*
 * Saves a table's rows, with its street index if there is one, as one run of bytes and loads them
 * back into a RowStore. putRows and then putIndex write through a Sink, and takeRows reads the
 * same fields in the same order from a Source, with a checksum expected as the last eight bytes.
 * Both ends must cut the bytes into the same pieces, since the checksum depends on the cuts as
 * well as the content. Loading treats each length as doubtful until it is measured against a limit
 * or the source's size, and a refusal yields no store.
 */
#include "addressdb/rows/KeptRowsFile.h"

#include "addressdb/rows/StreetIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace addressdb::keptrows {

namespace {

constexpr char kMagic[8] = {'C', 'T', 'U', 'F', 'R', 'O', 'W', 'S'};
// Numbers are stored in the machine's own byte order; a machine of the opposite order reads this
// as 0x04030201 and refuses the file.
constexpr uint32_t kByteOrder = 0x01020304;
constexpr uint64_t kMaxColumns = 64;
constexpr uint64_t kMaxName = 256;

// r must stay within 1 to 63, as a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

// Copied rather than cast, because p may lie at any alignment.
uint64_t word(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Four independent lanes of multiply-rotate rounds, then the rest word by word and byte by byte,
// mixed at the end.
uint64_t blockHash(const void* data, std::size_t n, uint64_t seed)
{
    constexpr uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full, P3 = 0x165667B19E3779F9ull;
    const auto* p = static_cast<const unsigned char*>(data);
    auto round = [](uint64_t lane, uint64_t w) { return rotl(lane + w * P2, 31) * P1; };
    uint64_t a = seed + P1 + P2, b = seed + P2, c = seed, d = seed - P1;
    std::size_t i = 0;
    // For 45 bytes: one turn of the lanes takes 32, the word loop takes 8 and the byte loop the
    // last 5.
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

void number(Sink& sink, uint64_t v)
{
    sink.put(&v, sizeof v);
}

void text(Sink& sink, const QByteArray& t)
{
    number(sink, static_cast<uint64_t>(t.size()));
    sink.put(t.constData(), static_cast<std::size_t>(t.size()));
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

// The source's bytes with the checksum taken on the way.
class Reader {
public:
    explicit Reader(Source& source) : m_source(source) {}
    bool bytes(void* data, std::size_t n)
    {
        // An empty piece skips the source but still enters the checksum, where it changes the
        // value.
        if (n > 0 && !m_source.get(data, n)) return false;
        m_sum.add(data, n);
        return true;
    }
    bool number(uint64_t& v) { return bytes(&v, sizeof v); }
    bool text(QByteArray& t, uint64_t limit)
    {
        uint64_t n = 0;
        // The limit is tested before the resize, so a damaged length cannot ask for a huge buffer.
        if (!number(n) || n > limit) return false;
        t.resize(static_cast<qsizetype>(n));
        return bytes(t.data(), n);
    }
    bool pieces(const std::vector<Source::Piece>& pieces)
    {
        if (!m_source.getPieces(pieces)) return false;
        // Summed in list order once all are filled, so the result is the same in whatever order
        // the source fills them.
        for (const Source::Piece& p : pieces)
            m_sum.add(p.into, p.bytes);
        return true;
    }
    // The checksum stored last, and nothing after it.
    bool checksumHolds()
    {
        // Taken before the stored value is read, and that value is read straight from the source,
        // so the checksum does not cover itself.
        const uint64_t expected = m_sum.value();
        uint64_t stored = 0;
        return m_source.get(&stored, sizeof stored) && stored == expected &&
               m_source.position() == m_source.size();
    }
    uint64_t position() const { return m_source.position(); }
    uint64_t size() const { return m_source.size(); }

private:
    Source& m_source;
    Checksum m_sum;
};

// Row r occupies bytes ends[r] up to ends[r + 1]: ends 0, 3, 3, 7 over 7 bytes give rows of 3, 0
// and 4 bytes. The ends must start at 0, never fall and finish at the column's size, or a row
// would reach outside its bytes.
bool endsHold(const uint32_t* ends, std::size_t rows, std::size_t bytes)
{
    if (ends[0] != 0 || ends[rows] != bytes) return false;
    uint32_t bad = 0;
    for (std::size_t r = 0; r < rows; ++r)
        bad |= static_cast<uint32_t>(ends[r + 1] < ends[r]);
    return bad == 0;
}

// Each flag must be 0 or 1; a single 2 among them leaves the union at 2 or more, which fails.
bool nullsHold(const uint8_t* nulls, std::size_t rows)
{
    uint8_t bits = 0;
    for (std::size_t r = 0; r < rows; ++r)
        bits |= nulls[r];
    return bits <= 1;
}

} // namespace

void Checksum::add(const void* data, std::size_t n)
{
    // The previous value seeds the next hash, so adding 16 bytes at once differs from adding 8 and
    // 8.
    m_value = blockHash(data, n, m_value);
}

bool Source::getPieces(const std::vector<Piece>& pieces)
{
    for (const Piece& p : pieces)
        if (p.bytes > 0 && !get(p.into, p.bytes)) return false;
    return true;
}

// Each column must hold rows + 1 ends and rows null flags.
void putRows(Sink& sink, const QByteArray& build, const QString& uf,
             const std::vector<RowStore::ColumnView>& columns, std::size_t rows)
{
    sink.put(kMagic, sizeof kMagic);
    const uint32_t head[2] = {kFormat, kByteOrder};
    sink.put(head, sizeof head);
    text(sink, build);
    text(sink, uf.toUtf8());
    number(sink, rows);
    number(sink, static_cast<uint64_t>(columns.size()));
    // All names and lengths come ahead of any column's data, so that a reader can measure the
    // whole before allocating for it.
    for (const RowStore::ColumnView& c : columns) {
        text(sink, QByteArray::fromStdString(c.name));
        number(sink, c.bytes.size());
    }
    for (const RowStore::ColumnView& c : columns) {
        sink.put(c.bytes.data(), c.bytes.size());
        sink.put(c.ends.data(), (rows + 1) * sizeof(uint32_t));
        sink.put(c.nulls.data(), rows);
    }
}

void putIndex(Sink& sink, int streetColumn, const StreetIndex* index)
{
    // Stored one higher, leaving 0 to mean no index: column 2 is written as 3.
    number(sink, index ? static_cast<uint64_t>(streetColumn) + 1 : 0);
    if (!index) return;
    index->forEachPart([&](const auto& part) {
        using Part = std::decay_t<decltype(part)>;
        if constexpr (std::is_same_v<Part, int>) {
            // Goes through uint32_t so that a negative int is not widened to 64 set bits; takeRows
            // refuses such a value all the same, as it is above the largest int.
            number(sink, static_cast<uint64_t>(static_cast<uint32_t>(part)));
        } else {
            number(sink, sizeof(part[0]));
            number(sink, part.size());
            sink.put(part.data(), part.size() * sizeof(part[0]));
        }
    });
}

std::size_t fileBytes(const std::vector<RowStore::ColumnView>& columns, std::size_t rows,
                      const StreetIndex* index)
{
    // The 64 leaves room for the lengths of the two texts, a uf of up to 8 bytes, both counts and
    // the checksum, 48 bytes together. The sum is an upper estimate, not the exact size, as long
    // as build fits in kMaxKey.
    std::size_t n = sizeof kMagic + 8 + kMaxKey + 64 + (index ? indexBytes(*index) : 40);
    for (const RowStore::ColumnView& c : columns)
        n += 16 + c.name.size() + c.bytes.size() + (rows + 1) * 4 + rows;
    return n;
}

// An empty build accepts whatever build is stored. The outputs saved and savedIndex are written
// only on success.
std::optional<RowStore> takeRows(Source& source, const QString& uf, const QByteArray& build, RowStore& spare,
                                 QByteArray* saved, SavedIndex* savedIndex)
{
    Reader r(source);
    const uint64_t size = r.size();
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
        // Bounding each length by the source's size also keeps the sum in rest from overflowing.
        if (!r.text(name, kMaxName) || !r.number(bytes) || bytes > size) return std::nullopt;
        names.push_back(name.toStdString());
        lengths.push_back(bytes);
        rest += bytes + (count + 1) * 4 + count;
    }
    if (r.position() + rest > size) return std::nullopt;

    // The store takes over spare's contents from here on, so each later failure must go through
    // giveBack to return them; the earlier refusals leave spare untouched.
    RowStore store(std::move(names), std::move(spare));
    auto giveBack = [&] {
        spare = std::move(store);
        return std::nullopt;
    };
    std::vector<RowStore::ColumnFill> fills;
    std::vector<Source::Piece> pieces;
    for (int c = 0; c < static_cast<int>(columns); ++c) {
        fills.push_back(store.fillColumn(c, lengths[c], count));
        // Bytes, ends, nulls for each column, as putRows wrote them; another order would misplace
        // the data and break the checksum.
        pieces.push_back({fills.back().bytes, lengths[c]});
        pieces.push_back({fills.back().ends, (count + 1) * sizeof(uint32_t)});
        pieces.push_back({fills.back().nulls, count});
    }
    if (!r.pieces(pieces)) return giveBack();
    for (int c = 0; c < static_cast<int>(columns); ++c)
        if (!endsHold(fills[c].ends, count, lengths[c]) || !nullsHold(fills[c].nulls, count))
            return giveBack();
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
            // forEachPart cannot be stopped midway, so after a failure the remaining parts are
            // passed over.
            if (!holds) return;
            uint64_t value = 0;
            if constexpr (std::is_same_v<Part, int>) {
                holds = r.number(value) && value <= uint64_t(std::numeric_limits<int>::max());
                part = static_cast<int>(value);
            } else {
                uint64_t elementSize = 0, elements = 0;
                // The element size is compared first, which rules out dividing by zero, and
                // dividing what is left avoids the overflow that multiplying the count could
                // cause.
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
    // A matching checksum shows only that the bytes are as written; the index must also agree with
    // itself and with the row count.
    if (index && !index->holdsTogether(static_cast<int>(count))) return giveBack();
    if (savedIndex) {
        savedIndex->streetColumn = index ? static_cast<int>(indexColumn) - 1 : -1;
        savedIndex->index = std::move(index);
    }
    if (saved) *saved = storedBuild;
    store.setRowCount(static_cast<int>(count));
    return store;
}

void ImageSink::put(const void* data, std::size_t n)
{
    if (n > 0) std::memcpy(m_image.bytes.extend(n), data, n);
    m_image.bytes.commit(n);
    // Empty pieces are recorded too, since checksumOf has to replay each call.
    m_image.pieces.push_back(n);
}

uint64_t checksumOf(const Image& image)
{
    Checksum sum;
    std::size_t at = 0;
    for (const std::size_t n : image.pieces) {
        sum.add(image.bytes.data() + at, n);
        at += n;
    }
    return sum.value();
}

bool MemorySource::get(void* into, std::size_t n)
{
    // Compared with what is left, because m_at + n could wrap for a huge n. A refused read does
    // not move the position.
    if (n > m_size - m_at) return false;
    if (n > 0) std::memcpy(into, m_data + m_at, n);
    m_at += n;
    return true;
}

} // namespace addressdb::keptrows
