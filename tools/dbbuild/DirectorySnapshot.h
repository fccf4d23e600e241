#pragma once

#include "dbbuild/SourceFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbbuild {

// The postal directory's tables as a build read them (localities, districts, the streets of each
// UF, large users, postal units, community boxes), each file's bytes kept deflated: what a monthly
// update is applied to, so that the database it makes holds what the next edition built whole
// would. A database built from the directory keeps one in its table CEPTARN_DIRECTORY.
class DirectorySnapshot {
public:
    struct File {
        std::string name;        // the table's file name in upper case: "LOG_LOGRADOURO_SP.TXT"
        std::uint64_t bytes = 0; // its size inflated
        std::string deflated;    // zlib's stream of its bytes
    };

    // One file, written in pieces and deflated as it goes.
    class Writer {
    public:
        Writer(DirectorySnapshot& snapshot, std::string name);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        void write(const char* data, std::size_t size);
        void line(std::string_view text) // with the directory's line end
        {
            write(text.data(), text.size());
            write("\r\n", 2);
        }
        // The file, whole, into the snapshot (in place of one of the same name).
        void finish();

    private:
        void deflateSome(int flush);
        DirectorySnapshot& m_snapshot;
        File m_file;
        struct Stream;
        std::unique_ptr<Stream> m_stream;
        bool m_finished = false;
    };

    const std::vector<File>& files() const { return m_files; }
    bool empty() const { return m_files.empty(); }
    void add(File file);
    // The file of that name (in any case), or null.
    const File* find(std::string_view name) const;
    std::uint64_t deflatedBytes() const;

    // The files as an input the directory reader reads, inflated as they are read.
    std::unique_ptr<SourceFiles> files(const std::string& label) const;

private:
    std::vector<File> m_files;
};

// `files` with a copy of each file read to its end put into `snapshot`, under its name in upper
// case without its folders.
std::unique_ptr<SourceFiles> recordedInto(std::unique_ptr<SourceFiles> files, DirectorySnapshot& snapshot);

} // namespace dbbuild
