#include "ForgivingSearch.h"

#include "LikeFilter.h"
#include "ParallelScan.h"
#include "StreetIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

namespace addressdb {

namespace {

bool startsWithDigit(std::string_view w)
{
    return !w.empty() && w.front() >= '0' && w.front() <= '9';
}

// The next place of `needle` in `text` from `from`, found as the row filter finds it in a column.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from >= text.size()) return std::string_view::npos;
    const char* hit = findSubstring(text.data() + from, text.data() + text.size(), needle);
    return hit ? static_cast<std::size_t>(hit - text.data()) : std::string_view::npos;
}

// Every place of `needle` in the index's words (`text` back to back, `ends` after each), as hits:
// whole, at a word's start or inside it; `startsOnly` keeps the first two.
void hitsIn(std::string_view text, const std::vector<uint32_t>& ends, std::string_view needle,
            bool startsOnly, std::vector<uint32_t>& words, std::vector<uint8_t>& qualities)
{
    if (needle.empty()) return;
    if (startsOnly) {
        // Only the words' starts count: one look at each beats stopping at every place the needle
        // is, which a letter or two is all over the text.
        const char first = needle.front();
        for (std::size_t word = 0; word + 1 < ends.size(); ++word) {
            const std::size_t start = ends[word], end = ends[word + 1];
            if (end - start < needle.size() || text[start] != first ||
                text.compare(start, needle.size(), needle) != 0)
                continue;
            words.push_back(static_cast<uint32_t>(word));
            qualities.push_back(end - start == needle.size() ? 3 : 2);
        }
        return;
    }
    std::size_t word = 0;
    for (std::size_t at = findFrom(text, needle, 0); at != std::string_view::npos;) {
        while (ends[word + 1] <= at)
            ++word;
        const std::size_t start = ends[word], end = ends[word + 1];
        if (at + needle.size() > end) { // across two words
            at = findFrom(text, needle, at + 1);
            continue;
        }
        words.push_back(static_cast<uint32_t>(word));
        qualities.push_back(at != start ? 1 : at + needle.size() == end ? 3 : 2);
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
        const bool startsOnly = form->size() < kInsideFrom;
        hitsIn(index.words(), index.wordEnds(), *form, startsOnly, words, qualities);
        hitsIn(index.keys(), index.keyEnds(), spellingKey(*form), startsOnly, words, qualities);
    }
    hits.clear();
    hits.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        hits.push_back({words[i], qualities[i]});
}

bool ForgivingSearch::narrowsHits(const TypedWord& typed, const TypedWord& shorter)
{
    // Both looked for the same way (inside words, or at their starts), with no other form: every
    // word that holds (starts with) the longer, or whose spelling key does its key, holds (starts
    // with) the shorter or the shorter's key.
    const auto startsWith = [](std::string_view a, std::string_view b) { return a.substr(0, b.size()) == b; };
    return !typed.number && !shorter.number && typed.alt.empty() && shorter.alt.empty() &&
           (shorter.text.size() >= kInsideFrom) == (typed.text.size() >= kInsideFrom) &&
           startsWith(typed.text, shorter.text) && startsWith(spellingKey(typed.text), spellingKey(shorter.text));
}

void ForgivingSearch::refineHits(const TypedWord& typed, const std::vector<Hit>& wider, std::vector<Hit>& hits)
{
    const StreetIndex& index = *m_index;
    const std::string key = spellingKey(typed.text);
    // The first place in a word decides, as in a search over all the words.
    const bool startsOnly = typed.text.size() < kInsideFrom;
    const auto quality = [startsOnly](std::string_view word, std::string_view needle) -> uint8_t {
        const std::size_t at = startsOnly ? (word.substr(0, needle.size()) == needle ? 0 : std::string_view::npos)
                                          : word.find(needle);
        return at == std::string_view::npos ? 0 : at != 0 ? 1 : needle.size() == word.size() ? 3 : 2;
    };
    hits.clear();
    for (const Hit& h : wider) {
        const uint32_t w = h.word;
        uint64_t& seen = m_seen[w >> 6];
        const uint64_t bit = uint64_t{1} << (w & 63);
        if (seen & bit) continue; // hit by both forms
        seen |= bit;
        if (const uint8_t q = quality(index.word(static_cast<int>(w)), typed.text)) hits.push_back({w, q});
        if (const uint8_t q = quality(index.key(static_cast<int>(w)), key)) hits.push_back({w, q});
    }
    for (const Hit& h : wider)
        m_seen[h.word >> 6] = 0;
}

void ForgivingSearch::clear()
{
    ForgivingSearch fresh;
    fresh.setWay(m_way, m_threads);
    *this = std::move(fresh);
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
        m_hitWords.clear();
        m_lastHitWords.clear();
        m_hitBits.assign((words + 63) / 64, 0);
        m_seen.assign((words + 63) / 64, 0);
        m_rowBits.assign(static_cast<std::size_t>(index->rowCount()), 0);
        m_rowStarts.assign(static_cast<std::size_t>(index->rowCount()), 0);
        m_touchedBits.assign((static_cast<std::size_t>(index->rowCount()) + 63) / 64, 0);
        m_exactBits.assign((static_cast<std::size_t>(index->rowCount()) + 63) / 64, 0);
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
            continue;
        }
        // A word typed one letter further (or more) matches only words its start matched.
        auto shorter = std::find_if(m_lastWords.begin(), m_lastWords.end(),
                                    [&](const WordHits& w) { return narrowsHits(t, w.typed); });
        m_words.push_back({std::move(t), {}});
        if (shorter != m_lastWords.end())
            refineHits(m_words.back().typed, shorter->hits, m_words.back().hits);
        else
            findHits(m_words.back().typed, m_words.back().hits);
    }
    // The mask of two texts ago becomes this one's: only its words hit need clearing.
    std::swap(m_mask, m_lastMask);
    std::swap(m_hitWords, m_lastHitWords);
    for (uint32_t w : m_hitWords)
        m_mask[w] = 0;
    for (uint32_t w : m_lastHitWords) // the last text's, still in the bits
        m_hitBits[w >> 6] = 0;
    m_hitWords.clear();
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        const uint32_t bit = uint32_t{1} << i;
        for (const Hit& h : m_words[i].hits) {
            if (m_mask[h.word] == 0) {
                m_hitWords.push_back(h.word);
                m_hitBits[h.word >> 6] |= uint64_t{1} << (h.word & 63);
            }
            m_mask[h.word] |= bit | (h.quality >= 2 ? bit << 10 : 0) | (h.quality == 3 ? bit << 20 : 0);
        }
    }

    // The same number of words, each matching only words it matched before: only the rows that
    // passed before can pass (the exact ones or the others).
    bool narrowing = m_lastValid && m_words.size() == m_lastWordCount;
    for (std::size_t i = 0; narrowing && i < m_hitWords.size(); ++i)
        narrowing = (m_mask[m_hitWords[i]] & ~m_lastMask[m_hitWords[i]] & kAnyBits) == 0;
    m_lastWords = std::move(m_words);
    m_words.clear();
    m_lastWordCount = m_lastWords.size();

    std::swap(m_previous, m_passed);
    m_passed.clear();
    m_lastValid = !m_lastWords.empty();
    if (m_lastWords.empty()) return;

    // With more than one word, a word the street lacks may be in the row's district or city.
    if (m_lastWordCount > 1) {
        for (uint32_t place = 0; place < m_placeAny.size(); ++place) {
            const uint32_t* end = nullptr;
            uint32_t any = 0;
            for (const uint32_t* w = m_index->placeWords(place, end); w != end; ++w)
                any |= m_mask[*w];
            m_placeAny[place] = any & kAnyBits;
        }
    }

    // The rows to test: after a narrowing text those that passed it, else every row (also when
    // they are most of the rows: a row the exact search passed costs nothing to pass over).
    const auto rowCount = static_cast<std::size_t>(m_index->rowCount());
    const bool fewer = narrowing && m_lastExact.size() + m_previous.size() < rowCount / 2;
    std::size_t tested = fewer ? m_lastExact.size() + m_previous.size() : rowCount;

    // Each row tested reads its street's words, unless the rows of the words hit are read first:
    // that costs a pass over those rows, and a look at each row hit that the exact search did not
    // pass. The cheaper one runs.
    std::size_t rowsHit = 0;
    for (uint32_t w : m_hitWords)
        rowsHit += m_index->rowsOfBytes(w);
    const std::size_t notExact = tested > exact.size() ? tested - exact.size() : 0;
    const bool byWords = m_way == Way::Cheaper ? rowsHit * kCostPerRowHit < notExact * kCostPerRowRead
                                               : m_way == Way::ByWords;
    std::vector<uint32_t>* candidates = nullptr;
    if (fewer && !byWords) {
        m_candidates.clear();
        std::set_union(m_lastExact.begin(), m_lastExact.end(), m_previous.begin(), m_previous.end(),
                       std::back_inserter(m_candidates));
        candidates = &m_candidates;
        tested = m_candidates.size();
    }
    if (byWords) {
        // The exact search's rows are shown already: a bit each, so that the rows of the words hit
        // that are among them (most, when the typed words are common) are passed over at once.
        for (uint32_t row : exact)
            m_exactBits[row >> 6] |= uint64_t{1} << (row & 63);
        m_touched.clear();
        for (uint32_t w : m_hitWords) {
            const uint32_t mask = m_mask[w];
            const uint8_t start = (mask & kStartBits) != 0;
            StreetIndex::NumberReader hits = m_index->rowsOf(w);
            uint32_t row = 0;
            for (uint32_t step = 0; hits.next(step);) {
                row += step;
                if ((m_exactBits[row >> 6] >> (row & 63)) & 1) continue;
                if (m_rowBits[row] == 0) {
                    m_touched.push_back(row);
                    m_touchedBits[row >> 6] |= uint64_t{1} << (row & 63);
                }
                m_rowBits[row] |= mask;
                m_rowStarts[row] += start;
            }
        }
        std::fill(m_exactBits.begin(), m_exactBits.end(), 0);
        tested = rowCount;
    }
    const Scan scan{*m_index,
                    m_mask.data(),
                    m_hitBits.data(),
                    m_placeAny.data(),
                    byWords ? m_rowBits.data() : nullptr,
                    m_rowStarts.data(),
                    byWords ? m_touchedBits.data() : nullptr,
                    (uint32_t{1} << m_lastWordCount) - 1,
                    exact,
                    candidates};
    // Threads for the rows tested (but the exact search's).
    const std::size_t reads = byWords ? m_touched.size() : notExact;
    const int parts = std::clamp(m_threads > 0 ? m_threads : std::min(static_cast<int>(reads / kRowsPerThread), scanCores()),
                                 1, std::max(1, static_cast<int>(tested)));
    m_parts.resize(static_cast<std::size_t>(parts));
    const auto clearRowBits = [&] {
        // Ready for the next text.
        if (byWords) {
            for (uint32_t row : m_touched) {
                m_rowBits[row] = 0;
                m_rowStarts[row] = 0;
            }
            std::fill(m_touchedBits.begin(), m_touchedBits.end(), 0);
        }
    };
    try {
        runInParts(tested, parts, [&](int part, std::size_t first, std::size_t end) {
            scan.range(first, end, m_parts[static_cast<std::size_t>(part)]);
        });
    } catch (...) {
        // No thread to be had: nothing kept from this text is trusted.
        clearRowBits();
        m_lastValid = false;
        throw;
    }
    clearRowBits();
    m_lastExact.assign(exact.begin(), exact.end());

    // In rank order, each rank's rows in row order (the parts are in row order).
    std::array<std::size_t, kRanks> at{};
    std::size_t sum = out.size();
    for (std::size_t r = 0; r < kRanks; ++r) {
        at[r] = sum;
        for (const Part& p : m_parts)
            sum += p.perRank[r];
    }
    out.resize(sum);
    for (const Part& p : m_parts) {
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            out[at[p.ranks[i]]++] = p.rows[i];
        m_passed.insert(m_passed.end(), p.rows.begin(), p.rows.end());
    }
}

template <typename Test>
void ForgivingSearch::Scan::walk(std::size_t first, std::size_t end, const Test& test) const
{
    if (touched) {
        // The rows hit that the exact search did not pass, from their bits.
        for (std::size_t word = first / 64; word * 64 < end; ++word) {
            uint64_t bits = touched[word];
            if (word == first / 64) bits &= ~uint64_t{0} << (first % 64);
            while (bits != 0) {
                const std::size_t row = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (row >= end) break;
                test(static_cast<uint32_t>(row));
                bits &= bits - 1;
            }
        }
        return;
    }
    // Rows the exact search passed are shown first already, and need no test.
    if (!candidates) {
        // The stretches between them.
        const auto from = std::lower_bound(exact.begin(), exact.end(), static_cast<uint32_t>(first));
        const auto to = std::lower_bound(from, exact.end(), static_cast<uint32_t>(end));
        auto row = static_cast<uint32_t>(first);
        if (from != to) {
            for (; row < *from; ++row)
                test(row);
            // Mostly one exact row after another: a gap is rare, and only a gap has rows to test.
            // The rows are ascending, so 32 of them with no gap end 32 rows on.
            const uint32_t* e = &*from;
            const uint32_t* last = e + (to - from) - 1;
            while (e != last) {
                if (last - e >= 32 && e[32] - e[0] == 32) {
                    e += 32;
                    continue;
                }
                if (e[1] != e[0] + 1)
                    for (row = e[0] + 1; row < e[1]; ++row)
                        test(row);
                ++e;
            }
            row = *last + 1;
        }
        for (; row < end; ++row)
            test(row);
        return;
    }
    auto exactAt = std::lower_bound(exact.begin(), exact.end(), (*candidates)[first]);
    for (std::size_t i = first; i < end; ++i) {
        const uint32_t row = (*candidates)[i];
        while (exactAt != exact.end() && *exactAt < row)
            ++exactAt;
        if (exactAt == exact.end() || *exactAt != row) test(row);
    }
}

void ForgivingSearch::Scan::range(std::size_t first, std::size_t end, Part& part) const
{
    part.rows.clear();
    part.ranks.clear();
    part.perRank.fill(0);
    if (first >= end) return;
    const auto testNow = [&](uint32_t row) {
        uint32_t bits = 0;
        int leftOver = 0; // a typed word found inside a word leaves it over still
        if (rowBits) {
            bits = rowBits[row];
            if (bits == 0) return;
            leftOver = index.streetWordCount(row) - rowStarts[row];
        } else {
            // Most streets hold none of the words hit: a bit per word (small enough to stay in
            // the processor's nearest cache) tells, before their masks are read.
            std::array<uint32_t, 64> words;
            std::size_t count = 0;
            uint64_t anyHit = 0;
            StreetIndex::NumberReader reader = index.streetWords(row);
            for (uint32_t w = 0; reader.next(w);) {
                anyHit |= hit[w >> 6] >> (w & 63);
                if (count < words.size()) words[count++] = w;
            }
            if ((anyHit & 1) == 0) return;
            for (std::size_t i = 0; i < count; ++i) {
                const uint32_t m = mask[words[i]];
                bits |= m;
                leftOver += (m & kStartBits) == 0;
            }
            if (bits == 0) return;
        }
        const uint32_t any = bits & kAnyBits;
        const int tier = (bits >> 20) == any ? 0 : ((bits >> 10) & kAnyBits) == any ? 1 : 2;
        int rank = tier * 16 + std::clamp(leftOver, 0, 15);
        if (const uint32_t notInStreet = all & ~any) {
            if ((notInStreet & ~placeAny[index.placeOf(static_cast<int>(row))]) != 0) return;
            // Words the street lacks come after all those it has.
            rank += 48 * std::min(std::popcount(notInStreet), 3);
        }
        part.rows.push_back(row);
        part.ranks.push_back(static_cast<uint8_t>(rank));
        ++part.perRank[static_cast<std::size_t>(rank)];
    };
    if (rowBits) {
        // A look at each row's bits, which come in order.
        walk(first, end, testNow);
        return;
    }
    // Each row's street words are read, and the rows tested are scattered (the exact search's
    // rows between them): each would wait for memory. They are tested 16 behind, where their
    // words are asked for as they come, and 8 on, the words themselves.
    constexpr std::size_t kAhead = 16, kWordsAhead = 8;
    std::array<uint32_t, kAhead> ring;
    std::size_t head = 0, queued = 0;
    const auto test = [&](uint32_t row) {
        if (queued == kAhead) {
            testNow(ring[head++ % kAhead]);
            --queued;
        }
        ring[(head + queued++) % kAhead] = row;
        index.prefetchStreetEnds(row);
        if (queued > kWordsAhead) index.prefetchStreetWords(ring[(head + queued - 1 - kWordsAhead) % kAhead]);
    };
    walk(first, end, test);
    for (; queued > 0; --queued)
        testNow(ring[head++ % kAhead]);
}

} // namespace addressdb
