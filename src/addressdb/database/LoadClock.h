#pragma once

#include <atomic>
#include <chrono>

namespace addressdb {

// The time a load's own waits are measured in (the silence watch, the retry window after a lost
// link): the steady clock, which a test may move on to end such a wait at once instead of sitting
// it out. The pause between attaches and the wait for a load's thread to end stay in real time.
class LoadClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    time_point now() const { return std::chrono::steady_clock::now() + duration(m_ahead.load()); }
    // Every time read from now on is `by` later.
    void advance(duration by) { m_ahead += by.count(); }

private:
    std::atomic<duration::rep> m_ahead{0}; // read on the load's threads, moved by a test's
};

} // namespace addressdb
