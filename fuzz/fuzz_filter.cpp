// Fuzzes the LIKE rules and the SQL literal form of a pattern.
//
// Input: "text\npattern\nwider-length\ncell\ncell...". The first line, as an SQL literal, must
// read back as itself (quotes doubled, wrapped once). The cells (decoded as the database layer decodes text;
// "\N" is NULL) form one column of a row store; the pattern's matches, by value and by the row
// search over the whole column, must equal a plain reference matcher's, and so must the search
// from the rows of a wider pattern whenever the pattern only narrows it, and the search cut into
// ranges on threads of their own.

#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/RowStore.h"
#include "addressdb/rows/TextCodec.h"
#include "support/LikeOracle.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

    {
        const std::string quoted = addressdb::quotedSql(lines[0]);
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] == '\'' && quoted[++i] != '\'') mismatch("a lone quote inside the literal");
            unquoted += quoted[i];
        }
        if (quoted.front() != '\'' || quoted.back() != '\'' || unquoted != lines[0]) mismatch("quotedSql");
    }
    if (lines.size() < 3) return 0;

    const std::string pattern = addressdb::toUtf8(lines[1]);
    if (pattern.size() > 64) return 0;
    const std::u32string patternPoints = testsupport::codePoints(pattern);
    addressdb::RowStore store(std::vector<std::string>{"C"});
    std::vector<bool> expected;
    for (std::size_t i = 3; i < lines.size() && i < 3 + 200; ++i) {
        if (lines[i] == "\\N") {
            store.appendNull(0);
            expected.push_back(false);
        } else {
            const std::string text = addressdb::toUtf8(lines[i]);
            store.appendCell(0, text);
            expected.push_back(testsupport::plainLike(testsupport::codePoints(text), patternPoints));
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
    // The same search cut into ranges on threads of their own.
    std::vector<uint32_t> split;
    addressdb::matchingRows(store, 0, like, nullptr, split, 1 + static_cast<int>(size % 4));
    if (split != want) mismatch("row search in ranges");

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
    // Any pattern typed on from a shorter one ("w%" before "w..."): the rows of the shorter one
    // hold every row of the longer.
    const std::size_t cut =
        lines[2].size() < 2 ? 0 : static_cast<unsigned char>(lines[2][1]) % (pattern.size() + 1);
    const std::string prefix = pattern.substr(0, cut);
    if (addressdb::isValidUtf8(prefix)) {
        const addressdb::LikePattern wider(prefix + "%");
        if (!like.narrows(wider)) mismatch("a pattern does not narrow the one it types on from");
        const std::vector<uint32_t> candidates = addressdb::matchingRows(store, 0, wider);
        if (addressdb::matchingRows(store, 0, like, &candidates) != want) mismatch("narrowed row search");
    }
    return 0;
}
