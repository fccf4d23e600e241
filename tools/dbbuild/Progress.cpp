#include "dbbuild/Progress.h"

#include "dbbuild/ImportReport.h"
#include "dbbuild/Translated.h"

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

Progress::Progress(bool enabled, std::FILE* out, std::function<Clock::time_point()> now)
    : m_enabled(enabled), m_active(enabled), m_out(out), m_now(std::move(now)), m_last(m_now()),
      m_told(m_last)
{
}

bool Progress::stderrIsTerminal()
{
    return CEPTARN_ISATTY(CEPTARN_FILENO(stderr)) != 0;
}

void Progress::setObserver(Observer observer)
{
    m_observer = std::move(observer);
    // Rows are counted for the observer and for a cancel, drawn or not.
    m_active = true;
}

void Progress::step(std::string_view what)
{
    if (cancelled()) throw Cancelled();
    m_state.step = translated(std::string(what));
    if (m_observer) tell(what, m_now(), true);
}

void Progress::tell(std::string_view what, Clock::time_point now, bool always)
{
    if (!always && now - m_told < std::chrono::milliseconds(100)) return;
    m_told = now;
    (void)what;
    m_observer(m_state);
}

void Progress::maybeDraw(std::string_view what, std::size_t rows, std::size_t total)
{
    m_checkedAt = rows;
    m_checkAt = rows + 4096;
    if (cancelled()) throw Cancelled();
    const auto now = m_now();
    // A count that starts again is the next phase. Files alone do not start one: the dump's are
    // read in a fraction of a second each, too short to measure a rate over.
    const bool newPhase = !m_inPhase || rows < m_lastRows;
    if (newPhase) {
        m_inPhase = true;
        m_phaseStart = now;
        m_phaseStartRows = rows;
    }
    m_lastRows = rows;
    // `what` is a file name or a phase marked for translation ("reading", "writing").
    const std::string phase = translated(std::string(what));
    if (m_observer) {
        const bool newStep = phase != m_state.step;
        if (total) {
            m_state.written = rows;
            m_state.total = total;
        } else {
            m_state.read = rows;
        }
        m_state.step = phase;
        tell(what, now, newStep);
    }
    if (!m_enabled || now - m_last < std::chrono::milliseconds(250)) return;
    m_last = now;
    const double seconds = std::chrono::duration<double>(now - m_phaseStart).count();
    std::string line = total ? fill(QCoreApplication::translate("ceptarn-mkdb", "%1: %2 of %3 rows"),
                                    {phase, withThousands(rows), withThousands(total)})
                             : fill(QCoreApplication::translate("ceptarn-mkdb", "%1: %2 rows"),
                                    {phase, withThousands(rows)});
    if (seconds >= 0.2)
        line = fill(QCoreApplication::translate("ceptarn-mkdb", "%1, %2 rows/s"),
                    {line, withThousands(static_cast<std::size_t>((rows - m_phaseStartRows) / seconds))});
    std::fprintf(m_out, "\r%-79.79s", line.c_str());
    std::fflush(m_out);
    m_drawn = true;
}

void Progress::clear()
{
    if (!m_drawn) return;
    std::fprintf(m_out, "\r%79s\r", "");
    std::fflush(m_out);
    m_drawn = false;
}

} // namespace dbbuild
