#include "addressdb/rows/LikeFilter.h"

#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/RowStore.h"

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
            ti = skipCodePoint(t, ti);
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (starP != std::string_view::npos) {
            // Let the last "%" take one more character and try again from there.
            pi = starP + 1;
            starT = skipCodePoint(t, starT);
            ti = starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

bool LikePattern::narrows(const LikePattern& wider) const
{
    return m_substring && wider.m_substring && m_literal.find(wider.m_literal) != std::string::npos;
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
                               std::vector<uint32_t>& rows)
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
            p = base + ends[row + 1];
        } else {
            p = hit + 1;
        }
    }
}

#if CEPTARN_HAVE_AVX2
__attribute__((target("avx2"))) void rowsContainingAvx2(const RowStore& store, int column,
                                                        std::string_view needle, int first, int end,
                                                        std::vector<uint32_t>& rows)
{
    rowsContainingWith<findInAvx2>(store, column, needle, first, end, rows);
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
                    std::vector<uint32_t>& rows)
{
#if CEPTARN_HAVE_AVX2
    if (haveAvx2()) {
        rowsContainingAvx2(store, column, needle, first, end, rows);
        return;
    }
#endif
    rowsContainingWith<findIn>(store, column, needle, first, end, rows);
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

std::vector<uint32_t> matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                                   const std::vector<uint32_t>* candidates)
{
    std::vector<uint32_t> rows;
    matchingRows(store, column, pattern, candidates, rows);
    return rows;
}

void matchingRows(const RowStore& store, int column, const LikePattern& pattern,
                  const std::vector<uint32_t>* candidates, std::vector<uint32_t>& rows, int threads)
{
    rows.clear();
    const int n = store.rowCount();
    // A pass over the whole column is cut into ranges scanned side by side.
    const auto wholeColumn = [&](const RangeScan& scan) {
        scanInParts(n, threads > 0 ? threads : scanThreads(store.columnBytes(column).size()), scan, rows);
    };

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
        for (uint32_t row : *candidates) {
            const std::string_view text = store.text(static_cast<int>(row), column);
            if (findIn(text.data(), text.data() + text.size(), needle)) rows.push_back(row);
        }
        return;
    }

    if (candidates) {
        for (uint32_t row : *candidates)
            if (!store.isNull(static_cast<int>(row), column) &&
                pattern.matches(store.text(static_cast<int>(row), column)))
                rows.push_back(row);
        return;
    }
    wholeColumn([&](int first, int end, std::vector<uint32_t>& found) {
        for (int row = first; row < end; ++row)
            if (!store.isNull(row, column) && pattern.matches(store.text(row, column)))
                found.push_back(static_cast<uint32_t>(row));
    });
}

} // namespace addressdb
