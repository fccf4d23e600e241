#include "StreetIndex.h"

#include "RowStore.h"
#include "StreetWords.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace addressdb {

StreetIndex::StreetIndex(const RowStore& store, int street, int district, int city)
{
    std::unordered_map<std::string, uint32_t> wordIds;
    // Each street's words once (by the stored text), in `words`, then copied to each row's list.
    std::unordered_map<std::string_view, std::pair<uint32_t, uint32_t>> streetIds;
    std::vector<uint32_t> words;
    std::unordered_map<std::string, uint32_t> placeIds; // by district, a separator, city
    auto wordId = [&](const std::string& w) {
        auto [it, added] = wordIds.emplace(w, static_cast<uint32_t>(wordIds.size()));
        if (added) {
            m_words += w;
            m_wordEnds.push_back(static_cast<uint32_t>(m_words.size()));
            m_keys += spellingKey(w);
            m_keyEnds.push_back(static_cast<uint32_t>(m_keys.size()));
        }
        return it->second;
    };
    auto text = [&](int row, int column) {
        return column < 0 || store.isNull(row, column) ? std::string_view() : store.text(row, column);
    };

    const int rows = store.rowCount();
    m_rowPlace.reserve(static_cast<std::size_t>(rows));
    std::string place;
    std::vector<uint32_t> streetWords, streetEnds{0}; // as numbers, before they are packed
    for (int row = 0; row < rows; ++row) {
        if (!store.isNull(row, street)) {
            const std::string_view s = store.text(row, street);
            auto [it, added] = streetIds.emplace(s, std::pair<uint32_t, uint32_t>());
            if (added) {
                it->second.first = static_cast<uint32_t>(words.size());
                for (const std::string& w : storedWords(s))
                    words.push_back(wordId(w));
                it->second.second = static_cast<uint32_t>(words.size());
            }
            streetWords.insert(streetWords.end(), words.begin() + it->second.first, words.begin() + it->second.second);
        }
        streetEnds.push_back(static_cast<uint32_t>(streetWords.size()));
        const std::string_view d = text(row, district), c = text(row, city);
        place.assign(d);
        place += '\x1f';
        place += c;
        auto [it, added] = placeIds.emplace(place, static_cast<uint32_t>(placeIds.size()));
        if (added) {
            for (std::string_view part : {d, c})
                for (const std::string& w : storedWords(part))
                    m_placeWords.push_back(wordId(w));
            m_placeEnds.push_back(static_cast<uint32_t>(m_placeWords.size()));
        }
        m_rowPlace.push_back(it->second);
    }
    numberByUse(streetWords);
    keepStreetWords(streetWords, streetEnds);
    m_words.shrink_to_fit();
    m_keys.shrink_to_fit();
    m_placeWords.shrink_to_fit();
}

namespace {

void appendNumber(std::vector<uint8_t>& out, uint32_t value)
{
    for (; value >= 0x80; value >>= 7)
        out.push_back(static_cast<uint8_t>(value | 0x80));
    out.push_back(static_cast<uint8_t>(value));
}

} // namespace

void StreetIndex::keepStreetWords(const std::vector<uint32_t>& streetWords, const std::vector<uint32_t>& ends)
{
    const std::size_t rows = ends.size() - 1, words = m_wordEnds.size() - 1;
    m_streetEnds.assign(1, 0);
    m_streetEnds.reserve(rows + 1);
    m_streetWordCounts.reserve(rows);
    std::vector<uint32_t> uses(words + 1, 0); // then where each word's rows start
    for (std::size_t row = 0; row < rows; ++row) {
        for (uint32_t i = ends[row]; i < ends[row + 1]; ++i) {
            appendNumber(m_streetWords, streetWords[i]);
            ++uses[streetWords[i] + 1];
        }
        m_streetEnds.push_back(static_cast<uint32_t>(m_streetWords.size()));
        m_streetWordCounts.push_back(static_cast<uint8_t>(std::min<uint32_t>(ends[row + 1] - ends[row], 255)));
    }
    // Each word's rows in order, then packed as steps.
    for (std::size_t w = 0; w < words; ++w)
        uses[w + 1] += uses[w];
    std::vector<uint32_t> rowsOf(streetWords.size()), at(uses.begin(), uses.end() - 1);
    for (std::size_t row = 0; row < rows; ++row)
        for (uint32_t i = ends[row]; i < ends[row + 1]; ++i)
            rowsOf[at[streetWords[i]]++] = static_cast<uint32_t>(row);
    m_postingEnds.assign(1, 0);
    m_postingEnds.reserve(words + 1);
    for (std::size_t w = 0; w < words; ++w) {
        uint32_t last = 0;
        for (uint32_t i = uses[w]; i < uses[w + 1]; ++i) {
            appendNumber(m_postings, rowsOf[i] - last);
            last = rowsOf[i];
        }
        m_postingEnds.push_back(static_cast<uint32_t>(m_postings.size()));
    }
    m_streetWords.shrink_to_fit();
    m_postings.shrink_to_fit();
}

void StreetIndex::numberByUse(std::vector<uint32_t>& streetWords)
{
    // The words most used first: a search reads a word's matches once for each street that holds
    // it, and the few common words (RUA, DE, JOSE...) then share a few cache lines.
    const std::size_t count = m_wordEnds.size() - 1;
    std::vector<uint32_t> uses(count, 0);
    for (uint32_t w : streetWords)
        ++uses[w];
    for (uint32_t w : m_placeWords)
        ++uses[w];
    std::vector<uint32_t> byUse(count);
    std::iota(byUse.begin(), byUse.end(), 0);
    std::stable_sort(byUse.begin(), byUse.end(), [&](uint32_t a, uint32_t b) { return uses[a] > uses[b]; });
    std::vector<uint32_t> newId(count);
    std::string words, keys;
    std::vector<uint32_t> wordEnds{0}, keyEnds{0};
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t old = byUse[i];
        newId[old] = static_cast<uint32_t>(i);
        words += word(static_cast<int>(old));
        wordEnds.push_back(static_cast<uint32_t>(words.size()));
        keys += key(static_cast<int>(old));
        keyEnds.push_back(static_cast<uint32_t>(keys.size()));
    }
    m_words = std::move(words);
    m_keys = std::move(keys);
    m_wordEnds = std::move(wordEnds);
    m_keyEnds = std::move(keyEnds);
    for (uint32_t& w : streetWords)
        w = newId[w];
    for (uint32_t& w : m_placeWords)
        w = newId[w];
}

std::size_t StreetIndex::memoryBytes() const
{
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return sizeof(*this) + m_words.capacity() + m_keys.capacity() + bytes(m_wordEnds) + bytes(m_keyEnds) +
           bytes(m_streetWords) + bytes(m_streetEnds) + bytes(m_streetWordCounts) + bytes(m_postings) + bytes(m_postingEnds) +
           bytes(m_placeWords) + bytes(m_placeEnds) +
           bytes(m_rowPlace);
}

} // namespace addressdb
