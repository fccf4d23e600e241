#pragma once

#include <filesystem>

namespace addressdb {

// A cache file being written (a ".part"), held by its writer for as long as it writes, so that
// another program (or this one) can tell it from one that a program which ended mid-write left.
class PartLock {
public:
    // Creates `path` (it must not exist) and holds it.
    explicit PartLock(const std::filesystem::path& path);
    ~PartLock();
    PartLock(const PartLock&) = delete;
    PartLock& operator=(const PartLock&) = delete;

    bool held() const { return m_held; }

private:
    bool m_held = false;
    int m_fd = -1;
};

// Removes the part at `path` when no running program holds it; true when it is gone.
bool removeIfAbandoned(const std::filesystem::path& path);

} // namespace addressdb
