#pragma once

#include "dbbuild/AddressRows.h"
#include "dbbuild/ImportReport.h"
#include "dbbuild/Progress.h"
#include "dbbuild/RecordReader.h"

#include <QtGlobal>

#include <filesystem>
#include <memory>
#include <string_view>

namespace dbbuild {

// One form of input the builder reads (the postal directory, the open dump, TSV) or the demo
// addresses. Every source hands its rows to one sink and counts in the report each row it could
// only keep incomplete or had to skip; each form says whether it recognizes an input, so that
// --from may be left out.
class AddressSource {
public:
    virtual ~AddressSource() = default;

    // Every row to `sink`. Throws InputError when the input as a whole cannot be read.
    virtual void read(const RowSink& sink) = 0;

    // A form by the name --from gives it: "directory", "dump" or "tsv".
    static bool isForm(std::string_view name);
    // The form that recognizes `input`: a folder or zip by the files it holds, any other file is
    // TSV. Empty when none does; throws InputError when a folder or zip cannot be read.
    static std::string_view formOf(const std::filesystem::path& input);
    // `input` read as `form`; throws InputError when it cannot be opened as that.
    static std::unique_ptr<AddressSource> open(std::string_view form, const std::filesystem::path& input,
                                               ImportReport& report, Progress* progress);
    // The demo addresses; `scale` their share of the full set (for tests).
    static std::unique_ptr<AddressSource> demo(ImportReport& report, Progress* progress, double scale = 1.0);

protected:
    AddressSource(ImportReport& report, Progress* progress) : m_report(report), m_records(report, progress) {}

    // Kept: text a source gives as UTF-8 that is not, read as Windows-1252 as the lookup reads it.
    static constexpr std::string_view kReadAsWindows1252 =
        QT_TRANSLATE_NOOP("ceptarn-mkdb", "text that is not valid UTF-8, read as Windows-1252");

    ImportReport& m_report;
    RecordReader m_records;
};

} // namespace dbbuild
