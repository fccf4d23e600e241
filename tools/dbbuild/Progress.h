#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbbuild {

// A build stopped on the user's word (Progress::cancel): nothing of it is kept.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

// How a long build goes: one line on standard error, redrawn a few times a second (silent where
// standard error is not a terminal: a pipe, a log, CI), and for a window what it shows. A build
// may be cancelled from another thread: the next report of a row or a step throws Cancelled.
class Progress {
public:
    using Clock = std::chrono::steady_clock;

    // What a window shows: the step under way (translated), the rows read so far, the rows written
    // of `total` (0 until writing starts).
    struct State {
        std::string step;
        std::size_t read = 0;
        std::size_t written = 0;
        std::size_t total = 0;
    };
    // Told on the build's thread, at most every tenth of a second and at each new step.
    using Observer = std::function<void(const State&)>;

    // `enabled` false: nothing is drawn. The line goes to `out`, timed by `now`.
    explicit Progress(bool enabled, std::FILE* out = stderr,
                      std::function<Clock::time_point()> now = &Clock::now);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Standard error is a terminal.
    static bool stderrIsTerminal();

    void setObserver(Observer observer);
    // Asks the build to stop; safe from any thread.
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }

    // Called once per row: `rows` so far of `what` (a file name, "writing"); `total` when known.
    // The count goes on from file to file of one phase (reading), and starts again with the next
    // (writing); the rate shown is over the phase.
    void row(std::string_view what, std::size_t rows, std::size_t total = 0)
    {
        // Looked at every 4,096 rows, and as soon as a count starts again.
        if (m_active && (rows >= m_checkAt || rows < m_checkedAt)) maybeDraw(what, rows, total);
    }
    // A step without rows to count (creating the indexes, waiting for a file), marked for
    // translation; throws Cancelled when the build was cancelled.
    void step(std::string_view what);
    void clear();

private:
    void maybeDraw(std::string_view what, std::size_t rows, std::size_t total);
    void tell(std::string_view what, Clock::time_point now, bool always);

    bool m_enabled;
    bool m_active;
    std::FILE* m_out;
    std::function<Clock::time_point()> m_now;
    Observer m_observer;
    std::atomic<bool> m_cancelled{false};
    std::size_t m_checkedAt = 0;
    std::size_t m_checkAt = 4096;
    Clock::time_point m_last;
    Clock::time_point m_told;
    State m_state;
    bool m_inPhase = false;
    Clock::time_point m_phaseStart;
    std::size_t m_phaseStartRows = 0;
    std::size_t m_lastRows = 0;
    bool m_drawn = false;
};

} // namespace dbbuild
