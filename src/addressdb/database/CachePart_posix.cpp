#include "addressdb/database/CachePart.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace addressdb {

// An flock, which the system lets go of with the process however it ends.
PartLock::PartLock(const std::filesystem::path& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
{
    m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

PartLock::~PartLock()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool removeIfAbandoned(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Taken: no writer holds it. Removed while held, so that no writer can start on it meanwhile.
    const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return abandoned;
}

} // namespace addressdb
