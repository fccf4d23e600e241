/*
 * Gives the builder one way to read an input, be it a folder, a zip or a single plain file, as
 * named byte streams and then as lines. SourceFiles::open looks at the path and picks the folder
 * or the zip reader, whose constructor collects the file names; openFile then turns one of those
 * names into a ByteStream, and openPlainFile makes one straight from a path. LineReader pulls such
 * a stream through one fixed buffer and hands out views into it. What goes wrong with an input is
 * thrown as InputError with a translated text.
 */
#include "dbbuild/SourceFiles.h"

#include "dbbuild/AddressRows.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dbbuild {

namespace fs = std::filesystem;

namespace {

// "NAME" in the folder "FOLDER": where the builder looked, told whole.
std::string inFolder(const fs::path& path)
{
    // When the absolute form cannot be worked out, the path is shown as it was given, so that
    // building an error message does not itself throw.
    std::error_code ec;
    const fs::path whole = fs::absolute(path, ec);
    const fs::path& shown = ec ? path : whole;
    return fill(QCoreApplication::translate("ceptarn-mkdb", "\"%1\" in the folder \"%2\""),
                {pathText(shown.filename()), pathText(shown.parent_path())});
}

// Owns the open file. A constructor that throws never leads to the destructor, so fclose there
// does not meet a null pointer.
class FileStream : public ByteStream {
public:
    FileStream(const fs::path& path, std::string name) : m_name(std::move(name))
    {
        std::error_code ec;
        m_in = openForReading(path, ec);
        if (!m_in)
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "cannot open %1: %2"),
                                  {inFolder(path), systemErrorText(ec)}));
    }
    ~FileStream() override { std::fclose(m_in); }
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::fread(buffer, 1, size, m_in);
        // A short count means either the end or a failure, and only ferror tells them apart;
        // without it a failing disk would pass for a shorter file.
        if (n < size && std::ferror(m_in))
            throw InputError(
                fill(QCoreApplication::translate("ceptarn-mkdb", "cannot read \"%1\""), {m_name}));
        return n;
    }

private:
    std::FILE* m_in = nullptr;
    std::string m_name;
};

// Lists the whole tree once, on construction; a file opened later is looked up on disk by its
// name, and one gone by then fails in FileStream.
class FolderFiles : public SourceFiles {
public:
    explicit FolderFiles(const fs::path& root) : m_root(root)
    {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string name = pathText(fs::relative(it->path(), root, ec));
            // Names inside an input use "/" on every platform, which is what baseName splits on.
            if constexpr (fs::path::preferred_separator == '\\')
                std::replace(name.begin(), name.end(), '\\', '/');
            m_names.push_back(std::move(name));
        }
        if (ec) {
            // The words are taken before fs::absolute below uses the same ec and overwrites the
            // error.
            const std::string why = systemErrorText(ec);
            throw InputError(
                fill(QCoreApplication::translate("ceptarn-mkdb", "cannot read the folder \"%1\": %2"),
                     {pathText(fs::absolute(root, ec)), why}));
        }
        // Directory iteration has no set order; sorting gives names() the same order for the same
        // tree.
        std::sort(m_names.begin(), m_names.end());
    }
    std::unique_ptr<ByteStream> openFile(const std::string& name) override
    {
        return std::make_unique<FileStream>(m_root / pathFrom(QString::fromStdString(name)), name);
    }

private:
    fs::path m_root;
};

// Owns the entry's handle but not the archive it inflates from, so the ZipFiles that opened it has
// to be kept until reading is done.
class ZipEntryStream : public ByteStream {
public:
    ZipEntryStream(zip_file_t* file, std::string name) : m_file(file), m_name(std::move(name)) {}
    ~ZipEntryStream() override { zip_fclose(m_file); }
    std::size_t read(char* buffer, std::size_t size) override
    {
        const zip_int64_t n = zip_fread(m_file, buffer, size);
        if (n < 0)
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "cannot inflate \"%1\": %2"),
                                  {m_name, zip_file_strerror(m_file)}));
        return static_cast<std::size_t>(n);
    }

private:
    zip_file_t* m_file;
    std::string m_name;
};

// Keeps the archive open for as long as the object lives and lists its files in archive order,
// unsorted.
class ZipFiles : public SourceFiles {
public:
    explicit ZipFiles(const fs::path& path)
    {
        // Opened here, so that a name the system's code page lacks reaches the zip whole.
        std::error_code ec;
        std::FILE* file = openForReading(path, ec);
        if (!file)
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "cannot open the zip %1: %2"),
                                  {inFolder(path), systemErrorText(ec)}));
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
        if (source) m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip) {
            // Ownership moves in steps: once the source exists it closes the FILE, and once the
            // archive is open it frees the source. After a failure, then, exactly one of the two
            // is still ours to release.
            if (source)
                zip_source_free(source);
            else
                std::fclose(file);
            // A zip that starts as one but whose list of files, at its end, is not there: cut short.
            const int code = zip_error_code_zip(&error);
            if ((code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF) && isZip(path)) {
                // The error is a C structure with no destructor, so it is released by hand on each
                // way out.
                zip_error_fini(&error);
                throw InputError(fill(QCoreApplication::translate(
                                          "ceptarn-mkdb", "the zip %1 is cut short: its end, which lists its "
                                                          "files, is missing (a copy or a download that did not "
                                                          "finish)"),
                                      {inFolder(path)}));
            }
            // Copied into a string first, since zip_error_fini may free the text that
            // zip_error_strerror returned.
            const std::string why = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "cannot open the zip %1: %2"),
                                  {inFolder(path), why}));
        }
        zip_error_fini(&error);
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
            // Entries without a name and folder entries ("A/") are left out. The test for an empty
            // name must come before the look at its last character, which would otherwise fall
            // before the string.
            if (!name || !*name || name[std::strlen(name) - 1] == '/') continue;
            m_names.emplace_back(name);
            // Grows in step with m_names: for the entries "A/" and "A/X.TXT", m_names[0] is
            // "A/X.TXT" and m_index[0] is 1.
            m_index.push_back(static_cast<zip_uint64_t>(i));
        }
    }
    ~ZipFiles() override { zip_discard(m_zip); }

    std::unique_ptr<ByteStream> openFile(const std::string& name) override
    {
        // The match is exact, case included; where an archive holds a name twice, the first entry
        // is the one opened.
        const auto it = std::find(m_names.begin(), m_names.end(), name);
        if (it == m_names.end())
            throw InputError(
                fill(QCoreApplication::translate("ceptarn-mkdb", "the zip holds no \"%1\""), {name}));
        zip_file_t* file = zip_fopen_index(m_zip, m_index[static_cast<std::size_t>(it - m_names.begin())], 0);
        if (!file)
            throw InputError(
                fill(QCoreApplication::translate("ceptarn-mkdb", "cannot open \"%1\" in the zip: %2"),
                     {name, zip_strerror(m_zip)}));
        return std::make_unique<ZipEntryStream>(file, name);
    }

private:
    // Opened read-only, so zip_discard closes it with nothing to write back.
    zip_t* m_zip = nullptr;
    std::vector<zip_uint64_t> m_index;
};

} // namespace

bool SourceFiles::isZip(const fs::path& path)
{
    std::error_code ec;
    std::FILE* file = openForReading(path, ec);
    if (!file) return false;
    char magic[4] = {};
    // The signature of a zip's first local file header. A file of under four bytes is no zip, and
    // neither is an archive without entries, which starts with another signature.
    const bool zip = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0;
    std::fclose(file);
    return zip;
}

std::unique_ptr<ByteStream> SourceFiles::openPlainFile(const fs::path& path)
{
    // A device would be read for ever (/dev/zero) or not at all; a pipe is read as a file.
    std::error_code ec;
    // A path whose status cannot be read matches none of the kinds below and goes on to
    // FileStream, which reports why it cannot be opened.
    const auto status = fs::status(path, ec);
    if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_socket(status))
        throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "\"%1\" is a device, not a file of "
                                                                          "addresses"),
                              {pathText(path)}));
    return std::make_unique<FileStream>(path, pathText(path));
}

std::unique_ptr<SourceFiles> SourceFiles::open(const fs::path& path)
{
    std::error_code ec;
    // Folders and missing paths are dealt with first, because isZip answers false for whatever it
    // cannot open and could not tell them from a file of another kind.
    if (fs::is_directory(path, ec)) return std::make_unique<FolderFiles>(path);
    if (!fs::exists(path, ec))
        throw InputError(
            fill(QCoreApplication::translate("ceptarn-mkdb", "there is no %1"), {inFolder(path)}));
    if (isZip(path)) return std::make_unique<ZipFiles>(path);
    throw InputError(
        fill(QCoreApplication::translate("ceptarn-mkdb", "\"%1\" is neither a folder nor a zip file"),
             {pathText(path)}));
}

// "A/B.TXT" gives "B.TXT", and a name without "/" comes back whole. The result is a view into
// `name`, whose text must outlive it.
std::string_view baseName(std::string_view name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    // Only the bytes a to z change, so the bytes of a multi-byte UTF-8 character stay as they are.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Twice the bound leaves room to read beside an unfinished line, which nextLine lets grow to
// maxLine + 1 bytes at most before it calls fill. A full buffer would ask the stream for 0 bytes,
// and the 0 it got back would be taken for the end.
LineReader::LineReader(ByteStream& in, std::size_t maxLine)
    : m_in(in), m_maxLine(maxLine), m_buffer(std::max<std::size_t>(std::size_t(1) << 20, 2 * maxLine))
{
}

// Moves the bytes in the buffer, so views given earlier and positions held by the caller no longer
// hold after it. False means that the stream has ended and nothing was added.
bool LineReader::fill()
{
    if (m_eof) return false;
    // Keep the unfinished line at the front; the buffer holds more than the longest line kept.
    const std::size_t kept = m_end - m_begin;
    if (m_begin > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_begin, kept);
    m_begin = 0;
    m_end = kept;
    const std::size_t n = m_in.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (n == 0) m_eof = true;
    m_end += n;
    return n > 0;
}

bool LineReader::next(std::string_view& line)
{
    if (!nextLine(line)) return false;
    // nextLine has already counted the line, so the first one is number 1. The mark's three bytes
    // do count towards the bound.
    if (m_line == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.remove_prefix(3);
    return true;
}

bool LineReader::nextLine(std::string_view& line)
{
    m_tooLong = false;
    // Where the search goes on after a refill, so that bytes already found to hold no line end are
    // not searched again.
    std::size_t searched = m_begin;
    for (;;) {
        const void* lf = std::memchr(m_buffer.data() + searched, '\n', m_end - searched);
        if (lf) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - m_buffer.data());
            std::size_t stop = at;
            // The check against m_begin keeps an empty line from looking at the byte before its
            // own start.
            if (stop > m_begin && m_buffer[stop - 1] == '\r') --stop;
            ++m_line;
            if (stop - m_begin > m_maxLine) {
                m_tooLong = true;
                line = {};
            } else {
                line = std::string_view(m_buffer.data() + m_begin, stop - m_begin);
            }
            m_begin = at + 1;
            return true;
        }
        // The one byte extra is for a CR whose LF has not been read yet: with a bound of 10, ten
        // bytes and a CR are 11 and may still be a line that fits, while 12 bytes without an LF
        // cannot be.
        if (m_end - m_begin > m_maxLine + 1) return skipLongLine(line);
        // fill moves the line to the front, so the place is kept as a distance from the line's
        // start: a line held at 1000 to 1040 has offset 40, and the search resumes at 40.
        const std::size_t offset = m_end - m_begin;
        if (!fill()) break;
        searched = m_begin + offset;
    }
    // Nothing follows the last line end, so "a\n" is one line and not a second, empty one.
    if (m_begin == m_end) return false;
    // The last line, without a line end.
    std::size_t stop = m_end;
    if (m_buffer[stop - 1] == '\r') --stop;
    m_tooLong = stop - m_begin > m_maxLine;
    line = m_tooLong ? std::string_view() : std::string_view(m_buffer.data() + m_begin, stop - m_begin);
    // Marks everything as used, so the next call finds no bytes, gets false from fill and ends.
    m_begin = m_end;
    ++m_line;
    return true;
}

// A line past the bound with no end in the buffer: its bytes are read and dropped up to its end.
bool LineReader::skipLongLine(std::string_view& line)
{
    m_tooLong = true;
    line = {};
    ++m_line;
    for (;;) {
        // Giving up all the bytes held lets fill keep none of them and read into the whole buffer,
        // however long the line runs.
        m_begin = m_end;
        if (!fill()) return true; // the input ends inside it
        if (const void* lf = std::memchr(m_buffer.data() + m_begin, '\n', m_end - m_begin)) {
            // The next line starts just past the LF, so reading and numbering go on as after any
            // other line.
            m_begin = static_cast<std::size_t>(static_cast<const char*>(lf) - m_buffer.data()) + 1;
            return true;
        }
    }
}

} // namespace dbbuild
