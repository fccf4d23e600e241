/*
 * Keeps whole files deflated in memory and hands them back as readable inputs. On the way in, a
 * Writer gathers pieces, deflates them and adds the file to the snapshot only at finish;
 * recordedInto drives one Writer per opened file while another reader consumes the bytes. On the
 * way out, files() opens entries by name and inflates them as they are read. The wrappers and
 * streams refer to the snapshot without owning it, so it must outlive them.
 */
#include "dbbuild/DirectorySnapshot.h"

#include "dbbuild/AddressRows.h"
#include "dbbuild/Translated.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace dbbuild {

namespace {

// Fast rather than small: the tables are text, which deflates about four to one at this level too,
// and a national edition's 150 MB are deflated in the time the build reads them.
constexpr int kLevel = 1;
constexpr std::size_t kChunk = 1024 * 1024;

// The key of an entry. Adding and finding both pass through here, so "x/Log_a.txt" and "LOG_A.TXT"
// name the same entry, and files of equal name in two folders share one.
std::string snapshotName(std::string_view name)
{
    return upperAscii(baseName(name));
}

} // namespace

// Defined here so that the header needs no zlib.h; the Writer's destructor is in this file too,
// because unique_ptr needs the complete type to delete it.
struct DirectorySnapshot::Writer::Stream {
    z_stream z{};
    std::string pending; // bytes given but not yet deflated: deflate takes them in large pieces
    std::vector<char> out = std::vector<char>(kChunk);
};

DirectorySnapshot::Writer::Writer(DirectorySnapshot& snapshot, std::string name)
    : m_snapshot(snapshot), m_stream(std::make_unique<Stream>())
{
    m_file.name = snapshotName(name);
    if (deflateInit(&m_stream->z, kLevel) != Z_OK) throw std::bad_alloc();
    m_stream->pending.reserve(kChunk);
}

// Frees zlib's state only. A Writer destroyed before finish leaves the snapshot as it was.
DirectorySnapshot::Writer::~Writer()
{
    deflateEnd(&m_stream->z);
}

// The pending bytes through deflate; with Z_FINISH, the stream's end too.
void DirectorySnapshot::Writer::deflateSome(int flush)
{
    Stream& s = *m_stream;
    s.z.next_in = reinterpret_cast<Bytef*>(s.pending.data());
    s.z.avail_in = static_cast<uInt>(s.pending.size());
    int status;
    // A full output buffer means deflate may hold more, so the loop goes round again: 2.5 MiB of
    // output take three rounds of at most 1 MiB. With Z_FINISH it must also reach Z_STREAM_END, or
    // the stream would lack its end.
    do {
        s.z.next_out = reinterpret_cast<Bytef*>(s.out.data());
        s.z.avail_out = static_cast<uInt>(s.out.size());
        status = deflate(&s.z, flush);
        if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
        m_file.deflated.append(s.out.data(), s.out.size() - s.z.avail_out);
    } while (s.z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    // All input is consumed by now; clear keeps the buffer's capacity for the next pieces.
    s.pending.clear();
}

void DirectorySnapshot::Writer::write(const char* data, std::size_t size)
{
    m_file.bytes += size;
    m_stream->pending.append(data, size);
    // With 1,048,570 bytes pending, a write of 10 passes the 1,048,576 limit and all 1,048,580 go
    // to deflate at once.
    if (m_stream->pending.size() >= kChunk) deflateSome(Z_NO_FLUSH);
}

void DirectorySnapshot::Writer::finish()
{
    // A second call does nothing, since the file has been moved out. For the same reason, bytes
    // written after finish reach no entry.
    if (m_finished) return;
    deflateSome(Z_FINISH);
    m_finished = true;
    m_file.deflated.shrink_to_fit();
    m_snapshot.add(std::move(m_file));
}

void DirectorySnapshot::add(File file)
{
    // Needed for a File given directly; a name from a Writer already has this form. The comparison
    // below relies on both sides having it.
    file.name = snapshotName(file.name);
    const auto same =
        std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.name == file.name; });
    // Replacing in place keeps the entry's position, and so the order in which files() lists the
    // names.
    if (same != m_files.end())
        *same = std::move(file);
    else
        m_files.push_back(std::move(file));
}

// The pointer leads into the vector, so it holds only until the next add, which may move or
// replace the entries.
const DirectorySnapshot::File* DirectorySnapshot::find(std::string_view name) const
{
    const std::string wanted = snapshotName(name);
    for (const File& f : m_files)
        if (f.name == wanted) return &f;
    return nullptr;
}

std::uint64_t DirectorySnapshot::deflatedBytes() const
{
    std::uint64_t n = 0;
    for (const File& f : m_files)
        n += f.deflated.size();
    return n;
}

namespace {

// Inflates one entry piece by piece, straight into the caller's buffer. It refers to the entry
// rather than copying it, so the snapshot must not be added to while a stream is open.
class InflatingStream : public ByteStream {
public:
    InflatingStream(const DirectorySnapshot::File& file, std::string shown)
        : m_file(file), m_shown(std::move(shown))
    {
        if (inflateInit(&m_z) != Z_OK) throw std::bad_alloc();
        // zlib declares its input pointer non-const by default, but inflate only reads through it.
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_file.deflated.data()));
        // zlib counts input in a uInt, so it is offered at most 1 GiB at a time: of 2.5 GiB, 1
        // goes in here and m_left keeps 1.5 for read to hand over.
        m_z.avail_in = static_cast<uInt>(std::min<std::size_t>(m_file.deflated.size(), 1u << 30));
        m_left = m_file.deflated.size() - m_z.avail_in;
    }
    ~InflatingStream() override { inflateEnd(&m_z); }
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_done || size == 0) return 0;
        m_z.next_out = reinterpret_cast<Bytef*>(buffer);
        m_z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        const uInt wanted = m_z.avail_out;
        // Goes on until at least one byte comes out, because a return of 0 tells the caller that
        // the file has ended.
        while (m_z.avail_out == wanted) {
            if (m_z.avail_in == 0 && m_left > 0) {
                const std::size_t piece = std::min<std::size_t>(m_left, 1u << 30);
                m_z.avail_in = static_cast<uInt>(piece);
                m_left -= piece;
            }
            const int status = inflate(&m_z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                m_done = true;
                break;
            }
            // A copy cut short ends here too: with no input left inflate makes no progress and
            // returns Z_BUF_ERROR.
            if (status != Z_OK)
                throw InputError(fill(QCoreApplication::translate(
                                          "ceptarn-mkdb", "the copy of %1 the database keeps is damaged"),
                                      {m_shown}));
        }
        return wanted - m_z.avail_out;
    }

private:
    const DirectorySnapshot::File& m_file;
    std::string m_shown;
    z_stream m_z{};
    std::size_t m_left = 0;
    bool m_done = false;
};

class SnapshotFiles : public SourceFiles {
public:
    SnapshotFiles(const DirectorySnapshot& snapshot, std::string label)
        : m_snapshot(snapshot), m_label(std::move(label))
    {
        // The names are taken once, so an entry added later is not listed by this object.
        for (const DirectorySnapshot::File& f : snapshot.files())
            m_names.push_back(f.name);
    }
    std::unique_ptr<ByteStream> openFile(const std::string& name) override
    {
        const DirectorySnapshot::File* file = m_snapshot.find(name);
        if (!file)
            throw InputError(
                fill(QCoreApplication::translate("ceptarn-mkdb", "%1 holds no \"%2\""), {m_label, name}));
        return std::make_unique<InflatingStream>(*file, name);
    }

private:
    const DirectorySnapshot& m_snapshot;
    std::string m_label;
};

// Bytes read through, and kept; the file goes into the snapshot once read to its end.
class RecordingStream : public ByteStream {
public:
    RecordingStream(std::unique_ptr<ByteStream> in, DirectorySnapshot& snapshot, const std::string& name)
        : m_in(std::move(in)), m_copy(snapshot, name)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = m_in->read(buffer, size);
        // Zero bytes mean the end only when some were asked for. A reader that stops before seeing
        // that end leaves no copy in the snapshot.
        if (n == 0 && size > 0)
            m_copy.finish();
        else
            m_copy.write(buffer, n);
        return n;
    }

private:
    std::unique_ptr<ByteStream> m_in;
    DirectorySnapshot::Writer m_copy;
};

class RecordingFiles : public SourceFiles {
public:
    RecordingFiles(std::unique_ptr<SourceFiles> files, DirectorySnapshot& snapshot)
        : m_files(std::move(files)), m_snapshot(snapshot)
    {
        m_names = m_files->names();
    }
    std::unique_ptr<ByteStream> openFile(const std::string& name) override
    {
        // The source is opened first, so a failure there is thrown before any Writer exists.
        return std::make_unique<RecordingStream>(m_files->openFile(name), m_snapshot, name);
    }

private:
    std::unique_ptr<SourceFiles> m_files;
    DirectorySnapshot& m_snapshot;
};

} // namespace

std::unique_ptr<SourceFiles> DirectorySnapshot::files(const std::string& label) const
{
    return std::make_unique<SnapshotFiles>(*this, label);
}

std::unique_ptr<SourceFiles> recordedInto(std::unique_ptr<SourceFiles> files, DirectorySnapshot& snapshot)
{
    return std::make_unique<RecordingFiles>(std::move(files), snapshot);
}

} // namespace dbbuild
