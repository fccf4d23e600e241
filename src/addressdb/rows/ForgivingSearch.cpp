#include "addressdb/rows/ForgivingSearch.h"

#include "addressdb/rows/HouseNumbers.h"
#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/StreetIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <span>
#include <system_error>
#include <type_traits>
#include <utility>

namespace addressdb {

namespace {

bool startsWithDigit(std::string_view w)
{
    return !w.empty() && w.front() >= '0' && w.front() <= '9';
}

// What is typed before a house number: "N", "Nº" and "N°" (folded NO), "NRO", "NUMERO".
bool isNumberSign(const TypedWord& w)
{
    static const char* const kSigns[] = {"N", "NO", "NR", "NRO", "NUM", "NUMERO"};
    return !w.number &&
           std::any_of(std::begin(kSigns), std::end(kSigns), [&](const char* s) { return w.text == s; });
}

// A UF's code, typed after an address as on an envelope ("AV BRASIL 500 RJ").
bool isUfCode(std::string_view w)
{
    static const char* const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                       "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                       "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return std::any_of(std::begin(kUfs), std::end(kUfs), [&](const char* uf) { return w == uf; });
}

// `run` over `count` things in `parts` side by side (at most `count`); with no thread to be had,
// each part on this one. A part run again does what it did once.
void inParts(std::size_t count, std::size_t parts, const PartRun& run)
{
    try {
        runInParts(count, static_cast<int>(parts), run);
    } catch (const std::system_error&) {
        for (std::size_t p = 0; p < parts; ++p)
            run(static_cast<int>(p), count * p / parts, count * (p + 1) / parts);
    }
}

bool hasBit(const std::vector<uint64_t>& bits, std::size_t row)
{
    return ((bits[row >> 6] >> (row & 63)) & 1) != 0;
}

// The next place of `needle` in `text` from `from`, found as the row filter finds it in a column.
std::size_t findFrom(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from >= text.size()) return std::string_view::npos;
    const char* hit = findSubstring(text.data() + from, text.data() + text.size(), needle);
    return hit ? static_cast<std::size_t>(hit - text.data()) : std::string_view::npos;
}

// Every word of the index (`keys`: whose spelling key) that starts with `needle`, as hits: whole
// or at a word's start.
void startHits(const StreetIndex& index, std::string_view needle, bool keys, std::vector<uint32_t>& words,
               std::vector<uint8_t>& qualities)
{
    if (needle.empty()) return;
    const auto [first, end] = index.startingWith(needle, keys);
    if (first == end) return;
    // In the order of their texts, the word that is the needle comes first.
    const std::size_t size = keys ? index.key(static_cast<int>(*first)).size() : index.word(static_cast<int>(*first)).size();
    words.insert(words.end(), first, end);
    qualities.resize(words.size(), 2);
    if (size == needle.size()) qualities[qualities.size() - static_cast<std::size_t>(end - first)] = 3;
}

// Every place of `needle` in the index's words (`text` back to back, `ends` after each) from word
// `first` to `end`, as hits: whole, at a word's start or inside it.
void hitsIn(std::string_view text, const std::vector<uint32_t>& ends, std::string_view needle,
            std::size_t first, std::size_t end, std::vector<uint32_t>& words, std::vector<uint8_t>& qualities)
{
    if (needle.empty() || first >= end) return;
    text = text.substr(0, ends[end]);
    std::size_t word = first;
    for (std::size_t at = findFrom(text, needle, ends[first]); at != std::string_view::npos;) {
        // The word it is in, found among those after the last one hit (a short text hits far apart).
        if (ends[word + 1] <= at)
            word = static_cast<std::size_t>(
                       std::upper_bound(ends.begin() + static_cast<std::ptrdiff_t>(word) + 1, ends.end(),
                                        static_cast<uint32_t>(at)) -
                       ends.begin()) -
                   1;
        const std::size_t start = ends[word], stop = ends[word + 1];
        if (at + needle.size() > stop) { // across two words
            at = findFrom(text, needle, at + 1);
            continue;
        }
        words.push_back(static_cast<uint32_t>(word));
        qualities.push_back(at != start ? 1 : at + needle.size() == stop ? 3 : 2);
        at = findFrom(text, needle, stop);
    }
}

// The same over all the words and over all the spelling keys (`keysText`, `keyEnds`, `key`), in
// that order; the texts in ranges of words side by side where they are long.
void hitsInAll(std::string_view wordsText, const std::vector<uint32_t>& wordEnds, std::string_view word,
               std::string_view keysText, const std::vector<uint32_t>& keyEnds, std::string_view key,
               int threads, std::vector<uint32_t>& words, std::vector<uint8_t>& qualities)
{
    constexpr std::size_t kBytesPerPart = 128 * 1024, kMaxParts = 4;
    const std::size_t count = wordEnds.size() - 1;
    const std::size_t each = std::clamp<std::size_t>(
        threads > 0 ? static_cast<std::size_t>(threads) : wordsText.size() / kBytesPerPart, 1, kMaxParts / 2);
    if (each == 1) {
        hitsIn(wordsText, wordEnds, word, 0, count, words, qualities);
        hitsIn(keysText, keyEnds, key, 0, count, words, qualities);
        return;
    }
    std::array<std::vector<uint32_t>, kMaxParts> partWords;
    std::array<std::vector<uint8_t>, kMaxParts> partQualities;
    const std::size_t parts = each * 2;
    inParts(parts, parts, [&](int part, std::size_t, std::size_t) {
        const auto p = static_cast<std::size_t>(part);
        partWords[p].clear();
        partQualities[p].clear();
        const bool keys = p >= each;
        const std::size_t range = p % each;
        hitsIn(keys ? keysText : wordsText, keys ? keyEnds : wordEnds, keys ? key : word,
               count * range / each, count * (range + 1) / each, partWords[p], partQualities[p]);
    });
    for (std::size_t p = 0; p < parts; ++p) {
        words.insert(words.end(), partWords[p].begin(), partWords[p].end());
        qualities.insert(qualities.end(), partQualities[p].begin(), partQualities[p].end());
    }
}

// Sets bits of rows that come in ascending order, a 64-bit word at a time: a word of `bits` is
// written once its rows are all seen, not once per row.
class AscendingBits {
public:
    // From the block of 64 rows `block` on: no word of `bits` before it is written.
    explicit AscendingBits(uint64_t* bits, uint32_t block = 0) : m_bits(bits), m_block(block) {}
    ~AscendingBits() { m_bits[m_block] |= m_word; }
    void set(uint32_t row)
    {
        if (row >> 6 != m_block) {
            m_bits[m_block] |= m_word;
            m_block = row >> 6;
            m_word = 0;
        }
        m_word |= uint64_t{1} << (row & 63);
    }
    // The rows of a list: four at a time where the fourth is still in this 64-bit word (as in a
    // dense list, most are), so that one test serves four.
    void set(const uint32_t* r, const uint32_t* const end)
    {
        for (; end - r >= 4; r += 4) {
            if (r[3] >> 6 == m_block) {
                m_word |= (uint64_t{1} << (r[0] & 63)) | (uint64_t{1} << (r[1] & 63)) |
                          (uint64_t{1} << (r[2] & 63)) | (uint64_t{1} << (r[3] & 63));
                continue;
            }
            for (int i = 0; i < 4; ++i)
                set(r[i]);
        }
        for (; r != end; ++r)
            set(*r);
    }

private:
    uint64_t* m_bits;
    uint32_t m_block;
    uint64_t m_word = 0;
};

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
            const std::size_t from = words.size();
            startHits(index, *form, false, words, qualities);
            // The same number as an ordinal (1 for PRIMEIRO, 1O) is the number whole, not one it starts.
            for (std::size_t i = from; i < words.size(); ++i) {
                const std::string_view w = index.word(static_cast<int>(words[i]));
                if (w.size() == form->size() + 1 && (w.back() == 'O' || w.back() == 'A')) qualities[i] = 3;
            }
            continue;
        }
        // One or two letters inside other words find nearly every street.
        if (form->size() < kInsideFrom) {
            startHits(index, *form, false, words, qualities);
            startHits(index, spellingKey(*form), true, words, qualities);
            continue;
        }
        hitsInAll(index.words(), index.wordEnds(), *form, index.keys(), index.keyEnds(), spellingKey(*form),
                  m_threads, words, qualities);
    }
    hits.clear();
    hits.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        hits.push_back({words[i], qualities[i]});
}

namespace {

// Whether `a` becomes `b` by one letter changed, dropped, added, or two side by side swapped.
bool oneLetterApart(std::string_view a, std::string_view b)
{
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (i == b.size()) return false; // the same
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

} // namespace

void ForgivingSearch::addTypoHits(const TypedWord& typed, std::vector<Hit>& hits) const
{
    const std::string& t = typed.text;
    if (typed.number || t.size() < kTyposFrom || t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        return;
    const StreetIndex& index = *m_index;
    const std::size_t count = hits.size();
    // Among the words that start with its first letter or its second (its first two swapped, or
    // the first left out): a clerk seldom mistypes the first letter, and the whole index is read
    // in a keystroke's time otherwise. The two lists are read as one, in parts side by side where
    // they are long (each word's text waits for memory), the words found kept in their order.
    std::array<std::pair<const uint32_t*, const uint32_t*>, 2> lists{};
    for (std::size_t i = 0; i < 2; ++i)
        lists[i] = index.startingWith(std::string_view(t).substr(i, 1), false);
    const auto first = static_cast<std::size_t>(lists[0].second - lists[0].first);
    const std::size_t total = first + static_cast<std::size_t>(lists[1].second - lists[1].first);
    const auto test = [&](std::size_t from, std::size_t to, std::vector<Hit>& found) {
        for (std::size_t i = from; i < to; ++i) {
            const uint32_t w = i < first ? lists[0].first[i] : lists[1].first[i - first];
            const std::string_view word = index.word(static_cast<int>(w));
            if (word.size() + 1 < t.size() || word.size() > t.size() + 1 || !oneLetterApart(t, word))
                continue;
            if (std::any_of(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count),
                            [&](const Hit& h) { return h.word == w; }))
                continue; // found as it is
            found.push_back({w, 3, true});
        }
    };
    constexpr std::size_t kWordsPerPart = 2048, kMaxParts = 4;
    const std::size_t wanted = m_threads > 0 ? static_cast<std::size_t>(m_threads) : total / kWordsPerPart;
    const std::size_t parts = std::clamp<std::size_t>(
        std::min(wanted, total), 1, std::min<std::size_t>(kMaxParts, static_cast<std::size_t>(scanCores())));
    if (parts == 1) {
        test(0, total, hits);
        return;
    }
    std::array<std::vector<Hit>, kMaxParts> found;
    inParts(total, parts, [&](int part, std::size_t from, std::size_t to) {
        found[static_cast<std::size_t>(part)].clear();
        test(from, to, found[static_cast<std::size_t>(part)]);
    });
    for (std::size_t p = 0; p < parts; ++p)
        hits.insert(hits.end(), found[p].begin(), found[p].end());
}

bool ForgivingSearch::narrowsHits(const TypedWord& typed, const TypedWord& shorter)
{
    // Both looked for inside words, with no other form: every word that holds the longer, or whose
    // spelling key does its key, holds the shorter or the shorter's key. (Words' starts are found
    // at once in the index's order of its words.)
    const auto startsWith = [](std::string_view a, std::string_view b) { return a.substr(0, b.size()) == b; };
    return !typed.number && !shorter.number && typed.alt.empty() && shorter.alt.empty() &&
           shorter.text.size() >= kInsideFrom &&
           startsWith(typed.text, shorter.text) && startsWith(spellingKey(typed.text), spellingKey(shorter.text));
}

void ForgivingSearch::refineHits(const TypedWord& typed, const std::vector<uint32_t>& wider,
                                 std::vector<Hit>& hits) const
{
    const StreetIndex& index = *m_index;
    const std::string key = spellingKey(typed.text);
    // The first place in a word decides, as in a search over all the words.
    const auto quality = [](std::string_view word, std::string_view needle) -> uint8_t {
        const std::size_t at = word.find(needle);
        return at == std::string_view::npos ? 0 : at != 0 ? 1 : needle.size() == word.size() ? 3 : 2;
    };
    hits.clear();
    for (const uint32_t w : wider) {
        if (const uint8_t q = quality(index.word(static_cast<int>(w)), typed.text)) hits.push_back({w, q});
        if (const uint8_t q = quality(index.key(static_cast<int>(w)), key)) hits.push_back({w, q});
    }
}

void ForgivingSearch::keepWords(WordHits& word)
{
    // A word may be hit twice (by both forms, as itself and by its spelling key). The words it is
    // but for a typo come after the others (they name no district or city).
    word.words.clear();
    for (const bool typos : {false, true}) {
        for (const Hit& h : word.hits)
            if (h.typo == typos) m_seen[h.word >> 6] |= uint64_t{1} << (h.word & 63);
        for (std::size_t block = 0; block < m_seen.size(); ++block)
            for (uint64_t seen = std::exchange(m_seen[block], 0); seen != 0; seen &= seen - 1) {
                const auto w = static_cast<uint32_t>(block * 64 + static_cast<std::size_t>(std::countr_zero(seen)));
                word.words.push_back(w);
            }
        if (!typos) word.placeWords = word.words.size();
    }
}

template <typename Read>
void ForgivingSearch::forEachWordHit(const WordHits& word, bool masks, const Read& read) const
{
    // Most words hit by a longer text have a few rows each: each would wait for memory two or
    // three times (where its rows are, the rows, its mask). Where the rows are is asked for 8
    // words ahead, the rows and the mask 4.
    const std::vector<uint32_t>& words = word.words;
    constexpr std::size_t kEndsAhead = 8, kRowsAhead = 4;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i + kEndsAhead < words.size()) m_index->prefetchRowsOfEnds(words[i + kEndsAhead]);
        if (i + kRowsAhead < words.size()) {
            m_index->prefetchRowsOf(words[i + kRowsAhead]);
            if (masks) __builtin_prefetch(m_mask.data() + words[i + kRowsAhead]);
        }
        read(words[i]);
    }
}

void ForgivingSearch::readStreetRows(WordHits& word)
{
    const auto rows = static_cast<std::size_t>(m_index->rowCount());
    if (!m_spareRows.empty()) {
        word.rows = std::move(m_spareRows.back());
        m_spareRows.pop_back();
    }
    try {
        word.rows.street.assign((rows + 63) / 64, 0);
        word.rows.place.clear();
        word.rows.state.resize(rows); // cleared when read
        word.rows.stateRead = false;
    } catch (...) {
        word.rows = RowsRead(); // not read
        throw;
    }
    uint64_t* const street = word.rows.street.data();
    const std::size_t blocks = word.rows.street.size();
    forEachWordHit(word, false, [&](uint32_t w) {
        if (const uint64_t* bits = m_index->rowBitsOf(w)) {
            for (std::size_t block = 0; block < blocks; ++block)
                street[block] |= bits[block];
            return;
        }
        // Most rows of a word are far apart, in 64-bit words of their own.
        m_index->rowsOf(w).forEachTotal(0, [&](uint32_t row) { street[row >> 6] |= uint64_t{1} << (row & 63); });
    });
}

void ForgivingSearch::readStates(WordHits& word, std::size_t typedIndex)
{
    std::fill(word.rows.state.begin(), word.rows.state.end(), 0);
    // Written through a pointer of its own: a byte written might be, for all the compiler knows,
    // one of the vectors' own.
    uint8_t* const states = word.rows.state.data();
    const uint32_t bit = uint32_t{1} << typedIndex;
    // The better of a word's two hits is in its mask.
    forEachWordHit(word, true, [&](uint32_t w) {
        const uint32_t mask = m_mask[w];
        const bool typo = (m_typo[w] & bit) != 0;
        const uint8_t quality = typo ? 0 : (mask & bit << 20) ? 3 : (mask & bit << 10) ? 2 : 1;
        const uint8_t started = (mask & bit << 10) ? 4 : 0;
        const uint8_t kind = typo ? 0x80 : 0x40;
        m_index->rowsOf(w).forEachTotal(0, [&](uint32_t row) {
            const uint8_t was = states[row];
            const uint8_t count = (was & 0x3C) == 0x3C ? 0x3C : static_cast<uint8_t>((was & 0x3C) + started);
            states[row] = static_cast<uint8_t>((was & 0xC0) | kind | count | std::max<uint8_t>(was & 3, quality));
        });
    });
    word.rows.stateRead = true;
}

void ForgivingSearch::readPlaces(WordHits& word)
{
    word.places.assign((static_cast<std::size_t>(m_index->placeCount()) + 63) / 64, 0);
    for (std::size_t i = 0; i < word.placeWords; ++i)
        m_index->placesOf(word.words[i]).forEachTotal(0, [&](uint32_t place) {
            word.places[place >> 6] |= uint64_t{1} << (place & 63);
        });
}

void ForgivingSearch::readPlaceRows(WordHits& word)
{
    const auto rows = static_cast<std::size_t>(m_index->rowCount());
    word.rows.place.assign((rows + 63) / 64, 0);
    uint64_t* const place = word.rows.place.data();
    const uint64_t* const places = word.places.data();
    const std::vector<uint32_t>& runs = m_index->placeRunStarts();
    const std::vector<uint32_t>& runPlaces = m_index->runPlaces();
    // A word no district or city has (a house number, most often) has no rows there.
    if (std::all_of(word.places.begin(), word.places.end(), [](uint64_t bits) { return bits == 0; })) return;
    for (std::size_t run = 0; run < runPlaces.size(); ++run) {
        const uint32_t where = runPlaces[run];
        if (((places[where >> 6] >> (where & 63)) & 1) == 0) continue;
        // Its rows' bits, from its first to the next run's.
        const uint32_t first = runs[run], end = runs[run + 1];
        const std::size_t from = first / 64, to = (end - 1) / 64;
        const uint64_t head = ~uint64_t{0} << (first % 64), tail = ~uint64_t{0} >> (63 - (end - 1) % 64);
        if (from == to) {
            place[from] |= head & tail;
            continue;
        }
        place[from] |= head;
        for (std::size_t block = from + 1; block < to; ++block)
            place[block] = ~uint64_t{0};
        place[to] |= tail;
    }
}

void ForgivingSearch::clear()
{
    ForgivingSearch fresh;
    fresh.setThreads(m_threads);
    *this = std::move(fresh);
}

std::size_t ForgivingSearch::run(const std::shared_ptr<const StreetIndex>& index, std::string_view typed,
                                 const std::vector<uint32_t>& exact)
{
    m_toRank = false;
    if (index != m_index) {
        // Other rows: nothing kept applies.
        m_index = index;
        m_lastWords.clear();
        const auto words = static_cast<std::size_t>(index->wordCount());
        const auto rows = static_cast<std::size_t>(index->rowCount());
        m_mask.assign(words, 0);
        m_typo.assign(words, 0);
        m_hitWords.clear();
        m_seen.assign((words + 63) / 64, 0);
        m_exactBits.assign((rows + 63) / 64, 0);
        m_passingBits.assign((rows + 63) / 64, 0);
        m_rowRanks.assign(rows, kNoRank);
        m_spareRows.clear();
        m_nameBits.assign((rows + 63) / 64, 0);
        m_houseBits.assign((rows + 63) / 64, 0);
        m_pickedBits.assign((rows + 63) / 64, 0);
        m_pickedBuildings.clear();
        m_house = HouseTyped();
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
        m_words.push_back({std::move(t), {}, {}, 0, {}, {}});
        if (shorter != m_lastWords.end())
            refineHits(m_words.back().typed, shorter->words, m_words.back().hits);
        else
            findHits(m_words.back().typed, m_words.back().hits);
        addTypoHits(m_words.back().typed, m_words.back().hits);
        keepWords(m_words.back());
        // A UF's code after the address names no street, district or city: not looked for.
        if (m_words.size() > 1 && m_words.back().hits.empty() && isUfCode(m_words.back().typed.text))
            m_words.pop_back();
    }
    // The rows read for words no longer typed serve the next new ones.
    for (WordHits& gone : m_lastWords) {
        if (gone.rows.street.empty() || m_spareRows.size() >= kSpareRows) continue;
        m_spareRows.push_back(std::move(gone.rows));
    }
    // Only the last text's words hit need clearing.
    for (uint32_t w : m_hitWords) {
        m_mask[w] = 0;
        m_typo[w] = 0;
    }
    m_hitWords.clear();
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        const uint32_t bit = uint32_t{1} << i;
        for (const Hit& h : m_words[i].hits) {
            if (m_mask[h.word] == 0) m_hitWords.push_back(h.word);
            m_mask[h.word] |= bit | (h.quality >= 2 ? bit << 10 : 0) | (h.quality == 3 ? bit << 20 : 0);
            if (h.typo) m_typo[h.word] |= static_cast<uint16_t>(bit);
        }
    }
    m_lastWords = std::move(m_words);
    m_words.clear();
    // The last text's picked rows, cleared for this one.
    if (m_house.read && m_house.number >= 0) std::fill(m_pickedBits.begin(), m_pickedBits.end(), 0);
    m_pickedBuildings.clear();
    findHouseNumber();

    m_found = 0;
    // No rows (the UF box names no UF): nothing to find, and no bits to set.
    if (m_lastWords.empty() || m_index->rowCount() == 0) return 0;

    // Each typed word's rows, into a bit per row (kept while it stays typed); with more than one
    // word, a word the street lacks may be in the row's district or city.
    const std::size_t n = m_lastWords.size();
    const auto readRows = [&](WordHits& w) {
        if (w.rows.street.empty()) readStreetRows(w);
        if (n > 1) {
            if (w.places.empty()) readPlaces(w);
            if (w.rows.place.empty()) readPlaceRows(w);
        }
    };
    // The house number's rows (those of every number word it starts: many) wait until it is
    // known whether they count.
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<int>(i) != m_house.number) readRows(m_lastWords[i]);
    // A house number typed is one unless the rows say it is part of a name.
    if (m_house.number >= 0 || m_house.sign >= 0) {
        m_house.read = !numberNamesAStreet();
        if (m_house.read) readHouseRows();
    }
    // Read as a house number, its rows count only where they would add rows the other words find
    // only in districts or cities: elsewhere the rows that pass are the house reading's.
    const int unread = m_house.read && m_house.number >= 0 && !m_house.numberMayAdd ? m_house.number : -1;
    if (m_house.number >= 0 && unread < 0) readRows(m_lastWords[static_cast<std::size_t>(m_house.number)]);
    // The exact search's rows are shown already: a bit each, so that the rows hit that are among
    // them (most, when the typed words are common) are passed over at once. Fewer than half the
    // rows set theirs one by one; more, close together, share 64-bit words. With a house number
    // read, they are ranked with the others. Many are set in ranges of blocks side by side, each
    // range's bits set, read and cleared by its own thread.
    const auto rowCount = static_cast<std::size_t>(m_index->rowCount());
    const std::size_t blocks = m_passingBits.size();
    const bool exactBits = !m_house.read;
    std::array<std::size_t, kMaxRankRanges> found{};
    std::array<bool, kMaxRankRanges> nameOnly{};
    const auto pass = [&](int part, std::size_t firstBlock, std::size_t endBlock) {
        const auto p = static_cast<std::size_t>(part);
        found[p] = 0;
        nameOnly[p] = false;
        if (exactBits) {
            const auto rowAt = [&](std::size_t block) {
                const auto row = static_cast<uint32_t>(std::min(block * 64, rowCount));
                return exact.data() + (std::lower_bound(exact.begin(), exact.end(), row) - exact.begin());
            };
            const uint32_t* const from = firstBlock == 0 ? exact.data() : rowAt(firstBlock);
            const uint32_t* const to = endBlock == blocks ? exact.data() + exact.size() : rowAt(endBlock);
            if (static_cast<std::size_t>(to - from) * 2 < (endBlock - firstBlock) * 64) {
                uint64_t* const bits = m_exactBits.data();
                for (const uint32_t* r = from; r != to; ++r)
                    bits[*r >> 6] |= uint64_t{1} << (*r & 63);
            } else {
                AscendingBits(m_exactBits.data(), static_cast<uint32_t>(firstBlock)).set(from, to);
            }
        }
        // The rows that pass, 64 at a time: some typed word in the street, every one in the street
        // or in the district or city; with a house number read, also those the other words pass.
        for (std::size_t block = firstBlock; block < endBlock; ++block) {
            uint64_t inStreet = 0, passing = ~uint64_t{0};
            for (std::size_t i = 0; i < n; ++i) {
                if (static_cast<int>(i) == unread) continue;
                const uint64_t street = m_lastWords[i].rows.street[block];
                inStreet |= street;
                if (n > 1) passing &= street | m_lastWords[i].rows.place[block];
            }
            passing &= inStreet;
            if (m_house.read) {
                m_nameBits[block] = passing;
                nameOnly[p] = nameOnly[p] || (passing & ~m_houseBits[block]) != 0;
                passing |= m_houseBits[block];
            } else {
                passing &= ~m_exactBits[block];
            }
            m_passingBits[block] = passing;
            if (passing != 0) found[p] += static_cast<std::size_t>(std::popcount(passing));
        }
        // Ready for the next text.
        std::fill(m_exactBits.begin() + static_cast<std::ptrdiff_t>(firstBlock),
                  m_exactBits.begin() + static_cast<std::ptrdiff_t>(endBlock), 0);
    };
    const std::size_t wanted = m_threads > 0 ? static_cast<std::size_t>(m_threads)
                               : exactBits && exact.size() >= kExactPerThread
                                   ? static_cast<std::size_t>(scanCores())
                                   : 1;
    const std::size_t parts = std::clamp<std::size_t>(std::min(wanted, blocks), 1, kMaxRankRanges);
    if (parts == 1)
        pass(0, 0, blocks);
    else
        inParts(blocks, parts, pass);
    for (std::size_t p = 0; p < parts; ++p) {
        m_found += found[p];
        m_house.nameOnly |= nameOnly[p];
    }
    // Room to rank them in, made now, where a failure can still be told.
    m_rankedRows.clear();
    m_rankedRanks.clear();
    m_rankedRows.reserve(m_found);
    m_rankedRanks.reserve(m_found);
    m_toRank = true;
    return m_found;
}

template <typename TypedAt>
ForgivingSearch::HouseTyped ForgivingSearch::houseNumberIn(int n, const TypedAt& typedAt)
{
    HouseTyped house;
    // The last number typed after another word, and its sign; or a sign typed last, its number to
    // come.
    int number = -1, sign = -1;
    for (int i = n - 1; i >= 1 && number < 0; --i)
        if (typedAt(i).number && typedHouseNumber(typedAt(i).text) != 0) number = i;
    if (number >= 1 && isNumberSign(typedAt(number - 1))) sign = number - 1;
    if (number < 0 && n >= 2 && isNumberSign(typedAt(n - 1))) sign = n - 1;
    if (number < 0 && sign < 0) return house;
    // A street's word before them.
    const int first = sign >= 0 ? sign : number;
    bool street = false;
    for (int i = 0; i < first && !street; ++i)
        street = !typedAt(i).number && !isNumberSign(typedAt(i));
    if (!street) return house;
    house.number = number;
    house.sign = sign;
    house.value = number >= 0 ? typedHouseNumber(typedAt(number).text) : 0;
    for (const int i : {number, sign})
        if (i >= 0) house.apart |= uint32_t{1} << i;
    // A UF's code after the number is the address's state, as on an envelope.
    for (int i = number + 1; number >= 0 && i < n; ++i)
        if (isUfCode(typedAt(i).text)) house.apart |= uint32_t{1} << i;
    return house;
}

void ForgivingSearch::findHouseNumber()
{
    m_house = houseNumberIn(static_cast<int>(m_lastWords.size()), [&](int i) -> const TypedWord& {
        return m_lastWords[static_cast<std::size_t>(i)].typed;
    });
}

bool ForgivingSearch::mayReadHouseNumber(std::string_view typed)
{
    // The words as run() keeps them, but for a UF's code that hits nothing, which it leaves out:
    // with it, a number is read as one as often or more.
    std::vector<TypedWord> words = typedWords(typed);
    if (words.size() > kMaxWords) words.resize(kMaxWords);
    const HouseTyped house = houseNumberIn(static_cast<int>(words.size()), [&](int i) -> const TypedWord& {
        return words[static_cast<std::size_t>(i)];
    });
    return house.number >= 0 || house.sign >= 0;
}

bool ForgivingSearch::numberNamesAStreet() const
{
    const int at = m_house.number >= 0 ? m_house.number : m_house.sign;
    const auto before = [&](uint32_t row) {
        for (int i = 0; i < at; ++i)
            if (i != m_house.sign && !hasBit(m_lastWords[static_cast<std::size_t>(i)].rows.street, row))
                return false;
        return true;
    };
    for (const Hit& hit : m_lastWords[static_cast<std::size_t>(at)].hits) {
        if (hit.quality != 3 || hit.typo) continue;
        StreetIndex::NumberReader rows = m_index->rowsOf(hit.word);
        uint32_t row = 0;
        for (uint32_t step = 0; rows.next(step);) {
            row += step;
            if (!before(row)) continue;
            // A building's number ends its text, but it is no part of its name.
            if (m_house.number >= 0) {
                const HouseNumbers numbers = m_index->numbersOf(row);
                if (numbers.kind == HouseNumbers::Kind::Building && numbers.low == m_house.value) continue;
            }
            return true;
        }
    }
    return false;
}

void ForgivingSearch::readHouseRows()
{
    const std::size_t n = m_lastWords.size();
    uint64_t nameAdds = 0;
    for (std::size_t block = 0; block < m_houseBits.size(); ++block) {
        uint64_t inStreet = 0, passing = ~uint64_t{0}, others = ~uint64_t{0};
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == m_house.number) continue;
            const uint64_t street = m_lastWords[i].rows.street[block];
            const uint64_t present = street | m_lastWords[i].rows.place[block];
            if ((m_house.apart >> i) & 1) {
                others &= present;
                continue;
            }
            inStreet |= street;
            passing &= present;
        }
        m_houseBits[block] = passing & inStreet;
        // The rows a reading of the number as a word of a name would add: every other typed word
        // in the street or in the district or city, none of those kept here in the street.
        nameAdds |= passing & others & ~inStreet;
    }
    m_house.numberMayAdd = nameAdds != 0;
    if (m_house.number < 0) return;
    m_index->forEachNumbered(m_houseBits, [&](uint32_t row, const HouseNumbers& numbers) {
        if (!numbers.holds(m_house.value)) return;
        m_pickedBits[row >> 6] |= uint64_t{1} << (row & 63);
        if (numbers.kind == HouseNumbers::Kind::Building) m_pickedBuildings.push_back(row);
    });
}

uint8_t ForgivingSearch::houseRankOf(std::size_t row, const uint8_t* const* states, uint32_t all) const
{
    // A row the other words find is ranked by them (the number, its sign and a UF's code after it
    // left out); one only the words with the number find, by every typed word.
    const bool house = hasBit(m_houseBits, row);
    uint32_t bits = 0;
    bool typo = false;
    int started = 0;
    for (std::size_t i = 0; i < m_lastWords.size(); ++i) {
        if (house && ((m_house.apart >> i) & 1)) continue;
        const uint8_t state = states[i][row];
        const bool typoOnly = (state & 0xC0) == 0x80;
        const uint32_t quality = typoOnly ? 3u : state & 3u, bit = uint32_t{1} << i;
        bits |= (quality != 0 ? bit : 0) | (quality >= 2 ? bit << 10 : 0) | (quality == 3 ? bit << 20 : 0);
        typo |= typoOnly;
        started += (state & 0x3C) != 0;
    }
    // A building's number is a word of its text, which the number typed is.
    if (house && m_house.number >= 0 && hasBit(m_pickedBits, row) &&
        std::find(m_pickedBuildings.begin(), m_pickedBuildings.end(), row) != m_pickedBuildings.end())
        ++started;
    return rankOf(bits, m_index->streetWordCounts()[row] - started, house ? all & ~m_house.apart : all, typo);
}

void ForgivingSearch::pickedFirst(std::vector<uint32_t>& out, std::size_t from) const
{
    // Each street's rows come together in the order of use: the ones picked go first among them.
    uint32_t street = UINT32_MAX;
    std::size_t runStart = from, moved = 0;
    for (std::size_t i = from; i < out.size(); ++i) {
        const uint32_t row = out[i];
        if (const uint32_t run = m_index->streetRunOf(row); run != street) {
            street = run;
            runStart = i;
            moved = 0;
        }
        if (!hasBit(m_pickedBits, row)) continue;
        const auto at = out.begin() + static_cast<std::ptrdiff_t>(i);
        std::rotate(out.begin() + static_cast<std::ptrdiff_t>(runStart + moved), at, at + 1);
        ++moved;
    }
}

void ForgivingSearch::buildingsFirst(std::vector<uint32_t>& out,
                                     const std::array<std::size_t, kRanks>& starts) const
{
    std::array<const uint8_t*, kMaxWords> states{};
    for (std::size_t i = 0; i < m_lastWords.size(); ++i)
        states[i] = m_lastWords[i].rows.state.data();
    const uint32_t all = (uint32_t{1} << m_lastWords.size()) - 1;
    std::array<std::size_t, kRanks> moved{};
    for (const uint32_t building : m_pickedBuildings) {
        const uint8_t rank = houseRankOf(building, states.data(), all);
        const std::size_t first = starts[rank] + moved[rank];
        const std::size_t end = std::size_t{rank} + 1 < kRanks ? starts[rank + 1] : out.size();
        const auto from = out.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = out.begin() + static_cast<std::ptrdiff_t>(end);
        const auto at = std::find(from, to, building);
        if (at == to) continue;
        std::rotate(from, at, at + 1);
        ++moved[rank];
    }
}

uint8_t ForgivingSearch::rankOf(uint32_t bits, int leftOver, uint32_t all, bool typo)
{
    const uint32_t any = bits & kAnyBits;
    const int tier = typo ? 3 : (bits >> 20) == any ? 0 : ((bits >> 10) & kAnyBits) == any ? 1 : 2;
    // Then fewer street words left over; then fewer typed words the street lacks (its district or
    // city has them): a city's name typed after the street may hold words of other streets.
    int lacks = 0;
    for (uint32_t notInStreet = all & ~any; notInStreet != 0 && lacks < 3; notInStreet &= notInStreet - 1)
        ++lacks;
    return static_cast<uint8_t>(tier * kTierRanks + std::clamp(leftOver, 0, 14) * 4 + lacks);
}

template <typename Ranges>
auto ForgivingSearch::rankStarts(std::size_t first, const Ranges& ranges) -> std::array<std::size_t, kRanks>
{
    std::array<std::size_t, kRanks> at{};
    for (std::size_t r = 0; r < kRanks; ++r) {
        at[r] = first;
        for (const auto& range : ranges)
            first += range.perRank[r];
    }
    return at;
}

template <typename ForEach>
void ForgivingSearch::placeByUse(std::vector<uint32_t>& out, std::array<std::size_t, kRanks> at, const ForEach& forEach)
{
    const std::array<std::size_t, kRanks> starts = at;
    out.resize(out.size() + m_found);
    const StreetIndex& index = *m_index;
    if (m_found * 32 < static_cast<std::size_t>(index.rowCount())) {
        // A few: each rank's rows sorted.
        forEach([&](uint32_t row, uint8_t rank) { out[at[rank]++] = row; });
        const auto byUse = [&](uint32_t a, uint32_t b) { return index.placeByUse(a) < index.placeByUse(b); };
        for (std::size_t r = 0; r < kRanks; ++r)
            if (at[r] - starts[r] > 1) std::sort(out.begin() + static_cast<std::ptrdiff_t>(starts[r]), out.begin() + static_cast<std::ptrdiff_t>(at[r]), byUse);
        return;
    }
    // Many: every row looked at in the order of use, each found one put after its rank's last.
    uint8_t* const ranks = m_rowRanks.data();
    forEach([&](uint32_t row, uint8_t rank) { ranks[row] = rank; });
    for (const uint32_t row : index.rowsByUse()) {
        const uint8_t rank = ranks[row];
        if (rank == kNoRank) continue;
        out[at[rank]++] = row;
        ranks[row] = kNoRank;
    }
}

void ForgivingSearch::rankInto(std::vector<uint32_t>& out)
{
    if (!std::exchange(m_toRank, false)) return;
    // Each typed word's byte per row, read once while it stays typed (with a house number read, the
    // words the other words' rows leave out only where rows are found without them).
    for (std::size_t i = 0; i < m_lastWords.size(); ++i)
        if (!m_lastWords[i].rows.stateRead &&
            !(m_house.read && !m_house.nameOnly && ((m_house.apart >> i) & 1)))
            readStates(m_lastWords[i], i);
    // Ranges of blocks with about as many rows found each, a thread each.
    const std::size_t wanted = m_threads > 0 ? static_cast<std::size_t>(m_threads)
                                             : std::min(m_found / kRankedPerThread, static_cast<std::size_t>(scanCores()));
    const std::size_t parts = std::clamp<std::size_t>(wanted, 1, kMaxRankRanges);
    std::array<RankRange, kMaxRankRanges> ranges{};
    std::size_t part = 0, seen = 0;
    for (std::size_t block = 0; block < m_passingBits.size(); ++block) {
        if (part + 1 < parts && seen >= m_found * (part + 1) / parts) {
            ranges[part].endBlock = block;
            ranges[++part].firstBlock = block;
            ranges[part].at = seen;
        }
        if (m_passingBits[block] != 0) seen += static_cast<std::size_t>(std::popcount(m_passingBits[block]));
    }
    ranges[part].endBlock = m_passingBits.size();
    const std::size_t used = part + 1;
    uint32_t* const rows = m_rankedRows.extend(m_found); // room made by run()
    uint8_t* const ranks = m_rankedRanks.extend(m_found);
    try {
        runInParts(used, static_cast<int>(used), [&](int p, std::size_t, std::size_t) {
            rankFound(ranges[static_cast<std::size_t>(p)], rows, ranks);
        });
    } catch (...) {
        // No thread to be had: each range on this one.
        for (std::size_t p = 0; p < used; ++p)
            rankFound(ranges[p], rows, ranks);
    }

    const std::array<std::size_t, kRanks> starts =
        rankStarts(out.size(), std::span<const RankRange>(ranges.data(), used));
    placeByUse(out, starts, [&](const auto& place) {
        for (std::size_t i = 0; i < m_found; ++i)
            place(rows[i], ranks[i]);
    });
    if (m_house.read && m_house.number >= 0) {
        pickedFirst(out, starts.front());
        if (!m_pickedBuildings.empty()) buildingsFirst(out, starts);
    }
}

void ForgivingSearch::rankFound(RankRange& range, uint32_t* outRows, uint8_t* outRanks) const
{
    range.perRank.fill(0);
    std::size_t words = m_lastWords.size();
    std::array<const uint8_t*, kMaxWords> states{};
    for (std::size_t i = 0; i < words; ++i)
        states[i] = m_lastWords[i].rows.state.data();
    const uint8_t* wordCounts = m_index->streetWordCounts();
    const uint32_t all = (uint32_t{1} << words) - 1;
    std::size_t at = range.at;
    if (m_house.read) {
        for (std::size_t block = range.firstBlock; block < range.endBlock; ++block)
            for (uint64_t passing = m_passingBits[block]; passing != 0; passing &= passing - 1) {
                const std::size_t row = block * 64 + static_cast<std::size_t>(std::countr_zero(passing));
                const uint8_t rank = houseRankOf(row, states.data(), all);
                outRows[at] = static_cast<uint32_t>(row);
                outRanks[at++] = rank;
                ++range.perRank[rank];
            }
        return;
    }
    // For `n` typed words (known when it is 1 or 2, the loops then unrolled).
    const auto blocks = [&](auto known) {
        constexpr std::size_t kKnown = decltype(known)::value;
        const std::size_t n = kKnown != 0 ? kKnown : words;
        for (std::size_t block = range.firstBlock; block < range.endBlock; ++block)
            for (uint64_t passing = m_passingBits[block]; passing != 0; passing &= passing - 1) {
                const std::size_t row = block * 64 + static_cast<std::size_t>(std::countr_zero(passing));
                uint32_t bits = 0;
                bool typo = false;
                int started = 0; // typed words that are or start a street word
                for (std::size_t i = 0; i < n; ++i) {
                    const uint8_t state = states[i][row];
                    // On the street only but for a typo: taken as whole, ranked after the others.
                    const bool typoOnly = (state & 0xC0) == 0x80;
                    typo |= typoOnly;
                    const uint32_t quality = typoOnly ? 3u : state & 3u, bit = uint32_t{1} << i;
                    bits |= (quality != 0 ? bit : 0) | (quality >= 2 ? bit << 10 : 0) | (quality == 3 ? bit << 20 : 0);
                    started += (state & 0x3C) != 0;
                }
                const uint8_t rank = rankOf(bits, wordCounts[row] - started, all, typo);
                outRows[at] = static_cast<uint32_t>(row);
                outRanks[at++] = rank;
                ++range.perRank[rank];
            }
    };
    if (words == 1)
        blocks(std::integral_constant<std::size_t, 1>());
    else if (words == 2)
        blocks(std::integral_constant<std::size_t, 2>());
    else
        blocks(std::integral_constant<std::size_t, 0>());
}

} // namespace addressdb
