#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbbuild {

// Bytes read in order from one file of an input.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws InputError when the file cannot be read.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// The files of an input given as a folder or as a zip archive, read where they are: a zip's
// files are inflated as they are read, never unpacked to disk.
class SourceFiles {
public:
    virtual ~SourceFiles() = default;

    // A folder or a zip file; throws InputError when it is neither or cannot be read.
    static std::unique_ptr<SourceFiles> open(const std::filesystem::path& path);
    static bool isZip(const std::filesystem::path& path);
    // One plain file, as the input itself; throws InputError when it cannot be opened.
    static std::unique_ptr<ByteStream> openPlainFile(const std::filesystem::path& path);

    // Every file, as a path inside the input with "/" between folders.
    const std::vector<std::string>& names() const { return m_names; }
    virtual std::unique_ptr<ByteStream> openFile(const std::string& name) = 0;

protected:
    std::vector<std::string> m_names;
};

// The last part of a path inside an input.
std::string_view baseName(std::string_view name);
// ASCII text in upper case, for matching file names whatever their case.
std::string upperAscii(std::string_view text);

// The lines of a stream, without their line ends (LF or CR LF), numbered from 1; a UTF-8
// byte-order mark before the first line is passed over. A line longer than `maxLine` bytes (past
// any the source can hold) is never kept whole: it is passed over to its end and given as an empty
// line that tooLong() tells, so that the memory a reader takes is bounded whatever the input.
class LineReader {
public:
    // Longer than any line of the directory or the dump, whose longest fields are some hundred bytes.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    explicit LineReader(ByteStream& in, std::size_t maxLine = kMaxLine);

    // The next line, valid until the next call; false at the end.
    bool next(std::string_view& line);
    std::size_t lineNumber() const { return m_line; }
    // The line last given was longer than the bound and is not given.
    bool tooLong() const { return m_tooLong; }
    std::size_t maxLine() const { return m_maxLine; }

private:
    bool nextLine(std::string_view& line);
    bool fill();
    bool skipLongLine(std::string_view& line);

    ByteStream& m_in;
    std::size_t m_maxLine;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    bool m_tooLong = false;
    std::size_t m_line = 0;
};

} // namespace dbbuild
