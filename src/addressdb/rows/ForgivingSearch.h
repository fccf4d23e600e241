#pragma once

#include "PodBuffer.h"
#include "StreetWords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace addressdb {

class StreetIndex;

// The forgiving street search over a StreetIndex, with what it keeps from one keystroke to the
// next. A row passes when every typed word (typedWords) matches one of its street's words, in any
// order, or one of its district's or city's words, and at least one matches the street. A typed
// word matches a word that it is (or that has its spelling key), that it starts, or that holds it;
// a number only a number that it is or starts.
//
// The rows that pass are ranked by their street: those whose street has every typed word before
// those that need fewer words of the district or city than those that need more; then every word
// the street has whole before any only started, those before any found inside another word; then
// fewer street words left over (none of the typed words is or starts them); then the rows' order.
class ForgivingSearch {
public:
    // Appends to `out` the rows that pass `typed` and are not in `exact` (ascending), best first.
    void run(const std::shared_ptr<const StreetIndex>& index, std::string_view typed,
             const std::vector<uint32_t>& exact, std::vector<uint32_t>& out);

    // Lets go of the index and of what was kept for it (the rows are gone).
    void clear();

    // How the rows that pass are found: by reading each tested row's street words, or by reading
    // first the rows of the words the typed words hit; by default whichever costs less for the
    // text. `threads` 0: as many as the rows tested are worth. For tests and measurements:
    // the rows and their order are the same either way.
    enum class Way { Cheaper, ByRows, ByWords };
    void setWay(Way way, int threads = 0)
    {
        m_way = way;
        m_threads = threads;
    }

private:
    static constexpr std::size_t kMaxWords = 10; // words typed beyond these are not looked for
    static constexpr uint32_t kAnyBits = (1u << kMaxWords) - 1;
    static constexpr uint32_t kStartBits = kAnyBits << 10;
    static constexpr std::size_t kRanks = 4 * 48; // 3 tiers of 16, times 0-3 words not in the street

    // Where a typed word matches the index's words: (word, 1 inside / 2 start / 3 whole).
    struct Hit {
        uint32_t word;
        uint8_t quality;
    };
    // What a typed word is in each row, once the search has read the rows of its hits: a byte per
    // row, the best quality of the word on the row's street words (bits 0-1) and how many of them
    // it starts (bits 2-7); a bit per row whose street it matches; and, read when more than one
    // word is typed, a bit per row whose district or city it matches.
    struct RowsRead {
        std::vector<uint8_t> state; // empty until read
        std::vector<uint64_t> street, place;
        std::size_t placeRows = 0; // bits set in `place`
    };
    // A typed word's hits, and its rows once read: kept while the word stays typed, so that a
    // keystroke that adds or changes another word reads only that word's rows.
    struct WordHits {
        TypedWord typed;
        std::vector<Hit> hits;
        std::vector<uint32_t> words; // those hit, once each, in the order of their numbers
        std::size_t rowBytes = 0;    // of their rows
        // A bit per place whose district or city it matches, read when more than one word is typed.
        std::vector<uint64_t> places;
        RowsRead rows;
    };
    void keepWords(WordHits& word); // its words and rowBytes, from its hits
    void readPlaces(WordHits& word);
    // With m_mask ready for this text, where the word is typed word `typedIndex`.
    void readStreetRows(WordHits& word, std::size_t typedIndex);
    void readPlaceRows(WordHits& word); // once its places are read
    void findHits(const TypedWord& typed, std::vector<Hit>& hits) const;
    // The hits of `typed` among `wider`, the words hit by a word it narrows (narrowsHits).
    void refineHits(const TypedWord& typed, const std::vector<uint32_t>& wider, std::vector<Hit>& hits) const;
    static bool narrowsHits(const TypedWord& typed, const TypedWord& shorter);
    static constexpr std::size_t kInsideFrom = 3; // letters typed from which words inside others count

    // What one thread finds in its range of the rows tested: the rows in order, their ranks.
    struct Part {
        PodBuffer<uint32_t> rows;
        PodBuffer<uint8_t> ranks;
        std::array<uint32_t, kRanks> perRank{};
    };
    // The test of a row, read-only over what run() set up, so that ranges run side by side.
    struct Scan {
        const StreetIndex& index;
        const uint32_t* mask;
        const uint64_t* hit; // a bit per word: mask not 0
        const uint32_t* placeAny;
        // When the typed words' rows are read: each one's (then none), the exact search's rows as a
        // bit per row, and per row its street words started by more than one typed word, past the
        // first (none: no such word). No exactBits: each row tested reads its street's words.
        std::array<const RowsRead*, kMaxWords> rows;
        const uint64_t* exactBits;
        const uint8_t* startedTwice;
        uint32_t all; // one bit per typed word
        const std::vector<uint32_t>& exact;
        const std::vector<uint32_t>* candidates; // the rows to test; none: every row
        void range(std::size_t first, std::size_t end, Part& part) const;
        // Calls test(row) for each row of [first, end) to test, in order.
        template <typename Test>
        void walk(std::size_t first, std::size_t end, const Test& test) const;
    };
    // Fewer rows than these are not worth a thread: rows whose street's words are read, rows whose
    // bits are looked at.
    static constexpr std::size_t kRowsPerThread = 20000, kLooksPerThread = 50000;
    // What each way of finding the rows costs, about, in tenths of nanoseconds: a byte of the rows
    // of a word hit read, a row hit looked at, a row's street words read.
    static constexpr std::size_t kCostPerRowHit = 15, kCostPerRowLook = 30, kCostPerRowRead = 600;

    std::shared_ptr<const StreetIndex> m_index;
    Way m_way = Way::Cheaper;
    int m_threads = 0;
    std::vector<WordHits> m_words, m_lastWords;
    std::size_t m_lastWordCount = 0;
    bool m_lastValid = false; // m_passed holds the last text's rows
    // Per index word, one bit per typed word: matched at all (bits 0-9), at least as a start
    // (10-19), whole (20-29); in one word, as a street's words are read together.
    std::vector<uint32_t> m_mask, m_lastMask;
    std::vector<uint32_t> m_hitWords, m_lastHitWords; // the words some typed word matches (m_mask not 0)
    std::vector<uint64_t> m_hitBits;                  // m_hitWords as a bit per word
    std::vector<uint64_t> m_seen;                     // a bit per word, for keepWords (0 between calls)
    // When the search reads the typed words' rows: the exact search's rows, a bit each, and per
    // row how many of its street words more than one typed word starts, past the first (both all 0
    // between searches), from the words so started; the memory of rows read for words no longer
    // typed, for the next new ones (fresh memory costs more in page faults than the reading).
    std::vector<uint64_t> m_exactBits;
    std::vector<uint8_t> m_startedTwice;
    std::vector<uint32_t> m_startedTwiceWords;
    std::vector<RowsRead> m_spareRows;
    static constexpr std::size_t kSpareRows = 2;
    // Per place, the typed words its district's or city's words match (with two words or more).
    std::vector<uint32_t> m_placeAny;
    // The rows that passed the last text but not the exact search, ascending, with their ranks,
    // and the exact search's rows: a text that narrows it tests those alone.
    std::vector<uint32_t> m_passed, m_previous, m_lastExact, m_candidates;
    std::vector<Part> m_parts;
};

} // namespace addressdb
