/*
 * Reads addresses from a tab-separated file and passes them to a sink one row at a time. The
 * constructor opens the file; read checks the header and then gives m_records two callbacks, one
 * that splits a line into m_fields and one that turns those fields into a row. The stream is never
 * rewound, so an object serves for one call of read.
 */
#include "dbbuild/TsvReader.h"

#include "addressdb/rows/TextCodec.h"

#include <QCoreApplication>

namespace dbbuild {

namespace {

const std::string_view kHeader = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF";
// Five values as long as a column holds, of characters of four bytes, and their tabs.
constexpr std::size_t kMaxLine = 1 << 20;

} // namespace

TsvReader::TsvReader(const std::filesystem::path& input, ImportReport& report, Progress* progress)
    : AddressSource(report, progress), m_in(SourceFiles::openPlainFile(input))
{
}

void TsvReader::read(const RowSink& sink)
{
    LineReader lines(*m_in, kMaxLine);
    std::string_view header;
    if (!lines.next(header))
        throw InputError(QCoreApplication::translate(
                             "ceptarn-mkdb", "the input is empty: the first line must be the header %1")
                             .arg(QString::fromUtf8(kHeader.data(), kHeader.size()))
                             .toStdString());
    // The match is exact, in letter case, order and tabs; a byte-order mark is already gone by
    // now.
    if (header != kHeader)
        throw InputError(
            QCoreApplication::translate(
                "ceptarn-mkdb",
                "line 1: the header must be CEP, LOGRADOURO, BAIRRO, CIDADE, UF separated by tabs")
                .toStdString());

    // One row serves all the records, so its strings can keep their memory. A sink that needs the
    // values later must copy them.
    AddressRow row;
    // Returns the reason a line is refused, or an empty view when it has its five fields. m_fields
    // holds views, good only while the line's text is.
    const auto split = [&](std::string_view line, LineReader&) -> std::string_view {
        splitFields(line, '\t', m_fields);
        if (m_fields.size() < kColumnCount)
            return QT_TRANSLATE_NOOP("ceptarn-mkdb", "a line with fewer than 5 tab-separated fields");
        if (m_fields.size() > kColumnCount)
            return QT_TRANSLATE_NOOP("ceptarn-mkdb", "a line with more than 5 tab-separated fields");
        return {};
    };
    m_records.read(lines, {}, QT_TRANSLATE_NOOP("ceptarn-mkdb", "addresses"), split, [&](const Place& place) {
        bool utf8 = true;
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            if (m_fields[c] == "\\N") {
                row.fields[c].reset();
                continue;
            }
            // Only a field that was NULL in the row before needs a new string.
            if (!row.fields[c]) row.fields[c].emplace();
            // With &= each field is converted even after one has proved not to be UTF-8, and the
            // row is reported once rather than once per field.
            utf8 &= addressdb::assignAsUtf8(*row.fields[c], m_fields[c]);
        }
        if (!utf8) m_report.kept(kReadAsWindows1252, place);
        sink(row, place);
    });
}

} // namespace dbbuild
