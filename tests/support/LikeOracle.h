#pragma once

#include "addressdb/rows/TextCodec.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The code points of valid UTF-8.
inline std::u32string codePoints(std::string_view utf8)
{
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end)
        out += addressdb::nextCodePoint(p, end);
    return out;
}

// The LIKE rules written out plainly, to check the real matcher against: on code points, "%" any
// run of them, "_" exactly one, anything else itself, case-sensitively; the whole text must match.
// Dynamic programming over (pattern so far, text so far), so a pattern of many "%" stays quick.
inline bool plainLike(std::u32string_view text, std::u32string_view pattern)
{
    std::vector<char> row(text.size() + 1, 0), next(text.size() + 1, 0);
    row[0] = 1; // the empty pattern matches the empty start of the text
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

inline bool plainLike(std::string_view utf8Text, std::string_view utf8Pattern)
{
    return plainLike(codePoints(utf8Text), codePoints(utf8Pattern));
}

} // namespace testsupport
