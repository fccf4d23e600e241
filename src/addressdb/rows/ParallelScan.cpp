#include "addressdb/rows/ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <exception>
#include <future>
#include <thread>
#include <utility>

#include <QThread>

namespace addressdb {

int scanCores()
{
    // The cores this process may run on (its affinity, not the machine's count): more threads
    // than those only wait for each other. None is left to the display server: on three cores the
    // first screen of rows shows sooner with two scanning threads, but the count comes later.
    static const int cores = std::min(4, std::max(1, QThread::idealThreadCount()));
    return cores;
}

int scanThreads(std::size_t bytes)
{
    constexpr std::size_t kBytesPerThread = 512 * 1024;
    // The division rounds down, so text under 1 MB stays on one thread and 1.2 MB gets two.
    return static_cast<int>(std::clamp<std::size_t>(bytes / kBytesPerThread, 1, static_cast<std::size_t>(scanCores())));
}

namespace {

// The threads kept for the ranges of a run: started on the first run that needs them, each then
// waiting for its next range. A range is handed to its thread whole, with the data it writes, and
// handed back when it ends; the threads share nothing else.
class KeptThreads {
public:
    static KeptThreads& instance()
    {
        static KeptThreads threads(scanCores() - 1);
        return threads;
    }

    ~KeptThreads()
    {
        for (Slot& slot : m_slots) {
            {
                const std::lock_guard<std::mutex> lock(slot.mutex);
                slot.stop = true;
            }
            slot.wake.notify_one();
        }
        for (Slot& slot : m_slots)
            if (slot.thread.joinable()) slot.thread.join();
    }

    int count() const { return static_cast<int>(m_slots.size()); }
    // The threads for one run: none while another thread's run has them.
    std::unique_lock<std::mutex> take() { return std::unique_lock<std::mutex>(m_inUse, std::try_to_lock); }

    void give(int thread, std::function<void()> job)
    {
        Slot& slot = m_slots[static_cast<std::size_t>(thread)];
        if (!slot.thread.joinable()) slot.thread = std::thread([&slot] { serve(slot); });
        {
            const std::lock_guard<std::mutex> lock(slot.mutex);
            slot.job = std::move(job);
            slot.failure = nullptr;
            slot.done = false;
        }
        slot.wake.notify_one();
    }
    // Waits for the job given to `thread`; what it threw, if anything.
    std::exception_ptr wait(int thread)
    {
        Slot& slot = m_slots[static_cast<std::size_t>(thread)];
        std::unique_lock<std::mutex> lock(slot.mutex);
        slot.ended.wait(lock, [&] { return slot.done; });
        return std::exchange(slot.failure, nullptr);
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable wake, ended;
        std::function<void()> job;
        std::exception_ptr failure;
        bool done = true;
        bool stop = false;
        std::thread thread;
    };

    explicit KeptThreads(int count) : m_slots(static_cast<std::size_t>(std::max(0, count))) {}

    static void serve(Slot& slot)
    {
        std::unique_lock<std::mutex> lock(slot.mutex);
        for (;;) {
            slot.wake.wait(lock, [&] { return slot.stop || !slot.done; });
            if (slot.stop) return;
            std::function<void()> job = std::move(slot.job);
            lock.unlock();
            std::exception_ptr failure;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            job = nullptr;
            lock.lock();
            slot.failure = failure;
            slot.done = true;
            slot.ended.notify_one();
        }
    }

    std::mutex m_inUse;
    std::vector<Slot> m_slots; // never resized: each thread holds its slot's address
};

} // namespace

void runInParts(std::size_t count, int parts, const PartRun& run, const std::function<void()>& meanwhile)
{
    parts = std::clamp<int>(parts, 1, static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(count, INT32_MAX))));
    KeptThreads& kept = KeptThreads::instance();
    std::unique_lock<std::mutex> threads;
    if (parts > 1 || meanwhile) threads = kept.take();
    if (threads.owns_lock() && kept.count() > 0) {
        // The ranges are taken in order by whichever thread is free: with work of its own
        // meanwhile, the calling thread takes them too once that work is done, so that no thread
        // is left with two ranges while another waits. Each range writes only what is its own.
        const auto boundary = [count, parts](int part) {
            return count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
        };
        std::atomic<int> next{0};
        const auto takeRanges = [&run, &boundary, &next, parts] {
            for (int part = next.fetch_add(1, std::memory_order_relaxed); part < parts;
                 part = next.fetch_add(1, std::memory_order_relaxed))
                run(part, boundary(part), boundary(part + 1));
        };
        const int used = std::min(kept.count(), meanwhile ? parts : parts - 1);
        for (int thread = 0; thread < used; ++thread)
            kept.give(thread, takeRanges);
        std::exception_ptr failure;
        try {
            if (meanwhile) meanwhile();
            takeRanges();
        } catch (...) {
            failure = std::current_exception();
        }
        for (int thread = 0; thread < used; ++thread)
            if (std::exception_ptr thrown = kept.wait(thread); thrown && !failure) failure = thrown;
        if (failure) std::rethrow_exception(failure);
        return;
    }
    threads = {};
    if (meanwhile) meanwhile();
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

void scanInParts(int rowCount, int threads, const RangeScan& scan, std::vector<uint32_t>& out,
                 const std::function<void()>& meanwhile)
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
            // Filled where it is the range's own: the lists sit side by side, and each row kept would
            // write the cache line the others' ends are in.
            std::vector<uint32_t>& list = part == 0 ? out : lists[static_cast<std::size_t>(part - 1)];
            std::vector<uint32_t> rows = std::move(list);
            if (part > 0) rows.clear();
            try {
                scan(static_cast<int>(first), static_cast<int>(end), rows);
            } catch (...) {
                list = std::move(rows);
                throw;
            }
            list = std::move(rows);
        }, meanwhile);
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
