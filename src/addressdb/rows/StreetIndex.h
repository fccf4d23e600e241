#pragma once

#include "addressdb/rows/HouseNumbers.h"
#include "addressdb/rows/PodBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace addressdb {

class RowStore;

// The words of a UF's streets, districts and cities as the forgiving search compares them
// (StreetWords.h), made once with the rows. Every distinct word is kept once, in its folded form
// and its spelling key, with the words in the order of their texts and of their keys, so that the
// words a start begins are found at once; each row as its street's words; the runs of rows of
// one place (a distinct district with its city); each word's rows, so that a search that hits a few
// words reads their rows alone; and each word's places. The lists are kept as variable-length
// numbers (7 bits a byte; rows and places as the steps between them, ascending): the words are
// numbered most used first, so most take one byte.
class StreetIndex {
public:
    StreetIndex() = default;
    // One column's cells as the index reads them: views of a row store's buffers, which stay where
    // they are when the store is moved. No `ends`: a column the rows lack (all NULL).
    struct Column {
        std::string_view bytes;
        const uint32_t* ends = nullptr;
        const uint8_t* nulls = nullptr;
        bool isNull(int row) const { return !ends || nulls[row] != 0; }
        std::string_view text(int row) const
        {
            return isNull(row) ? std::string_view() : bytes.substr(ends[row], ends[row + 1] - ends[row]);
        }
    };
    struct Columns {
        Column street, district, city;
        int rows = 0;
    };
    // `street` is the column searched; `district` and `city` may be -1.
    static Columns columnsOf(const RowStore& store, int street, int district, int city);
    // The same for a UF's rows as they are loaded: `street` with each row's BAIRRO and CIDADE,
    // where the rows have them.
    static Columns addressColumnsOf(const RowStore& store, int street);
    StreetIndex(const RowStore& store, int street, int district, int city)
        : StreetIndex(columnsOf(store, street, district, city))
    {
    }
    explicit StreetIndex(const Columns& columns);

    int wordCount() const { return static_cast<int>(m_wordEnds.size()) - 1; }
    std::string_view word(int id) const { return slice(m_words, m_wordEnds, id); }
    std::string_view key(int id) const { return slice(m_keys, m_keyEnds, id); }

    // Every word back to back, and where each ends (ends[id + 1]; ends[0] is 0); the same of the keys.
    std::string_view words() const { return m_words; }
    const std::vector<uint32_t>& wordEnds() const { return m_wordEnds; }
    std::string_view keys() const { return m_keys; }
    const std::vector<uint32_t>& keyEnds() const { return m_keyEnds; }
    // The words whose text (`keys`: spelling key) starts with `prefix`, in the order of their texts.
    std::pair<const uint32_t*, const uint32_t*> startingWith(std::string_view prefix, bool keys) const;

    int rowCount() const { return m_rowCount; }
    int placeCount() const { return m_placeCount; }
    // Rows come mostly grouped by place (a distinct district with its city): where each run of
    // rows of one place starts, ascending, then the row count; and each run's place.
    const std::vector<uint32_t>& placeRunStarts() const { return m_placeRunStarts; }
    const std::vector<uint32_t>& runPlaces() const { return m_runPlaces; }
    // Reads a list of numbers kept 7 bits a byte, low bits first, the top bit set on all bytes
    // but a number's last.
    class NumberReader {
    public:
        NumberReader(const uint8_t* from, const uint8_t* end) : m_at(from), m_end(end) {}
        bool next(uint32_t& value)
        {
            if (m_at == m_end) return false;
            uint32_t v = *m_at & 0x7F;
            for (int shift = 7; *m_at++ & 0x80; shift += 7)
                v |= static_cast<uint32_t>(*m_at & 0x7F) << shift;
            value = v;
            return true;
        }
        // Adds each number to `total` and calls visit(total) (the rows and places are kept as
        // steps): where eight numbers in a row take a byte each, as most steps of a common word's
        // rows do, they are read with one test.
        template <typename Visit> void forEachTotal(uint32_t total, const Visit& visit)
        {
            while (m_end - m_at >= 8) {
                uint64_t eight;
                std::memcpy(&eight, m_at, sizeof eight);
                if ((eight & 0x8080808080808080u) == 0) {
                    for (int i = 0; i < 8; ++i)
                        visit(total += m_at[i]);
                    m_at += 8;
                    continue;
                }
                uint32_t step = 0;
                next(step);
                visit(total += step);
            }
            for (uint32_t step = 0; next(step);)
                visit(total += step);
        }

    private:
        const uint8_t* m_at;
        const uint8_t* m_end;
    };

    // Per row, how many words its street has (at most 255).
    const uint8_t* streetWordCounts() const { return m_streetWordCounts.data(); }
    // The rows whose street holds a word, ascending, as steps from the one before (from 0; a street
    // that holds the word twice has its row there twice, a step of 0).
    NumberReader rowsOf(uint32_t word) const
    {
        return {m_postings.data() + m_postingEnds[word], m_postings.data() + m_postingEnds[word + 1]};
    }
    std::size_t rowsOfBytes(uint32_t word) const { return m_postingEnds[word + 1] - m_postingEnds[word]; }
    // For the few words on about one row in eight or more, their rows as a bit per row (64 to a
    // number, rowCount() of them); nullptr for the others.
    const uint64_t* rowBitsOf(uint32_t word) const;
    // Asks the processor for where a word's rows are, or for the rows themselves (once where they
    // are has come), ahead of reading them.
    void prefetchRowsOfEnds(uint32_t word) const { __builtin_prefetch(m_postingEnds.data() + word); }
    void prefetchRowsOf(uint32_t word) const { __builtin_prefetch(m_postings.data() + m_postingEnds[word]); }
    // The places whose district or city holds a word, ascending, as steps from the one before
    // (from 0).
    NumberReader placesOf(uint32_t word) const
    {
        return {m_wordPlaces.data() + m_wordPlaceEnds[word], m_wordPlaces.data() + m_wordPlaceEnds[word + 1]};
    }

    // The rows in the order a user most likely means them, among rows that match alike: the city
    // with more addresses first, then the street name with more rows (CEPs) in its city, each name's
    // rows together in their own order; and each row's place in that order.
    const std::vector<uint32_t>& rowsByUse() const { return m_rowsByUse; }
    uint32_t placeByUse(uint32_t row) const { return m_placeByUse[row]; }

    // What each row's street says of the house numbers its CEP covers (HouseNumbers), where it
    // says anything. A building stored as its street's name and its number ("AVENIDA PAULISTA
    // 1374") is one where that name without the number is a street of the same city; else the
    // number is part of the name ("RUA 25", "SQN 305").
    HouseNumbers numbersOf(uint32_t row) const
    {
        const std::size_t block = row >> 6;
        const uint64_t bits = m_numberedBits[block];
        if (((bits >> (row & 63)) & 1) == 0) return {};
        return m_rowNumbers[m_numberedCounts[block] + static_cast<std::size_t>(__builtin_popcountll(
                                                          bits & ~(~uint64_t{0} << (row & 63))))];
    }
    // Calls visit(row, numbers) for each row of `rows` (a bit per row) that says anything, ascending.
    template <typename Visit>
    void forEachNumbered(const std::vector<uint64_t>& rows, const Visit& visit) const
    {
        for (std::size_t block = 0; block < rows.size() && block < m_numberedBits.size(); ++block) {
            const uint64_t numbered = m_numberedBits[block];
            for (uint64_t bits = rows[block] & numbered; bits != 0; bits &= bits - 1) {
                const int at = __builtin_ctzll(bits);
                visit(static_cast<uint32_t>(block * 64 + static_cast<std::size_t>(at)),
                      m_rowNumbers[m_numberedCounts[block] + static_cast<std::size_t>(__builtin_popcountll(
                                                                 numbered & ~(~uint64_t{0} << at)))]);
            }
        }
    }
    // The rows in the order of use (rowsByUse) come in runs of one street of one city, its name
    // as stored (its stretch aside): which run a row is in, counted in that order.
    uint32_t streetRunOf(uint32_t row) const
    {
        const uint32_t at = m_placeByUse[row];
        return m_runStartCounts[at >> 6] + static_cast<uint32_t>(__builtin_popcountll(
                                               m_runStarts[at >> 6] & (~uint64_t{0} >> (63 - (at & 63)))));
    }

    // The rows whose street is written with accents or cedillas, ascending, and each street without
    // them (foldAccents), so that an exact search finds JOÃO where JOAO is typed.
    const std::vector<uint32_t>& accentRows() const { return m_accentRows; }
    // `row`'s street without its accents; empty when it is written without any.
    std::string_view withoutAccents(uint32_t row) const
    {
        const std::size_t i = accentIndexOf(row);
        if (i == SIZE_MAX) return {};
        return std::string_view(m_accentText).substr(m_accentEnds[i], m_accentEnds[i + 1] - m_accentEnds[i]);
    }
    // Whether some street could hold `needle` (without accents) without holding it as written:
    // where none of its windows of up to three characters is one around a letter that lost its
    // accent, the streets without accents add nothing to those found as written.
    bool mayFindWithoutAccents(std::string_view needle) const;
    // Rows of accentRows() whose street without accents contains `needle`, ascending, into `out`
    // (emptied first): all those that do not contain it as written, and perhaps others; with
    // `candidates` (ascending), only among those.
    void rowsWithoutAccentsContaining(std::string_view needle, const std::vector<uint32_t>* candidates,
                                      std::vector<uint32_t>& out) const;

    std::size_t memoryBytes() const;

    // The index as kept with its rows in a file: visit(part) for each part in turn, the same order
    // for writing and reading. A part is a std::string, a std::vector of plain numbers (or of
    // HouseNumbers, a plain record) or an int.
    // An array added to the index is one more line in parts().
    template <typename Visit> void forEachPart(const Visit& visit) const { parts(*this, visit); }
    template <typename Visit> void forEachPart(const Visit& visit) { parts(*this, visit); }
    // Whether an index read back holds together for the `rows` rows it is kept with: every number
    // it holds is within the arrays it points into, so that no search can read past them.
    bool holdsTogether(int rows) const;

private:
    bool accentsHold(std::size_t rows) const; // of holdsTogether
    template <typename Self, typename Visit> static void parts(Self& self, const Visit& visit)
    {
        visit(self.m_words);
        visit(self.m_keys);
        visit(self.m_wordEnds);
        visit(self.m_keyEnds);
        visit(self.m_wordsInOrder);
        visit(self.m_keysInOrder);
        visit(self.m_postings);
        visit(self.m_postingEnds);
        visit(self.m_streetWordCounts);
        visit(self.m_wordPlaces);
        visit(self.m_wordPlaceEnds);
        visit(self.m_placeCount);
        visit(self.m_rowCount);
        visit(self.m_placeRunStarts);
        visit(self.m_runPlaces);
        visit(self.m_bitsWords);
        visit(self.m_rowBits);
        visit(self.m_rowsByUse);
        visit(self.m_placeByUse);
        visit(self.m_numberedBits);
        visit(self.m_numberedCounts);
        visit(self.m_rowNumbers);
        visit(self.m_runStarts);
        visit(self.m_runStartCounts);
        visit(self.m_accentRows);
        visit(self.m_accentEnds);
        visit(self.m_accentText);
        visit(self.m_accentWindows);
        visit(self.m_accentTrigrams);
        visit(self.m_trigramStreetEnds);
        visit(self.m_trigramStreets);
        visit(self.m_accentBits);
        visit(self.m_accentCounts);
    }

    // What the build works with: each distinct street's words (streetWords from streetEnds[s] to
    // streetEnds[s + 1]), rows and name, and each row's street (UINT32_MAX: none) and place.
    void numberByUse(PodBuffer<uint32_t>& streetWords, const PodBuffer<uint32_t>& streetEnds,
                     const PodBuffer<uint32_t>& streetRows, std::vector<uint32_t>& placeWords);
    void orderByUse(const PodBuffer<uint32_t>& rowStreets, const PodBuffer<uint32_t>& streetNames,
                    const PodBuffer<uint32_t>& rowPlaces, const std::vector<uint32_t>& placeCities,
                    std::size_t cityCount);
    void keepStreetWords(const PodBuffer<uint32_t>& rowStreets, const PodBuffer<uint32_t>& streetWords,
                         const PodBuffer<uint32_t>& streetEnds);
    void keepWordPlaces(const std::vector<uint32_t>& placeWords, const std::vector<uint32_t>& ends);
    // Where each row's name ends (nameEnd), for the two below.
    static std::vector<uint32_t> nameEndsOf(const Columns& columns);
    void keepHouseNumbers(const Columns& columns, const std::vector<uint32_t>& nameEnds);
    void keepStreetRuns(const Columns& columns, const std::vector<uint32_t>& nameEnds);
    void keepStreetsWithoutAccents(const Columns& columns);
    // Where `row` is in m_accentRows; SIZE_MAX where it is not.
    std::size_t accentIndexOf(uint32_t row) const
    {
        const uint64_t bits = m_accentBits[row >> 6], below = bits & ~(~uint64_t{0} << (row & 63));
        if (((bits >> (row & 63)) & 1) == 0) return SIZE_MAX;
        return m_accentCounts[row >> 6] + static_cast<std::size_t>(__builtin_popcountll(below));
    }
    static std::string_view slice(const std::string& text, const std::vector<uint32_t>& ends, int id)
    {
        return std::string_view(text).substr(ends[id], ends[id + 1] - ends[id]);
    }

    std::string m_words, m_keys; // back to back
    std::vector<uint32_t> m_wordEnds{0}, m_keyEnds{0};
    std::vector<uint32_t> m_wordsInOrder, m_keysInOrder; // the word numbers by text, by key
    std::vector<uint8_t> m_postings;
    std::vector<uint32_t> m_postingEnds{0}; // in bytes
    std::vector<uint8_t> m_streetWordCounts;
    std::vector<uint8_t> m_wordPlaces;
    std::vector<uint32_t> m_wordPlaceEnds{0}; // in bytes
    int m_placeCount = 0;
    int m_rowCount = 0;
    std::vector<uint32_t> m_placeRunStarts{}, m_runPlaces;
    std::vector<uint32_t> m_bitsWords; // the words with rows as bits, ascending
    std::vector<uint64_t> m_rowBits;   // theirs, one after the other
    std::vector<uint32_t> m_rowsByUse, m_placeByUse;
    // A bit per row that says anything of its house numbers, how many come before each 64, and
    // what each says, in row order.
    std::vector<uint64_t> m_numberedBits;
    std::vector<uint32_t> m_numberedCounts;
    std::vector<HouseNumbers> m_rowNumbers;
    // A bit per place in the order of use where a street's run starts, and the bits before each 64.
    std::vector<uint64_t> m_runStarts;
    std::vector<uint32_t> m_runStartCounts;
    std::vector<uint32_t> m_accentRows, m_accentEnds{0}; // ends in m_accentText, as m_wordEnds
    std::string m_accentText;
    // The windows of one and two characters of m_accentText around a letter that lost its accent,
    // each as its size and bytes, ascending; and of three, with the streets that have each there
    // (their places in m_accentRows, as steps, packed as the word's rows are).
    std::vector<uint32_t> m_accentWindows;
    std::vector<uint32_t> m_accentTrigrams, m_trigramStreetEnds{0};
    std::vector<uint8_t> m_trigramStreets;
    // A bit per row of m_accentRows, and how many come before each 64 rows.
    std::vector<uint64_t> m_accentBits;
    std::vector<uint32_t> m_accentCounts;
};

} // namespace addressdb
