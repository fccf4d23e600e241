#include "ForgivingSearch.h"

#include "StreetIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace addressdb {

namespace {

bool startsWithDigit(std::string_view w)
{
    return !w.empty() && w.front() >= '0' && w.front() <= '9';
}

// The next place of `needle` in `text` from `from`. The C library's memmem is much faster than a
// search that stops at every occurrence of the needle's first letter, which the common ones (R, A)
// have everywhere; where there is none (Windows), the plain search.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from)
{
#if defined(__GLIBC__)
    if (from >= text.size()) return std::string_view::npos;
    const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
#else
    return text.find(needle, from);
#endif
}

// Every place of `needle` in the index's words (`text` back to back, `ends` after each), as hits:
// whole, at a word's start or inside it; `startsOnly` keeps the first two.
void hitsIn(std::string_view text, const std::vector<uint32_t>& ends, std::string_view needle,
            bool startsOnly, std::vector<uint32_t>& words, std::vector<uint8_t>& qualities)
{
    if (needle.empty()) return;
    std::size_t word = 0;
    for (std::size_t at = findFrom(text, needle, 0); at != std::string_view::npos;) {
        while (ends[word + 1] <= at)
            ++word;
        const std::size_t start = ends[word], end = ends[word + 1];
        if (at + needle.size() > end) { // across two words
            at = findFrom(text, needle, at + 1);
            continue;
        }
        const uint8_t quality = at != start ? 1 : at + needle.size() == end ? 3 : 2;
        if (quality > 1 || !startsOnly) {
            words.push_back(static_cast<uint32_t>(word));
            qualities.push_back(quality);
        }
        at = findFrom(text, needle, end);
    }
}

} // namespace

void ForgivingSearch::findHits(const TypedWord& typed, std::vector<Hit>& hits) const
{
    const StreetIndex& index = *m_index;
    std::vector<uint32_t> words;
    std::vector<uint8_t> qualities;
    for (const std::string* form : {&typed.text, &typed.alt}) {
        if (form->empty()) continue;
        if (typed.number) {
            // Numbers only among numbers, whole or at their start: 5 is not in 15.
            if (!startsWithDigit(*form)) continue;
            hitsIn(index.words(), index.wordEnds(), *form, true, words, qualities);
            continue;
        }
        // One or two letters inside other words find nearly every street.
        const bool startsOnly = form->size() < 3;
        hitsIn(index.words(), index.wordEnds(), *form, startsOnly, words, qualities);
        hitsIn(index.keys(), index.keyEnds(), spellingKey(*form), startsOnly, words, qualities);
    }
    hits.clear();
    hits.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        hits.push_back({words[i], qualities[i]});
}

uint8_t ForgivingSearch::streetRank(uint32_t street)
{
    uint8_t& rank = m_streetRank[street];
    if (rank != kUnknown) return rank;
    const uint32_t* end = nullptr;
    uint32_t all = 0;
    int leftOver = 0;
    for (const uint32_t* w = m_index->streetWords(street, end); w != end; ++w) {
        const uint32_t mask = m_mask[*w];
        all |= mask;
        leftOver += (mask & kStartBits) == 0; // a typed word found inside it leaves it over still
    }
    const uint32_t any = all & kAnyBits;
    m_streetAny[street] = any;
    if (any == 0) return rank = kNoMatch;
    const int tier = (all >> 20) == any ? 0 : ((all >> 10) & kAnyBits) == any ? 1 : 2;
    return rank = static_cast<uint8_t>(tier * 16 + std::min(leftOver, 15));
}

uint32_t ForgivingSearch::placeMatches(uint32_t place)
{
    if (m_placeKnown[place]) return m_placeAny[place];
    const uint32_t* end = nullptr;
    uint32_t any = 0;
    for (const uint32_t* w = m_index->placeWords(place, end); w != end; ++w)
        any |= m_mask[*w];
    m_placeKnown[place] = 1;
    return m_placeAny[place] = any & kAnyBits;
}

void ForgivingSearch::clear()
{
    *this = ForgivingSearch();
}

void ForgivingSearch::run(const std::shared_ptr<const StreetIndex>& index, std::string_view typed,
                          const std::vector<uint32_t>& exact, std::vector<uint32_t>& out)
{
    if (index != m_index) {
        // Other rows: nothing kept applies.
        m_index = index;
        m_lastWords.clear();
        m_lastValid = false;
        const auto words = static_cast<std::size_t>(index->wordCount());
        m_mask.assign(words, 0);
        m_lastMask.assign(words, 0);
        m_streetRank.assign(static_cast<std::size_t>(index->streetCount()), kUnknown);
        m_streetAny.assign(static_cast<std::size_t>(index->streetCount()), 0);
        m_placeKnown.assign(static_cast<std::size_t>(index->placeCount()), 0);
        m_placeAny.assign(static_cast<std::size_t>(index->placeCount()), 0);
    }
    std::vector<TypedWord> typedList = typedWords(typed);
    if (typedList.size() > kMaxWords) typedList.resize(kMaxWords);

    // Each typed word's hits; a word typed the keystroke before keeps its own.
    m_words.clear();
    for (TypedWord& t : typedList) {
        auto same = std::find_if(m_lastWords.begin(), m_lastWords.end(),
                                 [&](const WordHits& w) { return w.typed == t; });
        if (same != m_lastWords.end()) {
            m_words.push_back(std::move(*same));
            m_lastWords.erase(same);
        } else {
            m_words.push_back({std::move(t), {}});
            findHits(m_words.back().typed, m_words.back().hits);
        }
    }
    std::swap(m_mask, m_lastMask);
    std::fill(m_mask.begin(), m_mask.end(), 0);
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        const uint32_t bit = uint32_t{1} << i;
        for (const Hit& h : m_words[i].hits)
            m_mask[h.word] |= bit | (h.quality >= 2 ? bit << 10 : 0) | (h.quality == 3 ? bit << 20 : 0);
    }

    // The same number of words, each matching only words it matched before: only the rows that
    // passed before can pass (the exact ones or the others).
    bool narrowing = m_lastValid && m_words.size() == m_lastWordCount;
    for (std::size_t w = 0; narrowing && w < m_mask.size(); ++w)
        narrowing = (m_mask[w] & ~m_lastMask[w] & kAnyBits) == 0;
    m_lastWords = std::move(m_words);
    m_words.clear();
    m_lastWordCount = m_lastWords.size();

    std::fill(m_streetRank.begin(), m_streetRank.end(), kUnknown);
    std::fill(m_placeKnown.begin(), m_placeKnown.end(), 0);
    std::swap(m_previous, m_passed);
    m_passed.clear();
    m_rankOf.clear();
    m_lastValid = !m_lastWords.empty();
    if (m_lastWords.empty()) return;

    const uint32_t all = (uint32_t{1} << m_lastWordCount) - 1;
    std::array<uint32_t, kRanks> perRank{};
    auto exactAt = exact.begin();
    // Rows the exact search passed are shown first already, and need no test.
    auto test = [&](uint32_t row) {
        while (exactAt != exact.end() && *exactAt < row)
            ++exactAt;
        if (exactAt != exact.end() && *exactAt == row) return;
        const uint32_t street = m_index->streetOf(static_cast<int>(row));
        if (street == StreetIndex::kNone) return;
        uint8_t rank = streetRank(street);
        if (rank == kNoMatch) return;
        if (const uint32_t notInStreet = all & ~m_streetAny[street]) {
            if ((notInStreet & ~placeMatches(m_index->placeOf(static_cast<int>(row)))) != 0) return;
            // Words the street lacks come after all those it has.
            rank = static_cast<uint8_t>(rank + 48 * std::min(std::popcount(notInStreet), 3));
        }
        m_passed.push_back(row);
        m_rankOf.push_back(rank);
        ++perRank[rank];
    };
    if (narrowing) {
        // The last exact rows and the others that passed, in row order.
        auto a = m_lastExact.begin(), b = m_previous.begin();
        while (a != m_lastExact.end() || b != m_previous.end()) {
            if (b == m_previous.end() || (a != m_lastExact.end() && *a < *b))
                test(*a++);
            else if (a == m_lastExact.end() || *b < *a)
                test(*b++);
            else
                test((++a, *b++));
        }
    } else {
        const auto rows = static_cast<uint32_t>(m_index->rowCount());
        for (uint32_t row = 0; row < rows; ++row)
            test(row);
    }
    m_lastExact.assign(exact.begin(), exact.end());

    // In rank order, each rank's rows in row order.
    std::array<std::size_t, kRanks> at{};
    std::size_t sum = out.size();
    for (std::size_t r = 0; r < perRank.size(); ++r) {
        at[r] = sum;
        sum += perRank[r];
    }
    out.resize(sum);
    for (std::size_t i = 0; i < m_passed.size(); ++i)
        out[at[m_rankOf[i]]++] = m_passed[i];
}

} // namespace addressdb
