#include "addressdb/rows/PageStretch.h"

#include <cstdint>
#include <new>

#include <malloc.h>
#include <sys/mman.h>

namespace addressdb {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20; // bytes
}

bool makesStretches()
{
    return true;
}

void* mapStretch(std::size_t length, bool hugePages)
{
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return nullptr; // no address space to spare (strict overcommit)
    // Keep the 2 MB-aligned part; give the slack on either side back.
    auto* start = static_cast<char*>(raw);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
    auto* aligned = reinterpret_cast<char*>((at + kHugePage - 1) / kHugePage * kHugePage);
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    const std::size_t tail = static_cast<std::size_t>(start + length + kHugePage - (aligned + length));
    if (tail > 0) ::munmap(aligned + length, tail);
#if defined(MADV_HUGEPAGE)
    if (hugePages) ::madvise(aligned, length, MADV_HUGEPAGE);
#endif
    return aligned;
}

void* remapStretch(void* data, std::size_t length, std::size_t newLength)
{
    void* p = ::mremap(data, length, newLength, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void unmapStretch(void* data, std::size_t length)
{
    ::munmap(data, length);
}

void returnFreeHeap()
{
    // Every arena's free pages, those of other threads too.
    ::malloc_trim(0);
}

} // namespace addressdb
