#pragma once

#include "addressdb/rows/PodBuffer.h"
#include "addressdb/rows/StreetWords.h"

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
// The rows that pass are ranked by their street's name: every typed word the street has whole
// before any only started, those before any found inside another word; then fewer street words
// left over (its words but as many as the typed words that are or start one); then those that need fewer
// words of the district or city before those that need more; then the order of use (StreetIndex::rowsByUse).
//
// A number typed after the street's words, perhaps after a sign ("N", "Nº") and before words of
// the district or city ("AV PAULISTA 1578", "AV PASTEUR N 303 RIO DE JANEIRO"), is read as a house
// number unless the rows say it is part of a name: when a street has it as a word of its name
// together with the words typed before it (RUA 25 DE MARÇO, AVENIDA 7 DE SETEMBRO, BR-116; a
// building's own number is not its name's). Read as a house number, the rows of the other words
// join those of all the words, ranked by the other words (a row only all the words find, by all);
// among a street's rows those whose stretch holds the number, or that are the building at that
// number, come first, and a building at it before all the rows ranked alike. The exact search's
// rows then take their rank with the others: the text typed is not what is stored.
class ForgivingSearch {
public:
    // Finds the rows that pass `typed` and are not in `exact` (ascending), and gives how many. Their
    // order is worked out when they are first asked for (rankInto): the exact search's rows come
    // first, so a keystroke shows those, and a user typing on seldom looks past them.
    std::size_t run(const std::shared_ptr<const StreetIndex>& index, std::string_view typed,
                    const std::vector<uint32_t>& exact);
    // Appends the rows the last run found to `out`, best first; at most once per run. Takes no
    // memory but `out`'s, which needs room for them (reserved before): it runs while the grid asks
    // for a row, where a failure has no one to tell.
    void rankInto(std::vector<uint32_t>& out);
    // Whether the last run found `row` (not among its exact rows, unless ranksExactRows()).
    bool found(uint32_t row) const
    {
        return m_found != 0 && ((m_passingBits[row >> 6] >> (row & 63)) & 1) != 0;
    }
    // Whether the last run read a house number: the exact search's rows it finds are among those
    // it ranks, not shown before them.
    bool ranksExactRows() const { return m_house.read; }
    // Whether a run of `typed` may read a house number (ranksExactRows()); false: it reads none,
    // whatever the rows.
    static bool mayReadHouseNumber(std::string_view typed);

    // Lets go of the index and of what was kept for it (the rows are gone).
    void clear();

    // On how many threads the rows found are ranked; 0: as many as they are worth. For tests and
    // measurements: the rows and their order are the same on any number.
    void setThreads(int threads) { m_threads = threads; }

private:
    static constexpr std::size_t kMaxWords = 10; // words typed beyond these are not looked for
    static constexpr uint32_t kAnyBits = (1u << kMaxWords) - 1;
    // 4 tiers (the last: typos) of 0-14 words left over, each with 0-3 words not in the street.
    static constexpr std::size_t kTierRanks = 15 * 4, kRanks = 4 * kTierRanks;

    // Where a typed word matches the index's words: (word, 1 inside / 2 start / 3 whole); `typo`:
    // the word whole but for one letter wrong, missing, extra or swapped (taken as whole).
    struct Hit {
        uint32_t word;
        uint8_t quality;
        bool typo = false;
    };
    // What a typed word is in each row, once the search has read the rows of its hits: a bit per
    // row whose street it matches; read when more than one word is typed, a bit per row whose
    // district or city it matches; and, read when the rows are ranked, a byte per row: the best
    // quality of the word on the row's street words (bits 0-1), how many of them it starts (bits
    // 2-5), whether it is one of them but for a typo only (bit 7 without bit 6).
    struct RowsRead {
        std::vector<uint64_t> street, place; // street empty until read
        std::vector<uint8_t> state;          // sized with `street`, so that ranking takes no memory
        bool stateRead = false;
    };
    // A typed word's hits, and its rows once read: kept while the word stays typed, so that a
    // keystroke that adds or changes another word reads only that word's rows.
    struct WordHits {
        TypedWord typed;
        std::vector<Hit> hits;
        std::vector<uint32_t> words; // those hit, once each, in the order of their numbers, the typos last
        std::size_t placeWords = 0;  // the words but the typos, first in `words`
        // A bit per place whose district or city it matches, read when more than one word is typed.
        std::vector<uint64_t> places;
        RowsRead rows;
    };
    void keepWords(WordHits& word); // its words, from its hits
    void readPlaces(WordHits& word);
    // Calls read(w) for each word `word` hits, in the order of their numbers (and of their rows in
    // the index), with where their rows are asked for ahead; `masks` too.
    template <typename Read>
    void forEachWordHit(const WordHits& word, bool masks, const Read& read) const;
    void readStreetRows(WordHits& word);
    // With m_mask still this text's, where the word is typed word `typedIndex`.
    void readStates(WordHits& word, std::size_t typedIndex);
    void readPlaceRows(WordHits& word); // once its places are read
    void findHits(const TypedWord& typed, std::vector<Hit>& hits) const;
    // Adds the words that `typed` is but for one letter (a word of kTyposFrom letters or more).
    void addTypoHits(const TypedWord& typed, std::vector<Hit>& hits) const;
    static constexpr std::size_t kTyposFrom = 5;
    // The hits of `typed` among `wider`, the words hit by a word it narrows (narrowsHits).
    void refineHits(const TypedWord& typed, const std::vector<uint32_t>& wider, std::vector<Hit>& hits) const;
    static bool narrowsHits(const TypedWord& typed, const TypedWord& shorter);
    static constexpr std::size_t kInsideFrom = 3; // letters typed from which words inside others count

    // A row's rank from its street words' masks together (`bits`), how many of its street words
    // are left over, and `all`, a bit per typed word; `typo`: some typed word is on it only but
    // for a typo, which ranks it after all others.
    static uint8_t rankOf(uint32_t bits, int leftOver, uint32_t all, bool typo);

    // A house number typed: the typed words it is and its sign (-1: none; a sign alone, the number
    // still to come, has value 0); a bit per typed word the house reading leaves out (those two,
    // and a UF's code after the number); whether it is read as one (not as a word of a name); and
    // whether all the typed words find rows the others do not.
    struct HouseTyped {
        int number = -1, sign = -1;
        uint32_t value = 0;
        uint32_t apart = 0;
        bool read = false;
        bool nameOnly = false;
        // Read as one, whether rows only a reading of it as a word of a name finds may pass (by
        // the other words' rows: where none may, the number's own rows are not read).
        bool numberMayAdd = false;
    };
    void findHouseNumber();
    // The house number in `count` typed words, typedAt(i) each, but whether it is read as one.
    template <typename TypedAt> static HouseTyped houseNumberIn(int count, const TypedAt& typedAt);
    // Whether a street has the house number (or its sign) as a word of its name, with every word
    // typed before it.
    bool numberNamesAStreet() const;
    // The rows of the typed words but the house number and its sign (m_houseBits), and of those
    // the ones the number picks (m_pickedBits, m_pickedBuildings); m_house.numberMayAdd.
    void readHouseRows();
    // A row's rank with a house number read, the better of its two readings.
    uint8_t houseRankOf(std::size_t row, const uint8_t* const* states, uint32_t all) const;
    // Moves the rows the number picks before the other rows of their street in `out` from `from` on.
    void pickedFirst(std::vector<uint32_t>& out, std::size_t from) const;
    // Moves the buildings the number picks before the other rows of their rank in `out`, whose
    // ranks start at `starts` (rankStarts).
    void buildingsFirst(std::vector<uint32_t>& out, const std::array<std::size_t, kRanks>& starts) const;

    // The rows found from the typed words' rows, in m_passingBits, ranked: each range of blocks of
    // 64 rows writes its rows and their ranks from `at` on, side by side with the others.
    struct RankRange {
        std::size_t firstBlock = 0, endBlock = 0, at = 0;
        std::array<uint32_t, kRanks> perRank{};
    };
    void rankFound(RankRange& range, uint32_t* rows, uint8_t* ranks) const;
    // Where each rank's rows go in a list from `first` on (in rank order, each rank's in row
    // order), from the rows per rank of each range, in row order.
    template <typename Ranges>
    static std::array<std::size_t, kRanks> rankStarts(std::size_t first, const Ranges& ranges);
    // Appends the rows found to `out` from `at` (where each rank's rows start) on, each rank's
    // rows in the order of use (StreetIndex::rowsByUse); forEach(place) calls place(row, rank)
    // for each row found.
    template <typename ForEach>
    void placeByUse(std::vector<uint32_t>& out, std::array<std::size_t, kRanks> at, const ForEach& forEach);
    static constexpr uint8_t kNoRank = 255;
    // Fewer rows ranked than these are not worth a thread.
    static constexpr std::size_t kRankedPerThread = 25000;
    static constexpr std::size_t kMaxRankRanges = 4;
    // From as many exact rows, their bits are set in parts side by side (as many as the ranks').
    static constexpr std::size_t kExactPerThread = 65536;

    std::shared_ptr<const StreetIndex> m_index;
    int m_threads = 0;
    std::vector<WordHits> m_words, m_lastWords;
    // Whether the last text's rows (m_passingBits, m_found) are still to rank.
    bool m_toRank = false;
    // Per index word, one bit per typed word: matched at all (bits 0-9), at least as a start
    // (10-19), whole (20-29).
    std::vector<uint32_t> m_mask;
    std::vector<uint16_t> m_typo;     // per index word, a bit per typed word it is a typo of (this text's)
    std::vector<uint32_t> m_hitWords; // the words some typed word matches (m_mask not 0)
    std::vector<uint64_t> m_seen;     // a bit per word, for keepWords (0 between calls)
    // The exact search's rows, a bit each (all 0 between searches); the memory of rows read for
    // words no longer typed, for the next new ones (fresh memory costs more in page faults than
    // the reading).
    std::vector<uint64_t> m_exactBits;
    std::vector<RowsRead> m_spareRows;
    std::vector<uint8_t> m_rowRanks; // per row, while ranking many: its rank, else kNoRank
    static constexpr std::size_t kSpareRows = 2;
    // The rows that passed the last text but not the exact search, a bit each, and how many.
    std::vector<uint64_t> m_passingBits;
    std::size_t m_found = 0;
    // The last text's house number; with it read, a bit per row passing all the typed words, per
    // row passing the others, per row it picks (all 0 while none is read), and the buildings it
    // picks.
    HouseTyped m_house;
    std::vector<uint64_t> m_nameBits, m_houseBits, m_pickedBits;
    std::vector<uint32_t> m_pickedBuildings;
    // The rows found and their ranks, as ranked, with room for them made by run().
    PodBuffer<uint32_t> m_rankedRows;
    PodBuffer<uint8_t> m_rankedRanks;
};

} // namespace addressdb
