#include "addressdb/database/CachePart.h"

#include <fstream>
#include <system_error>

namespace addressdb {

// Windows refuses to remove a file that a program has open for writing (the C runtime opens it
// without sharing its deletion), and lets go of it with the process however it ends: the open
// file is the hold.
PartLock::PartLock(const std::filesystem::path& path)
{
    std::error_code ec;
    m_held = !std::filesystem::exists(path, ec);
}

PartLock::~PartLock() = default;

bool removeIfAbandoned(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

} // namespace addressdb
