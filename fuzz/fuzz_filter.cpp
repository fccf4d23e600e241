// Fuzzes the filter's text form and the LIKE rules.
//
// Input: "expression\npattern\nwider-length\ncell\ncell...". The expression goes to the parser
// (which may refuse it, never crash). The cells (decoded as the database layer decodes text;
// "\N" is NULL) form one column of a row store; the pattern's matches, by value and by the row
// search over the whole column, must equal a plain reference matcher's, and so must the search
// from the rows of a wider pattern whenever the pattern only narrows it.

#include "DatabaseError.h"
#include "LikeFilter.h"
#include "RowStore.h"
#include "TextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::u32string codePoints(std::string_view utf8) // valid UTF-8 only
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Wildcard matching by dynamic programming: "%" any run, "_" one code point.
bool referenceLike(std::u32string_view text, std::u32string_view pattern)
{
    std::vector<char> row(text.size() + 1, 0), next(text.size() + 1, 0);
    row[0] = 1;
    for (char32_t p : pattern) {
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t t = 0; t <= text.size(); ++t) {
            if (p == U'%')
                next[t] = row[t] || (t > 0 && next[t - 1]);
            else if (t > 0)
                next[t] = row[t - 1] && (p == U'_' || p == text[t - 1]);
        }
        row.swap(next);
    }
    return row[text.size()] != 0;
}

[[noreturn]] void mismatch(const char* what)
{
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\n', start);
        lines.push_back(input.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }

    try {
        const addressdb::FilterExpression parsed = addressdb::parseFilterExpression(lines[0]);
        if (parsed.column.empty()) mismatch("parsed a filter without a column");
    } catch (const addressdb::DatabaseError&) {
    }
    if (lines.size() < 3) return 0;

    const std::string pattern = addressdb::toUtf8(lines[1]);
    if (pattern.size() > 64) return 0;
    const std::u32string patternPoints = codePoints(pattern);
    addressdb::RowStore store(std::vector<std::string>{"C"});
    std::vector<bool> expected;
    for (std::size_t i = 3; i < lines.size() && i < 3 + 200; ++i) {
        if (lines[i] == "\\N") {
            store.appendNull(0);
            expected.push_back(false);
        } else {
            const std::string text = addressdb::toUtf8(lines[i]);
            store.appendCell(0, text);
            expected.push_back(referenceLike(codePoints(text), patternPoints));
        }
        store.endRow();
    }

    const addressdb::LikePattern like(pattern);
    std::vector<uint32_t> want;
    for (int row = 0; row < store.rowCount(); ++row) {
        if (!store.isNull(row, 0) &&
            like.matches(store.text(row, 0)) != expected[static_cast<std::size_t>(row)])
            mismatch("LikePattern::matches");
        if (expected[static_cast<std::size_t>(row)]) want.push_back(static_cast<uint32_t>(row));
    }
    if (addressdb::matchingRows(store, 0, like) != want) mismatch("row search");

    // A wider pattern: the first k bytes of the literal, when that is whole UTF-8.
    if (like.isSubstring()) {
        const std::size_t k =
            lines[2].empty() ? 0 : static_cast<unsigned char>(lines[2][0]) % (like.literal().size() + 1);
        const std::string widerLiteral = like.literal().substr(0, k);
        if (addressdb::isValidUtf8(widerLiteral)) {
            const addressdb::LikePattern wider("%" + widerLiteral + "%");
            if (!like.narrows(wider)) mismatch("a prefix does not widen");
            const std::vector<uint32_t> candidates = addressdb::matchingRows(store, 0, wider);
            if (addressdb::matchingRows(store, 0, like, &candidates) != want) mismatch("narrowed row search");
        }
    }
    return 0;
}
