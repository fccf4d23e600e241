/*
 * Picks the reader for an input and hands it back as an AddressSource. A table of forms pairs each
 * name with a test and a factory, and the lookups by name and by content both walk it, so a form
 * added there is known to both. The demo addresses stay outside the table and can't be chosen by
 * name.
 */
#include "dbbuild/AddressSource.h"

#include "dbbuild/DemoData.h"
#include "dbbuild/DirectoryReader.h"
#include "dbbuild/DumpReader.h"
#include "dbbuild/TsvReader.h"

#include <QCoreApplication>

namespace dbbuild {

namespace fs = std::filesystem;

namespace {

class DemoSource : public AddressSource {
public:
    DemoSource(ImportReport& report, Progress* progress, double scale)
        : AddressSource(report, progress), m_progress(progress), m_scale(scale)
    {
    }
    void read(const RowSink& sink) override
    {
        DemoData data(m_scale);
        AddressRow row;
        for (std::size_t n = 1; data.next(row); ++n) {
            // QT_TRANSLATE_NOOP only marks the text for translation; the literal itself is passed
            // on. The line is the address's number, from 1.
            sink(row, Place{"demo", n, QT_TRANSLATE_NOOP("ceptarn-mkdb", "addresses")});
            if (m_progress) m_progress->row(QT_TRANSLATE_NOOP("ceptarn-mkdb", "reading"), n);
        }
    }

private:
    Progress* m_progress;
    double m_scale;
};

template <typename Reader>
std::unique_ptr<AddressSource> openAs(const fs::path& input, ImportReport& report, Progress* progress)
{
    return std::make_unique<Reader>(input, report, progress);
}

struct Form {
    std::string_view name;
    bool (*recognizes)(const SourceFiles* files);
    std::unique_ptr<AddressSource> (*open)(const fs::path& input, ImportReport& report, Progress* progress);
};

// In the order they are asked whether they recognize an input.
const Form kForms[] = {
    {"directory", &DirectoryReader::recognizes, &openAs<DirectoryReader>},
    {"dump", &DumpReader::recognizes, &openAs<DumpReader>},
    {"tsv", &TsvReader::recognizes, &openAs<TsvReader>},
};

} // namespace

bool AddressSource::isForm(std::string_view name)
{
    for (const Form& form : kForms)
        if (form.name == name) return true;
    return false;
}

std::string_view AddressSource::formOf(const fs::path& input)
{
    // With the error code, a path that can't be examined counts as no folder instead of throwing.
    std::error_code ec;
    std::unique_ptr<SourceFiles> files;
    if (fs::is_directory(input, ec) || SourceFiles::isZip(input)) files = SourceFiles::open(input);
    // The first match wins, so the table's order decides. The pointer is null for an input that is
    // neither folder nor zip, and each test must accept that.
    for (const Form& form : kForms)
        if (form.recognizes(files.get())) return form.name;
    return {};
}

std::unique_ptr<AddressSource> AddressSource::open(std::string_view form, const fs::path& input,
                                                   ImportReport& report, Progress* progress)
{
    for (const Form& f : kForms)
        if (f.name == form) return f.open(input, report, progress);
    throw InputError(QCoreApplication::translate("ceptarn-mkdb", "unknown input form \"%1\"")
                         .arg(QString::fromUtf8(form.data(), form.size()))
                         .toStdString());
}

std::unique_ptr<AddressSource> AddressSource::demo(ImportReport& report, Progress* progress, double scale)
{
    return std::make_unique<DemoSource>(report, progress, scale);
}

} // namespace dbbuild
