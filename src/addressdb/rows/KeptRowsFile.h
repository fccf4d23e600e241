#pragma once

// The file a desk keeps a UF's rows in, as bytes: its layout, its limits and its checksum, with no
// file, folder or database in sight (CacheFiles puts the bytes in the user's cache folder and takes
// them back). Rows read back are checked whole before they are given out: a file that is damaged,
// cut short, of another format, UF or build gives nothing.

#include "addressdb/rows/PodBuffer.h"
#include "addressdb/rows/RowStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace addressdb {

class StreetIndex;

namespace keptrows {

// The layout's number, raised with every change of it (of the street index's parts too, which the
// file holds as StreetIndex::forEachPart gives them): a file of another number is ignored.
// 3: the rows' street index after them, when it was made; 4: the index with its house numbers,
// its streets' runs and its streets without accents.
inline constexpr uint32_t kFormat = 4;

// The longest build key a file holds.
inline constexpr uint64_t kMaxKey = 4096;

// A checksum over the file's pieces, taken in order, some 8 bytes a cycle. It finds damage, not
// malice.
class Checksum {
public:
    void add(const void* data, std::size_t n);
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0;
};

// Where the bytes go, in the pieces the checksum is taken over.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void put(const void* data, std::size_t n) = 0;
};

// Where they come from: the file's bytes in order, with its size known.
class Source {
public:
    struct Piece {
        void* into;
        std::size_t bytes;
    };
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    virtual uint64_t position() const = 0;
    // The next `n` bytes; false when there are not so many.
    virtual bool get(void* into, std::size_t n) = 0;
    // The pieces that follow, each into its place (the rows' columns: most of the file).
    virtual bool getPieces(const std::vector<Piece>& pieces);
};

// The file's parts, in order: the header (magic, format, byte order), the build, the UF, the row
// and column counts, each column's name and text length, then each column's text, ends and NULL
// flags; then the street index (its column + 1, 0 for none, and each of its parts as its element
// size, its count and its elements); and last the checksum of all that came before, which the
// writer adds.
void putRows(Sink& sink, const QByteArray& build, const QString& uf,
             const std::vector<RowStore::ColumnView>& columns, std::size_t rows);
void putIndex(Sink& sink, int streetColumn, const StreetIndex* index);

// At most the bytes of a file of these rows, and of their street index (none: nullptr).
std::size_t fileBytes(const std::vector<RowStore::ColumnView>& columns, std::size_t rows,
                      const StreetIndex* index);

// The street index a file held with its rows (none: no index, column -1).
struct SavedIndex {
    int streetColumn = -1;
    std::shared_ptr<const StreetIndex> index;
};

// The rows of `uf` the file holds for `build` (empty: whatever build, told through `saved`), read
// into `spare`'s buffers, with the street index kept with them through `index`; nullopt, the
// buffers back in `spare`, when anything does not hold. No length read from the file is trusted
// with memory before it is measured against what the file has left.
std::optional<RowStore> takeRows(Source& source, const QString& uf, const QByteArray& build, RowStore& spare,
                                 QByteArray* saved = nullptr, SavedIndex* index = nullptr);

// A file's bytes gathered in memory, all but the checksum, in the pieces it is taken over: so that
// the checksum and the disk can wait until the rows have gone where they are wanted.
struct Image {
    PodBuffer<char> bytes;           // its pages come in large ones
    std::vector<std::size_t> pieces; // the lengths the checksum is taken over, in order
    uint64_t taken = 0;              // when, among the files' contents (see CacheFiles::write)
};
class ImageSink final : public Sink {
public:
    explicit ImageSink(Image& image) : m_image(image) {}
    void put(const void* data, std::size_t n) override;

private:
    Image& m_image;
};
uint64_t checksumOf(const Image& image);

// A whole file's bytes in memory, its checksum included.
class MemorySource final : public Source {
public:
    MemorySource(const char* data, std::size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    uint64_t position() const override { return m_at; }
    bool get(void* into, std::size_t n) override;

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace keptrows

} // namespace addressdb
