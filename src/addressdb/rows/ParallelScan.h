#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace addressdb {

// A scan of rows [first, end) that appends the rows it keeps to `rows`, in ascending order.
using RangeScan = std::function<void(int first, int end, std::vector<uint32_t>& rows)>;

// The threads a scan may use on this computer: one per core this process may run on, at most four.
int scanCores();

// How many threads a scan over `bytes` of text is worth on this computer: one per core, at most
// four, and one per 512 KB at most (starting a thread costs tens of microseconds).
int scanThreads(std::size_t bytes);

// Runs `run(part, first, end)` over [0, count) cut into `parts` ranges of about equal size, taken
// in order (part 0 first) by the threads as each comes free, the calling thread among them. An
// exception thrown by a range is thrown here, after every range has ended.
//
// With `meanwhile`, the calling thread runs it while the others start on the ranges, then takes
// the ranges still left: work that does not need the ranges' results is done during them. Without
// other threads, `meanwhile` runs first. An exception it throws is thrown here too, after every
// range has ended.
//
// The other threads are kept from one run to the next (starting threads for each run cost more
// than a keystroke's ranges); while one thread runs its ranges there, another's are run on threads
// started for them.
using PartRun = std::function<void(int part, std::size_t first, std::size_t end)>;
void runInParts(std::size_t count, int parts, const PartRun& run, const std::function<void()>& meanwhile = {});

// Runs `scan` over the rows [0, rowCount) cut into `threads` ranges of about equal size, each on a
// thread of its own (the calling thread takes the first, or runs `meanwhile` as runInParts does),
// and gives in `out` (emptied first) the rows of each range after those of the range before: the
// list one scan over all the rows gives. An exception thrown by a range's scan is thrown here,
// after every range has ended.
void scanInParts(int rowCount, int threads, const RangeScan& scan, std::vector<uint32_t>& out,
                 const std::function<void()>& meanwhile = {});

} // namespace addressdb
