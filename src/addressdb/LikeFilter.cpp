/*
 * Turns the text of a LIKE filter into a column name and a pattern, then finds the rows of a
 * RowStore whose cell in that column matches. A pattern is sorted once, when built, into plain
 * substring or general, and matchingRows chooses its path by that: it tests the candidates it is
 * given, tests row by row, or scans the column's whole buffer. NULL cells match on none of these
 * paths, and row numbers come out in the order the rows were visited.
 */
#include "LikeFilter.h"

#include "DatabaseError.h"
#include "RowStore.h"

#include <algorithm>
#include <cstring>

namespace addressdb {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Steps over one UTF-8 character: continuation bytes have the form 10xxxxxx, so from the first
// byte of "é" (C3 A9) the index moves by 2.
std::size_t nextCodePoint(std::string_view s, std::size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Both branches give a pointer to the first hit inside haystack, or null; memmem is a GNU
// extension, hence the fallback.
const char* findBytes(std::string_view haystack, std::string_view needle)
{
#if defined(__GLIBC__)
    return static_cast<const char*>(memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
#else
    const std::size_t at = haystack.find(needle);
    return at == std::string_view::npos ? nullptr : haystack.data() + at;
#endif
}

[[noreturn]] void invalidFilter(std::string_view text)
{
    throw DatabaseError("Invalid filter expression: " + std::string(text));
}

} // namespace

FilterExpression parseFilterExpression(std::string_view text)
{
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && isSpace(text[i]))
            ++i;
    };
    skipSpace();
    if (i >= text.size() || text[i] != '(') invalidFilter(text);
    ++i;
    skipSpace();
    if (i >= text.size() || !isIdentStart(text[i])) invalidFilter(text);
    const std::size_t nameStart = i;
    while (i < text.size() && isIdentChar(text[i]))
        ++i;
    FilterExpression result;
    result.column.assign(text.substr(nameStart, i - nameStart));

    const std::size_t beforeLike = i;
    skipSpace();
    // At least one blank must part the name from LIKE. The length test comes before the loop
    // because that reads four characters unchecked.
    if (i == beforeLike || text.size() - i < 4) invalidFilter(text);
    // Setting bit 0x20 lowers an ASCII letter, so LIKE, Like and like all pass.
    for (int k = 0; k < 4; ++k)
        if ((text[i + k] | 0x20) != "like"[k]) invalidFilter(text);
    i += 4;
    const std::size_t afterLike = i;
    skipSpace();
    if (i == afterLike || i >= text.size() || text[i] != '\'') invalidFilter(text);
    ++i;
    for (;;) {
        if (i >= text.size()) invalidFilter(text);
        // A doubled quote stands for one quote in the pattern and a single one ends it: 'D''Avila'
        // yields D'Avila.
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                result.pattern.push_back('\'');
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        result.pattern.push_back(text[i++]);
    }
    skipSpace();
    if (i >= text.size() || text[i] != ')') invalidFilter(text);
    ++i;
    skipSpace();
    // Nothing may follow the closing parenthesis, so two conditions joined by "or" are refused
    // rather than cut short.
    if (i != text.size()) invalidFilter(text);
    return result;
}

// Does the reverse of the parser's quote handling: O'x becomes 'O''x'.
std::string quotedSql(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

// "%ana%" becomes a substring search for "ana", while "%a_b%" and "ana%" stay general. "%%" is a
// substring pattern with an empty literal, which matchingRows has to treat apart.
LikePattern::LikePattern(std::string pattern) : m_pattern(std::move(pattern))
{
    const std::string_view p = m_pattern;
    if (p.size() >= 2 && p.front() == '%' && p.back() == '%') {
        const std::string_view inner = p.substr(1, p.size() - 2);
        if (inner.find_first_of("%_") == std::string_view::npos) {
            m_substring = true;
            m_literal.assign(inner);
        }
    }
}

bool LikePattern::matches(std::string_view text) const
{
    if (m_substring) return text.find(m_literal) != std::string_view::npos;
    return matchGeneral(text);
}

// Matches greedily and remembers just the last "%", which is enough: an earlier one never needs to
// take more once a later one has been reached. With "%ab" on "aab", the "b" fails at index 1, the
// "%" takes one "a", and "ab" then matches from index 1.
bool LikePattern::matchGeneral(std::string_view t) const
{
    const std::string_view p = m_pattern;
    std::size_t pi = 0, ti = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && p[pi] == '_') {
            ++pi;
            ti = nextCodePoint(t, ti);
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (starP != std::string_view::npos) {
            // Let the last "%" take one more character and try again from there.
            pi = starP + 1;
            // Moves by a whole character, so that a following "_" can't start in the middle of
            // one.
            starT = nextCodePoint(t, starT);
            ti = starT;
        } else {
            return false;
        }
    }
    // The text is used up; what is left of the pattern may only be "%", which also matches
    // nothing.
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

// Whatever contains "anab" also contains "ana", so "%anab%" narrows "%ana%". Equal literals count
// too; general patterns never do.
bool LikePattern::narrows(const LikePattern& wider) const
{
    return m_substring && wider.m_substring && m_literal.find(wider.m_literal) != std::string::npos;
}

std::vector<uint32_t> matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                                   const std::vector<uint32_t>* candidates)
{
    std::vector<uint32_t> rows;
    if (candidates) {
        for (uint32_t row : *candidates)
            if (!store.isNull(row, column) && pattern.matches(store.text(row, column))) rows.push_back(row);
        return rows;
    }

    const int n = store.rowCount();
    // An empty literal would hit at every byte yet never inside an empty cell, which must pass as
    // well, so it is tested row by row.
    if (!pattern.isSubstring() || pattern.literal().empty()) {
        for (int row = 0; row < n; ++row)
            if (!store.isNull(row, column) && pattern.matches(store.text(row, column)))
                rows.push_back(static_cast<uint32_t>(row));
        return rows;
    }

    // Substring: search the column's buffer in one pass and map each hit to its row. The cells lie
    // back to back, so a hit that runs past its row's end is no match; look again one byte on.
    const std::string_view bytes = store.columnBytes(column);
    const std::span<const uint32_t> ends = store.columnEnds(column);
    const std::string& needle = pattern.literal();
    std::size_t pos = 0;
    auto rowEnd = ends.begin() + 1;
    // With the cells "ana" and "nas" the buffer is "ananas" and the ends are 0, 3, 6. "nan" hits
    // at 1 but would end at 4, past row 0's end of 3, so it is dropped; "nas" hits at 3 and ends
    // at 6, which gives row 1.
    while (pos + needle.size() <= bytes.size()) {
        const char* hit = findBytes(bytes.substr(pos), needle);
        if (!hit) break;
        const auto at = static_cast<uint32_t>(hit - bytes.data());
        // Hits only move forward, so the search goes on from the last end found. Taking the first
        // end greater than the hit skips empty and NULL cells, whose end equals their start.
        rowEnd = std::upper_bound(rowEnd, ends.end(), at);
        const auto row = static_cast<uint32_t>(rowEnd - ends.begin() - 1);
        if (at + needle.size() <= *rowEnd) {
            rows.push_back(row);
            // Going on from the row's end lists a row once, however many hits it holds.
            pos = *rowEnd;
        } else {
            // Skipping the whole needle could lose a match: for "aa" in the cells "a" and "aa",
            // the hit at 0 crosses a border and the real one starts at 1.
            pos = at + 1;
        }
    }
    return rows;
}

} // namespace addressdb
