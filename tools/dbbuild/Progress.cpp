#include "Progress.h"

#include "ImportReport.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define CEPTARN_ISATTY _isatty
#define CEPTARN_FILENO _fileno
#else
#include <unistd.h>
#define CEPTARN_ISATTY isatty
#define CEPTARN_FILENO fileno
#endif

namespace dbbuild {

Progress::Progress(bool enabled) : m_enabled(enabled), m_last(Clock::now()) {}

bool Progress::stderrIsTerminal()
{
    return CEPTARN_ISATTY(CEPTARN_FILENO(stderr)) != 0;
}

void Progress::maybeDraw(std::string_view what, std::size_t rows, std::size_t total)
{
    const auto now = Clock::now();
    if (what != m_what) {
        m_what = what;
        m_whatStart = now;
        m_whatStartRows = rows;
    }
    if (now - m_last < std::chrono::milliseconds(250)) return;
    m_last = now;
    const double seconds = std::chrono::duration<double>(now - m_whatStart).count();
    std::string line = m_what + ": " + withThousands(rows);
    if (total) line += " of " + withThousands(total);
    line += " rows";
    if (seconds >= 0.2)
        line +=
            ", " + withThousands(static_cast<std::size_t>((rows - m_whatStartRows) / seconds)) + " rows/s";
    std::fprintf(stderr, "\r%-79.79s", line.c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void Progress::clear()
{
    if (!m_drawn) return;
    std::fprintf(stderr, "\r%79s\r", "");
    std::fflush(stderr);
    m_drawn = false;
}

} // namespace dbbuild
