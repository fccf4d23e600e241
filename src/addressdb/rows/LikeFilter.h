#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

class RowStore;

// The LIKE rules of the row filter: "%" matches any run of characters (none included), "_" exactly
// one character (a code point), anything else itself, case-sensitively; the whole value must match.
class LikePattern {
public:
    explicit LikePattern(std::string pattern);

    bool matches(std::string_view text) const;
    const std::string& pattern() const { return m_pattern; }

    // "%text%" with no other wildcard: a plain substring test for `literal()`.
    bool isSubstring() const { return m_substring; }
    const std::string& literal() const { return m_literal; }

    // True when every value this pattern matches is also matched by `wider`, so that the rows
    // matching this pattern can be found among the rows that matched `wider`: a longer substring,
    // or a pattern that starts with what `wider` has before its last "%" (typing on).
    bool narrows(const LikePattern& wider) const;

    // A run of plain characters every matching value holds (of a pattern that is no substring
    // test), for finding the rows worth testing; empty when the pattern has none. `column` picks
    // the run its values hold least often (sampled).
    std::string_view requiredRun(std::string_view column) const;

private:
    bool matchSegments(std::string_view text) const;

    std::string m_pattern;
    std::string m_literal;
    bool m_substring = false;
    // The pattern with each run of "%" made one, cut at its "%": the parts between, each of plain
    // characters and "_", and whether the first and the last are held to the value's ends.
    std::vector<std::string> m_segments;
    bool m_anchoredStart = false;
    bool m_anchoredEnd = false;
    bool m_hasPercent = false;
    std::size_t m_minBytes = 0;    // the shortest value that can match, in bytes
    std::size_t m_underscores = 0; // every "_" of the pattern
    bool m_plainFree = false;      // nothing but "%" and "_": only the length tells
    std::vector<std::string> m_runs; // the runs of plain characters
};

// The first place of `needle` in [p, end), or null: the search the filter runs over a column, for
// any text.
const char* findSubstring(const char* p, const char* end, std::string_view needle);

// The rows of `column` that match, in row order. With `candidates`, only those rows (ascending)
// are tested. A NULL value never matches.
std::vector<uint32_t> matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                                   const std::vector<uint32_t>* candidates = nullptr);
// The same into `out` (emptied first), whose memory is used again: a fresh block for a UF's worth of
// row numbers costs more in page faults than the search that fills it. A pass over the whole
// column runs on `threads` threads, each over a range of rows (0: as many as the column's size is
// worth here, scanThreads); the rows are the same, in the same order, for any number.
// `meanwhile`, when given, runs once on the calling thread while the other threads pass over the
// column (runInParts), or first where the search is not cut into ranges; it must not read `out`.
void matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                  const std::vector<uint32_t>* candidates, std::vector<uint32_t>& out, int threads = 0,
                  const std::function<void()>& meanwhile = {});

// The first `count` rows of `column` that contain the literal of a substring pattern ("%text%"),
// looked for in the first `withinRows` rows only, into `out`; true when all `count` were found.
// What a pass over the whole column finds first, at a fraction of its cost where many rows match.
bool firstMatchingRows(const RowStore& store, int column, const LikePattern& pattern, std::size_t count,
                       int withinRows, std::vector<uint32_t>& out);

} // namespace addressdb
