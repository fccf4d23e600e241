#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace dbbuild {

// One line on standard error that tells how a long build goes, redrawn a few times a second;
// silent where standard error is not a terminal (a pipe, a log, CI).
class Progress {
public:
    // `enabled` false: every call does nothing.
    explicit Progress(bool enabled);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Standard error is a terminal.
    static bool stderrIsTerminal();

    // Called once per row: `rows` so far of `what` (a file name, "writing"); `total` when known.
    void row(std::string_view what, std::size_t rows, std::size_t total = 0)
    {
        if (m_enabled && (++m_calls & 0xFFF) == 0) maybeDraw(what, rows, total);
    }
    void clear();

private:
    void maybeDraw(std::string_view what, std::size_t rows, std::size_t total);

    using Clock = std::chrono::steady_clock;
    bool m_enabled;
    std::size_t m_calls = 0;
    Clock::time_point m_last;
    std::string m_what;
    Clock::time_point m_whatStart;
    std::size_t m_whatStartRows = 0;
    bool m_drawn = false;
};

} // namespace dbbuild
