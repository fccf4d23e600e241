#include "addressdb/rows/ParallelScan.h"

#include <algorithm>
#include <exception>
#include <future>
#include <thread>

namespace addressdb {

int scanCores()
{
    static const int cores = std::min(4, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return cores;
}

int scanThreads(std::size_t bytes)
{
    constexpr std::size_t kBytesPerThread = 512 * 1024;
    return static_cast<int>(std::clamp<std::size_t>(bytes / kBytesPerThread, 1, static_cast<std::size_t>(scanCores())));
}

void runInParts(std::size_t count, int parts, const PartRun& run)
{
    parts = std::clamp<int>(parts, 1, static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(count, INT32_MAX))));
    if (parts == 1) {
        run(0, 0, count);
        return;
    }
    const auto boundary = [&](int part) { return count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts); };
    std::exception_ptr failure;
    {
        std::vector<std::future<void>> running;
        running.reserve(static_cast<std::size_t>(parts - 1));
        try {
            for (int part = 1; part < parts; ++part)
                running.push_back(std::async(std::launch::async, [&run, part, first = boundary(part),
                                                                  end = boundary(part + 1)] { run(part, first, end); }));
            run(0, 0, boundary(1));
        } catch (...) {
            failure = std::current_exception();
        }
        for (std::future<void>& range : running) {
            try {
                range.get();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void scanInParts(int rowCount, int threads, const RangeScan& scan, std::vector<uint32_t>& out)
{
    out.clear();
    const int parts = std::clamp(threads, 1, std::max(1, rowCount));
    // The other ranges' lists belong to the calling thread and keep their memory from one scan to
    // the next: fresh memory for a UF's worth of row numbers costs more in page faults than the scan.
    thread_local std::vector<std::vector<uint32_t>> kept;
    std::vector<std::vector<uint32_t>>& lists = kept; // this thread's, handed to the others
    if (lists.size() < static_cast<std::size_t>(parts - 1)) lists.resize(static_cast<std::size_t>(parts - 1));
    try {
        runInParts(static_cast<std::size_t>(rowCount), parts, [&](int part, std::size_t first, std::size_t end) {
            std::vector<uint32_t>& rows = part == 0 ? out : lists[static_cast<std::size_t>(part - 1)];
            if (part > 0) rows.clear();
            scan(static_cast<int>(first), static_cast<int>(end), rows);
        });
    } catch (...) {
        out.clear();
        throw;
    }
    std::size_t total = out.size();
    for (int part = 1; part < parts; ++part)
        total += lists[static_cast<std::size_t>(part - 1)].size();
    out.reserve(total);
    for (int part = 1; part < parts; ++part) {
        const std::vector<uint32_t>& rows = lists[static_cast<std::size_t>(part - 1)];
        out.insert(out.end(), rows.begin(), rows.end());
    }
}

} // namespace addressdb
