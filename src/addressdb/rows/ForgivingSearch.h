#pragma once

#include "StreetWords.h"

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

private:
    static constexpr uint8_t kNoMatch = 0xFE; // a street's rank when no typed word matches it
    static constexpr uint8_t kUnknown = 0xFF;
    static constexpr std::size_t kMaxWords = 10; // words typed beyond these are not looked for
    static constexpr uint32_t kAnyBits = (1u << kMaxWords) - 1;
    static constexpr uint32_t kStartBits = kAnyBits << 10;
    static constexpr std::size_t kRanks = 4 * 48; // 3 tiers of 16, times 0-3 words not in the street

    // Where a typed word matches the index's words: (word, 1 inside / 2 start / 3 whole).
    struct Hit {
        uint32_t word;
        uint8_t quality;
    };
    struct WordHits {
        TypedWord typed;
        std::vector<Hit> hits;
    };
    void findHits(const TypedWord& typed, std::vector<Hit>& hits) const;
    uint8_t streetRank(uint32_t street);
    uint32_t placeMatches(uint32_t place);

    std::shared_ptr<const StreetIndex> m_index;
    std::vector<WordHits> m_words, m_lastWords;
    std::size_t m_lastWordCount = 0;
    bool m_lastValid = false; // m_passed holds the last text's rows
    // Per index word, one bit per typed word: matched at all (bits 0-9), at least as a start
    // (10-19), whole (20-29); in one word, as a street's words are read together.
    std::vector<uint32_t> m_mask, m_lastMask;
    // Per street and per place, worked out as rows need them.
    std::vector<uint8_t> m_streetRank;
    std::vector<uint32_t> m_streetAny;
    std::vector<uint8_t> m_placeKnown;
    std::vector<uint32_t> m_placeAny;
    // The rows that passed the last text but not the exact search, ascending, with their ranks,
    // and the exact search's rows: a text that narrows it tests those alone.
    std::vector<uint32_t> m_passed, m_previous, m_lastExact;
    std::vector<uint8_t> m_rankOf;
};

} // namespace addressdb
