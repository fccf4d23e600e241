#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace dbbuild {

// One line on standard error that tells how a long build goes, redrawn a few times a second;
// silent where standard error is not a terminal (a pipe, a log, CI).
class Progress {
public:
    using Clock = std::chrono::steady_clock;

    // `enabled` false: every call does nothing. The line goes to `out`, timed by `now`.
    explicit Progress(bool enabled, std::FILE* out = stderr,
                      std::function<Clock::time_point()> now = &Clock::now);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Standard error is a terminal.
    static bool stderrIsTerminal();

    // Called once per row: `rows` so far of `what` (a file name, "writing"); `total` when known.
    // The count goes on from file to file of one phase (reading), and starts again with the next
    // (writing); the rate shown is over the phase.
    void row(std::string_view what, std::size_t rows, std::size_t total = 0)
    {
        if (m_enabled && (++m_calls & 0xFFF) == 0) maybeDraw(what, rows, total);
    }
    void clear();

private:
    void maybeDraw(std::string_view what, std::size_t rows, std::size_t total);

    bool m_enabled;
    std::FILE* m_out;
    std::function<Clock::time_point()> m_now;
    std::size_t m_calls = 0;
    Clock::time_point m_last;
    bool m_inPhase = false;
    Clock::time_point m_phaseStart;
    std::size_t m_phaseStartRows = 0;
    std::size_t m_lastRows = 0;
    bool m_drawn = false;
};

} // namespace dbbuild
