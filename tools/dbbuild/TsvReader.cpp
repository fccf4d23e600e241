#include "TsvReader.h"

#include "TextCodec.h"

#include <cstdio>
#include <vector>

namespace dbbuild {

namespace {
const char* const kHeader = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF";

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}
} // namespace

TsvReader::TsvReader(std::istream& in, Charset charset) : m_in(in), m_charset(charset) {}

void TsvReader::read(const RowSink& sink)
{
    AddressRow row;
    while (next(row))
        sink(row, Place{{}, m_line, "addresses"});
}

void TsvReader::fail(const std::string& what) const
{
    throw InputError("line " + std::to_string(m_line) + ": " + what);
}

bool TsvReader::next(AddressRow& row)
{
    std::string line;
    for (;;) {
        if (!std::getline(m_in, line)) {
            if (m_line == 0)
                throw InputError("the input is empty: the first line must be the header " +
                                 std::string(kHeader));
            return false;
        }
        ++m_line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (m_line == 1) {
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
            if (line != kHeader)
                fail("the header must be CEP, LOGRADOURO, BAIRRO, CIDADE, UF separated by tabs");
            continue;
        }
        if (!line.empty()) break;
    }

    if (!addressdb::isValidUtf8(line)) fail("the text is not valid UTF-8");
    const auto fields = splitTabs(line);
    if (fields.size() != kColumnCount)
        fail("expected " + std::to_string(kColumnCount) + " fields separated by tabs, found " +
             std::to_string(fields.size()));

    for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (fields[i] == "\\N") {
            row.fields[i].reset();
            continue;
        }
        const std::string_view value = fields[i];
        if (m_charset != Charset::Utf8) {
            std::string unused;
            char32_t bad = 0;
            if (!addressdb::utf8ToWindows1252(value, unused, &bad)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
                fail(std::string(kColumnNames[i]) + " has a character that Windows-1252 cannot hold (" +
                     code + "); use --charset UTF8");
            }
        }
        row.fields[i].emplace(value);
    }
    return true;
}

} // namespace dbbuild
