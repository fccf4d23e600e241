#pragma once

#include <cstddef>

namespace addressdb {

// Address space for a large PodBuffer, where the platform can reserve it without backing it: a
// stretch aligned for 2 MB pages that fills without moving, one fault per huge page where the
// kernel gives them. Where it cannot, mapStretch returns null and the buffer stays on the heap.

// Whether this build makes stretches at all (else every buffer is on the heap, where a buffer
// refilled may move).
bool makesStretches();
// A stretch of `length` bytes (a multiple of 2 MB), or null when there is none. `hugePages`: backed
// by 2 MB pages where the kernel has them, which it may first make by moving others (tens of
// milliseconds at times): for memory filled bit by bit, not for memory filled at once.
void* mapStretch(std::size_t length, bool hugePages = true);
// The stretch at `data` (`length` bytes) made `newLength` long, its pages moved, not copied;
// throws std::bad_alloc when it cannot be.
void* remapStretch(void* data, std::size_t length, std::size_t newLength);
// Gives `length` bytes at `data` (part or all of a stretch, page-aligned) back.
void unmapStretch(void* data, std::size_t length);

// Hands the heap's free memory back to the system, after work that freed much of it (where the
// platform's allocator would otherwise keep it for the process).
void returnFreeHeap();

} // namespace addressdb
