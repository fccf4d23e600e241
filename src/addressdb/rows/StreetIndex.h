#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

class RowStore;

// The words of a UF's streets, districts and cities as the forgiving search compares them
// (StreetWords.h), made once with the rows. Every distinct word is kept once, in its folded form
// and its spelling key; every distinct street, and every distinct district with its city, as the
// list of its words; each row as its street's words and the number of its place; and each word's
// rows, so that a search that hits a few words reads their rows alone. The lists are kept as
// variable-length numbers (7 bits a byte; the rows as the steps between them, ascending): the words
// are numbered most used first, so most take one byte.
class StreetIndex {
public:
    StreetIndex() = default;
    // `street` is the column searched; `district` and `city` may be -1.
    StreetIndex(const RowStore& store, int street, int district, int city);

    int wordCount() const { return static_cast<int>(m_wordEnds.size()) - 1; }
    std::string_view word(int id) const { return slice(m_words, m_wordEnds, id); }
    std::string_view key(int id) const { return slice(m_keys, m_keyEnds, id); }

    // Every word back to back, and where each ends (ends[id + 1]; ends[0] is 0); the same of the keys.
    std::string_view words() const { return m_words; }
    const std::vector<uint32_t>& wordEnds() const { return m_wordEnds; }
    std::string_view keys() const { return m_keys; }
    const std::vector<uint32_t>& keyEnds() const { return m_keyEnds; }

    int rowCount() const { return static_cast<int>(m_rowPlace.size()); }
    uint32_t placeOf(int row) const { return m_rowPlace[row]; }
    int placeCount() const { return static_cast<int>(m_placeEnds.size()) - 1; }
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

    private:
        const uint8_t* m_at;
        const uint8_t* m_end;
    };

    // The word numbers of a row's street, in its order (none for a NULL street).
    NumberReader streetWords(uint32_t row) const
    {
        return {m_streetWords.data() + m_streetEnds[row], m_streetWords.data() + m_streetEnds[row + 1]};
    }
    int streetWordCount(uint32_t row) const { return m_streetWordCounts[row]; } // at most 255
    // Asks the processor for where a row's street words are, or for the words themselves (once
    // where they are has come), ahead of reading them.
    void prefetchStreetEnds(uint32_t row) const { __builtin_prefetch(m_streetEnds.data() + row); }
    void prefetchStreetWords(uint32_t row) const { __builtin_prefetch(m_streetWords.data() + m_streetEnds[row]); }
    // The rows whose street holds a word, ascending, as steps from the one before (from 0; a street
    // that holds the word twice has its row there twice, a step of 0).
    NumberReader rowsOf(uint32_t word) const
    {
        return {m_postings.data() + m_postingEnds[word], m_postings.data() + m_postingEnds[word + 1]};
    }
    std::size_t rowsOfBytes(uint32_t word) const { return m_postingEnds[word + 1] - m_postingEnds[word]; }
    // The word numbers of a place: its district's and its city's.
    const uint32_t* placeWords(uint32_t place, const uint32_t*& end) const
    {
        end = m_placeWords.data() + m_placeEnds[place + 1];
        return m_placeWords.data() + m_placeEnds[place];
    }

    std::size_t memoryBytes() const;

private:
    void numberByUse(std::vector<uint32_t>& streetWords);
    void keepStreetWords(const std::vector<uint32_t>& streetWords, const std::vector<uint32_t>& ends);
    static std::string_view slice(const std::string& text, const std::vector<uint32_t>& ends, int id)
    {
        return std::string_view(text).substr(ends[id], ends[id + 1] - ends[id]);
    }

    std::string m_words, m_keys; // back to back
    std::vector<uint32_t> m_wordEnds{0}, m_keyEnds{0};
    std::vector<uint8_t> m_streetWords, m_postings;
    std::vector<uint32_t> m_streetEnds{0}, m_postingEnds{0}; // in bytes
    std::vector<uint8_t> m_streetWordCounts;
    std::vector<uint32_t> m_placeWords, m_placeEnds{0};
    std::vector<uint32_t> m_rowPlace;
};

} // namespace addressdb
