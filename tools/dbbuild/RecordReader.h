#pragma once

#include "dbbuild/ImportReport.h"
#include "dbbuild/Progress.h"
#include "dbbuild/SourceFiles.h"

#include <QtGlobal>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbbuild {

// The fields of `line` between each `separator`, into `fields`; no quoting.
inline void splitFields(std::string_view line, char separator, std::vector<std::string_view>& fields)
{
    fields.clear();
    for (std::size_t start = 0;;) {
        const std::size_t at = line.find(separator, start);
        fields.push_back(
            line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return;
        start = at + 1;
    }
}

// The one reading loop of the text sources: every line that is not blank is split into a record
// by the source's own splitter; a record it refuses is counted as skipped, with its reason and
// place, and every other is taken, with the progress line told per row.
class RecordReader {
public:
    RecordReader(ImportReport& report, Progress* progress) : m_report(report), m_progress(progress) {}

    // `split(line, lines)` splits the record that starts with `line` (reading on from `lines`
    // where one spans several) and returns why it cannot be taken, or an empty reason;
    // `take(place)` takes a record that can. `file` empty: the input is this one file.
    template <typename Split, typename Take>
    void read(LineReader& lines, std::string_view file, std::string_view kind, Split&& split, Take&& take)
    {
        const std::string shown(file.empty() ? std::string_view(QT_TRANSLATE_NOOP("ceptarn-mkdb", "reading"))
                                             : baseName(file));
        std::string_view line;
        s_reading.file.assign(file.empty() ? std::string_view("") : file);
        s_reading.active = true;
        while (lines.next(line)) {
            s_reading.line = lines.lineNumber();
            const Place place{file, lines.lineNumber(), kind};
            if (lines.tooLong()) {
                m_report.skipped(kTooLong, place);
                continue;
            }
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            if (const std::string_view skipped = split(line, lines); !skipped.empty()) {
                m_report.skipped(skipped, place);
                continue;
            }
            take(place);
            if (m_progress) m_progress->row(shown, ++m_rows);
        }
        s_reading.active = false;
    }

    // Where the reading is (or was, when it failed), for a failure that has no place of its own to
    // tell (the memory running out): the place, or empty when no file is being read.
    static std::string placeBeingRead()
    {
        return s_reading.active ? placeText(Place{s_reading.file, s_reading.line, {}}) : std::string();
    }

    // A line longer than LineReader's bound: none of the sources' records comes near it.
    static constexpr std::string_view kTooLong =
        QT_TRANSLATE_NOOP("ceptarn-mkdb", "a line longer than any record of its source can be");

    // The same for the file `file` of `files`.
    template <typename Split, typename Take>
    void read(SourceFiles& files, const std::string& file, std::string_view kind, Split&& split, Take&& take)
    {
        const auto stream = files.openFile(file);
        LineReader lines(*stream);
        read(lines, file, kind, std::forward<Split>(split), std::forward<Take>(take));
    }

private:
    struct Reading {
        std::string file;
        std::size_t line;
        bool active;
    };
    static inline Reading s_reading{{}, 0, false};

    ImportReport& m_report;
    Progress* m_progress;
    std::size_t m_rows = 0;
};

} // namespace dbbuild
