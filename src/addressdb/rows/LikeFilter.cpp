#include "addressdb/rows/LikeFilter.h"

#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/RowStore.h"
#include "addressdb/rows/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace addressdb {

namespace {

// Where the code point after the one at `i` starts.
std::size_t skipCodePoint(std::string_view s, std::size_t i)
{
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

LikePattern::LikePattern(std::string pattern) : m_pattern(std::move(pattern))
{
    // A run of "%" matches what one does: "%%%RUA%%" is "%RUA%", and "%%%" every value.
    std::string collapsed;
    for (const char c : m_pattern)
        if (c != '%' || collapsed.empty() || collapsed.back() != '%') collapsed.push_back(c);
    const std::string_view p = collapsed;
    if (p == "%") {
        m_substring = true;
        return;
    }
    if (p.size() >= 2 && p.front() == '%' && p.back() == '%') {
        const std::string_view inner = p.substr(1, p.size() - 2);
        if (inner.find_first_of("%_") == std::string_view::npos) {
            m_substring = true;
            m_literal.assign(inner);
            return;
        }
    }
    m_hasPercent = p.find('%') != std::string_view::npos;
    m_anchoredStart = p.empty() || p.front() != '%';
    m_anchoredEnd = p.empty() || p.back() != '%';
    for (std::size_t start = 0;;) {
        const std::size_t at = p.find('%', start);
        const std::string_view segment = p.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!segment.empty() || at == std::string_view::npos) m_segments.emplace_back(segment);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    if (m_segments.size() > 1 && m_segments.back().empty()) m_segments.pop_back();
    for (const std::string& segment : m_segments) {
        m_minBytes += segment.size();
        std::size_t run = std::string::npos;
        for (std::size_t i = 0; i <= segment.size(); ++i) {
            const bool plain = i < segment.size() && segment[i] != '_';
            if (i < segment.size() && !plain) ++m_underscores;
            if (plain && run == std::string::npos) run = i;
            if (!plain && run != std::string::npos) {
                m_runs.push_back(segment.substr(run, i - run));
                run = std::string::npos;
            }
        }
    }
    m_plainFree = m_runs.empty();
}

bool LikePattern::matches(std::string_view text) const
{
    if (m_substring) return text.find(m_literal) != std::string_view::npos;
    return matchSegments(text);
}

namespace {

// `segment` (plain characters and "_") matched at `pos` of `t`, not past `limit`: where it ends, or
// npos.
std::size_t matchAt(std::string_view segment, std::string_view t, std::size_t pos, std::size_t limit)
{
    for (const char c : segment) {
        if (pos >= limit) return std::string_view::npos;
        if (c == '_') {
            pos = skipCodePoint(t, pos);
            if (pos > limit) return std::string_view::npos;
        } else if (t[pos] == c) {
            ++pos;
        } else {
            return std::string_view::npos;
        }
    }
    return pos;
}

// `segment` matched so that it ends at `end` of `t`, starting no earlier than `lowest`: where it
// starts, or npos.
std::size_t matchBefore(std::string_view segment, std::string_view t, std::size_t end, std::size_t lowest)
{
    std::size_t pos = end;
    for (std::size_t i = segment.size(); i-- > 0;) {
        if (pos <= lowest) return std::string_view::npos;
        if (segment[i] == '_') {
            --pos;
            while (pos > lowest && (static_cast<unsigned char>(t[pos]) & 0xC0) == 0x80)
                --pos;
            if ((static_cast<unsigned char>(t[pos]) & 0xC0) == 0x80) return std::string_view::npos;
        } else if (t[pos - 1] == segment[i]) {
            --pos;
        } else {
            return std::string_view::npos;
        }
    }
    return pos;
}

// The leftmost place in [begin, end) of `t` where `segment` matches whole: where that match ends,
// or npos. The segment's first run of plain characters is searched for, and the "_" before it
// counted back.
std::size_t findSegment(std::string_view segment, std::string_view t, std::size_t begin, std::size_t end)
{
    const std::size_t lead = segment.find_first_not_of('_');
    if (lead == std::string_view::npos) return matchAt(segment, t, begin, end);
    const std::size_t runEnd = std::min(segment.find('_', lead), segment.size());
    const std::string_view run = segment.substr(lead, runEnd - lead);
    const std::string_view window = t.substr(0, end);
    const auto next = [&](std::size_t from) {
        return run.size() == 1 ? window.find(run.front(), from) : window.find(run, from);
    };
    for (std::size_t q = next(begin + lead); q != std::string_view::npos; q = next(q + 1)) {
        // Back by one code point per "_" before the run.
        std::size_t start = q;
        bool fits = true;
        for (std::size_t i = 0; i < lead && fits; ++i) {
            if (start <= begin) {
                fits = false;
                break;
            }
            --start;
            while (start > begin && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80)
                --start;
            fits = (static_cast<unsigned char>(t[start]) & 0xC0) != 0x80;
        }
        if (!fits) continue;
        if (const std::size_t after = matchAt(segment, t, start, end); after != std::string_view::npos)
            return after;
    }
    return std::string_view::npos;
}

} // namespace

bool LikePattern::matchSegments(std::string_view t) const
{
    if (t.size() < m_minBytes) return false;
    if (m_plainFree) {
        // Only "_" and "%": the value's length in code points tells.
        const std::size_t n = codePointCount(t);
        return m_hasPercent ? n >= m_underscores : n == m_underscores;
    }
    std::size_t begin = 0, end = t.size();
    std::size_t first = 0, last = m_segments.size();
    if (m_anchoredStart) {
        begin = matchAt(m_segments.front(), t, 0, end);
        if (begin == std::string_view::npos) return false;
        if (!m_hasPercent) return begin == end;
        first = 1;
    }
    if (m_anchoredEnd && last > first) {
        end = matchBefore(m_segments.back(), t, end, begin);
        if (end == std::string_view::npos) return false;
        --last;
    }
    for (std::size_t i = first; i < last; ++i) {
        begin = findSegment(m_segments[i], t, begin, end);
        if (begin == std::string_view::npos) return false;
    }
    return true;
}

std::string_view LikePattern::requiredRun(std::string_view column) const
{
    if (m_runs.empty()) return {};
    // Counted over the column's first bytes: a run the street names hold rarely ("Z") leaves few
    // rows to test, one they nearly all hold ("A") leaves them all.
    const std::string_view sample = column.substr(0, 64 * 1024);
    std::string_view best;
    std::size_t bestHits = std::string_view::npos;
    for (const std::string& run : m_runs) {
        std::size_t hits = 0;
        for (std::size_t at = sample.find(run); at != std::string_view::npos; at = sample.find(run, at + run.size()))
            ++hits;
        if (hits < bestHits || (hits == bestHits && run.size() > best.size())) {
            best = run;
            bestHits = hits;
        }
    }
    return best;
}

bool LikePattern::narrows(const LikePattern& wider) const
{
    if (m_substring && wider.m_substring && m_literal.find(wider.m_literal) != std::string::npos) return true;
    // "w%" and "w" followed by anything: each value the longer matches holds a start that "w"
    // matches, followed by whatever, which "w%" matches. So does typing on after any pattern.
    const std::string_view w = wider.m_pattern;
    return !w.empty() && w.back() == '%' &&
           std::string_view(m_pattern).substr(0, w.size() - 1) == w.substr(0, w.size() - 1) &&
           m_pattern.size() >= w.size() - 1;
}

namespace {

bool sameBytes(const char* a, std::string_view b)
{
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The first place of `needle` (not empty) in [p, end).
//
// Typed street text is short and common ("RUA" is in half of the streets, "R" in nearly all), so a
// search that stops at every occurrence of one of its bytes spends its time stopping. This one
// tests 16 starting places at once for the needle's first and last bytes together (SSE2, which
// every x86-64 has) and compares the middle only where both match; one byte is memchr's job.
inline const char* findIn(const char* p, const char* end, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (static_cast<std::size_t>(end - p) < n) return nullptr;
    if (n == 1)
        return static_cast<const char*>(std::memchr(p, needle.front(), static_cast<std::size_t>(end - p)));
    const char* lastStart = end - n; // the last place a match can start
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    const std::string_view middle = needle.substr(1, n - 2);
    while (lastStart - p >= 15) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (sameBytes(p + bit + 1, middle)) return p + bit;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= lastStart; ++p)
        if (*p == needle.front() && sameBytes(p + 1, needle.substr(1))) return p;
    return nullptr;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define CEPTARN_HAVE_AVX2 1
#include <immintrin.h>

// findIn 32 places at a time, where the processor has AVX2 (most x86-64 made since 2013).
__attribute__((target("avx2"))) inline const char* findInAvx2(const char* p, const char* end,
                                                              std::string_view needle)
{
    const std::size_t n = needle.size();
    if (static_cast<std::size_t>(end - p) < n) return nullptr;
    const char* lastStart = end - n;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i last = _mm256_set1_epi8(needle.back());
    const std::string_view middle = n >= 2 ? needle.substr(1, n - 2) : std::string_view();
    while (lastStart - p >= 31) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (sameBytes(p + bit + 1, middle)) return p + bit;
            mask &= mask - 1;
        }
        p += 32;
    }
    return findIn(p, end, needle);
}
#endif

// Every row of [first, end) whose cell contains `needle`, in one pass over that stretch of the
// column's buffer: a hit is mapped to its row by walking the end offsets forward (hits only move
// forward, so the walk is one pass too), and the search goes on from the next row's start. A hit
// that runs past its row's end is no match; the search looks again one byte on.
template <const char* (*find)(const char*, const char*, std::string_view)>
inline void rowsContainingWith(const RowStore& store, int column, std::string_view needle, int first, int end,
                               std::vector<uint32_t>& rows, std::size_t limit = SIZE_MAX)
{
    const std::span<const uint32_t> ends = store.columnEnds(column);
    const char* base = store.columnBytes(column).data();
    const char* stop = base + ends[static_cast<std::size_t>(end)];
    const char* p = base + ends[static_cast<std::size_t>(first)];
    auto row = static_cast<std::size_t>(first);
    while (const char* hit = find(p, stop, needle)) {
        const auto at = static_cast<uint32_t>(hit - base);
        while (ends[row + 1] <= at)
            ++row;
        if (at + needle.size() <= ends[row + 1]) {
            rows.push_back(static_cast<uint32_t>(row));
            if (rows.size() >= limit) return;
            p = base + ends[row + 1];
        } else {
            p = hit + 1;
        }
    }
}

#if CEPTARN_HAVE_AVX2
__attribute__((target("avx2"))) void rowsContainingAvx2(const RowStore& store, int column,
                                                        std::string_view needle, int first, int end,
                                                        std::vector<uint32_t>& rows, std::size_t limit)
{
    rowsContainingWith<findInAvx2>(store, column, needle, first, end, rows, limit);
}
#endif

#if CEPTARN_HAVE_AVX2
bool haveAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

void rowsContaining(const RowStore& store, int column, std::string_view needle, int first, int end,
                    std::vector<uint32_t>& rows, std::size_t limit = SIZE_MAX)
{
#if CEPTARN_HAVE_AVX2
    if (haveAvx2()) {
        rowsContainingAvx2(store, column, needle, first, end, rows, limit);
        return;
    }
#endif
    rowsContainingWith<findIn>(store, column, needle, first, end, rows, limit);
}

} // namespace

const char* findSubstring(const char* p, const char* end, std::string_view needle)
{
    if (needle.empty()) return p;
#if CEPTARN_HAVE_AVX2
    if (haveAvx2()) return findInAvx2(p, end, needle);
#endif
    return findIn(p, end, needle);
}

namespace {
// A candidate tested on its own costs about as much as this many bytes of a pass over the column.
constexpr std::size_t kCandidateCost = 8;
} // namespace

std::vector<uint32_t> matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                                   const std::vector<uint32_t>* candidates)
{
    std::vector<uint32_t> rows;
    matchingRows(store, column, pattern, candidates, rows);
    return rows;
}

void matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                  const std::vector<uint32_t>* candidates, std::vector<uint32_t>& rows, int threads,
                  const std::function<void()>& meanwhile)
{
    rows.clear();
    const int n = store.rowCount();
    // A pass over the whole column is cut into ranges scanned side by side.
    const auto wholeColumn = [&](const RangeScan& scan) {
        scanInParts(n, threads > 0 ? threads : scanThreads(store.columnBytes(column).size()), scan, rows,
                    meanwhile);
    };
    const bool passesWhole = pattern.isSubstring() ? !pattern.literal().empty() &&
                                                         (!candidates || candidates->size() * 8 > static_cast<std::size_t>(n))
                                                   : !(candidates && candidates->size() * 8 <= static_cast<std::size_t>(n));
    if (meanwhile && !passesWhole) meanwhile();

    if (pattern.isSubstring() && pattern.literal().empty()) { // "%%": every value that is not NULL
        rows.reserve(static_cast<std::size_t>(n));
        for (int row = 0; row < n; ++row)
            if (!store.isNull(row, column)) rows.push_back(static_cast<uint32_t>(row));
        return;
    }

    if (pattern.isSubstring()) {
        const std::string_view needle = pattern.literal();
        // Testing candidates one by one pays only when they are few; with many, one pass over the
        // whole column is faster and gives the same rows.
        if (!candidates || candidates->size() * 8 > static_cast<std::size_t>(n)) {
            wholeColumn([&](int first, int end, std::vector<uint32_t>& found) {
                rowsContaining(store, column, needle, first, end, found);
            });
            return;
        }
        // Many are tested in ranges side by side, as the whole column is.
        const std::vector<uint32_t>& tested = *candidates;
        const std::size_t cellBytes = store.columnBytes(column).size() / static_cast<std::size_t>(std::max(1, n));
        const int parts = threads > 0 ? threads : scanThreads(tested.size() * cellBytes * kCandidateCost);
        scanInParts(static_cast<int>(tested.size()), parts, [&](int first, int end, std::vector<uint32_t>& found) {
            for (int i = first; i < end; ++i) {
                const uint32_t row = tested[static_cast<std::size_t>(i)];
                const std::string_view text = store.text(static_cast<int>(row), column);
                if (findIn(text.data(), text.data() + text.size(), needle)) found.push_back(row);
            }
        }, rows);
        return;
    }

    // As for a substring: candidates one by one only when they are few.
    if (candidates && candidates->size() * 8 <= static_cast<std::size_t>(n)) {
        for (uint32_t row : *candidates)
            if (!store.isNull(static_cast<int>(row), column) &&
                pattern.matches(store.text(static_cast<int>(row), column)))
                rows.push_back(row);
        return;
    }
    // A run of plain characters every match holds: only the rows that hold it are tested, found by
    // the pass the substring search makes.
    if (const std::string_view run = pattern.requiredRun(store.columnBytes(column)); !run.empty()) {
        wholeColumn([&](int first, int end, std::vector<uint32_t>& found) {
            const std::size_t from = found.size();
            rowsContaining(store, column, run, first, end, found);
            std::size_t kept = from;
            for (std::size_t i = from; i < found.size(); ++i)
                if (pattern.matches(store.text(static_cast<int>(found[i]), column))) found[kept++] = found[i];
            found.resize(kept);
        });
        return;
    }
    wholeColumn([&](int first, int end, std::vector<uint32_t>& found) {
        for (int row = first; row < end; ++row)
            if (!store.isNull(row, column) && pattern.matches(store.text(row, column)))
                found.push_back(static_cast<uint32_t>(row));
    });
}

bool firstMatchingRows(const RowStore& store, int column, const LikePattern& pattern, std::size_t count,
                       int withinRows, std::vector<uint32_t>& out)
{
    out.clear();
    if (!pattern.isSubstring() || pattern.literal().empty() || count == 0) return false;
    rowsContaining(store, column, pattern.literal(), 0, std::min(withinRows, store.rowCount()), out, count);
    return out.size() >= count;
}

} // namespace addressdb
