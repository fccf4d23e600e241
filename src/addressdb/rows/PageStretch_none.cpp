#include "addressdb/rows/PageStretch.h"

#include <cstdlib>

namespace addressdb {

bool makesStretches()
{
    return false;
}

// No stretch is ever made here, so the other two are never called.
void* mapStretch(std::size_t, bool)
{
    return nullptr;
}

void* remapStretch(void*, std::size_t, std::size_t)
{
    std::abort();
}

void unmapStretch(void*, std::size_t) {}

// The heap keeps its free memory here.
void returnFreeHeap() {}

} // namespace addressdb
