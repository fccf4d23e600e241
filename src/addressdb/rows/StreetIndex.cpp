#include "addressdb/rows/StreetIndex.h"

#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/RowStore.h"
#include "addressdb/rows/StreetWords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace addressdb {

auto StreetIndex::columnsOf(const RowStore& store, int street, int district, int city) -> Columns
{
    const auto column = [&](int c) {
        if (c < 0) return Column();
        return Column{store.columnBytes(c), store.columnEnds(c).data(), store.columnNulls(c).data()};
    };
    return {column(street), column(district), column(city), store.rowCount()};
}

auto StreetIndex::addressColumnsOf(const RowStore& store, int street) -> Columns
{
    return columnsOf(store, street, store.columnIndex("BAIRRO"), store.columnIndex("CIDADE"));
}

namespace {

// Ids of keys that the caller keeps (each id's key is the caller's to compare), by open addressing:
// eight bytes a slot and no node per key, in memory of its own that goes whole with it.
class IdTable {
public:
    explicit IdTable(std::size_t expected)
    {
        std::size_t slots = 64;
        while (slots < expected * 2)
            slots *= 2;
        resize(slots);
    }
    // The id of the key with `hash` for which same(id) holds; else makeId() as its id.
    template <typename Same, typename MakeId> uint32_t idOf(uint64_t hash, const Same& same, const MakeId& makeId)
    {
        // Mixed, so that keys close together (numbers) spread over the slots.
        const auto h = static_cast<uint32_t>((hash * 0x9E3779B97F4A7C15ull) >> 32);
        for (std::size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.id == kEmpty) {
                const uint32_t id = makeId();
                slot = {h, id};
                if (++m_count * 2 > m_slots.size()) resize(m_slots.size() * 2);
                return id;
            }
            if (slot.hash == h && same(slot.id)) return slot.id;
        }
    }

private:
    struct Slot {
        uint32_t hash, id;
    };
    static constexpr uint32_t kEmpty = UINT32_MAX;
    void resize(std::size_t slots)
    {
        PodBuffer<Slot> old = std::move(m_slots);
        m_slots = PodBuffer<Slot>();
        Slot* const fresh = m_slots.extend(slots);
        std::fill(fresh, fresh + slots, Slot{0, kEmpty});
        m_slots.commit(slots);
        m_mask = slots - 1;
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (old[i].id == kEmpty) continue;
            std::size_t at = old[i].hash & m_mask;
            while (m_slots[at].id != kEmpty)
                at = (at + 1) & m_mask;
            m_slots[at] = old[i];
        }
    }
    PodBuffer<Slot> m_slots;
    std::size_t m_mask = 0, m_count = 0;
};

uint64_t hashOf(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

uint64_t hashOf(const uint32_t* ids, std::size_t count)
{
    return hashOf(std::string_view(reinterpret_cast<const char*>(ids), count * sizeof(uint32_t)));
}

} // namespace

StreetIndex::StreetIndex(const Columns& columns)
{
    // What the build works with is sized to the UF and freed as soon as it has served: each
    // distinct street text once (most CEPs share theirs with others), with its words and its name,
    // and each row as its street and its place; the tables that find them hold numbers, not texts.
    const int rows = columns.rows;
    const auto rowCount = static_cast<std::size_t>(rows);
    PodBuffer<uint32_t> rowStreets, rowPlaces; // per row; a NULL street is UINT32_MAX
    rowStreets.reserve(rowCount);
    rowPlaces.reserve(rowCount);
    PodBuffer<uint32_t> streetWords, streetEnds, streetRows, streetNames;
    streetEnds.push_back(0);
    std::vector<uint32_t> placeWords, placeEnds{0}; // each place's district's and city's words
    std::vector<uint32_t> placeCities;
    std::size_t cityCount = 0;
    {
        IdTable wordIds(rowCount / 8), streetIds(rowCount / 2), nameIds(rowCount / 2);
        PodBuffer<uint32_t> streetFirstRows, nameStreets;
        std::unordered_map<std::string, uint32_t> placeIds, cityIds; // by district, a separator, city
        auto wordId = [&](const std::string& w) {
            return wordIds.idOf(
                hashOf(w), [&](uint32_t id) { return word(static_cast<int>(id)) == w; },
                [&] {
                    const auto id = static_cast<uint32_t>(m_wordEnds.size() - 1);
                    m_words += w;
                    m_wordEnds.push_back(static_cast<uint32_t>(m_words.size()));
                    m_keys += spellingKey(w);
                    m_keyEnds.push_back(static_cast<uint32_t>(m_keys.size()));
                    return id;
                });
        };
        std::string place;
        for (int row = 0; row < rows; ++row) {
            uint32_t street = UINT32_MAX;
            if (!columns.street.isNull(row)) {
                const std::string_view s = columns.street.text(row);
                street = streetIds.idOf(
                    hashOf(s), [&](uint32_t id) { return columns.street.text(static_cast<int>(streetFirstRows[id])) == s; },
                    [&] {
                        const auto id = static_cast<uint32_t>(streetFirstRows.size());
                        streetFirstRows.push_back(static_cast<uint32_t>(row));
                        streetRows.push_back(0);
                        for (const std::string& w : storedWords(s, true))
                            streetWords.push_back(wordId(w));
                        streetEnds.push_back(static_cast<uint32_t>(streetWords.size()));
                        // Streets whose words are the same are one name (the rows of one name in
                        // one city go together).
                        const uint32_t first = streetEnds[streetEnds.size() - 2], end = streetEnds.back();
                        const uint32_t* const ws = streetWords.data() + first;
                        streetNames.push_back(nameIds.idOf(
                            hashOf(ws, end - first),
                            [&](uint32_t name) {
                                const uint32_t other = nameStreets[name];
                                return streetEnds[other + 1] - streetEnds[other] == end - first &&
                                       std::equal(ws, ws + (end - first), streetWords.data() + streetEnds[other]);
                            },
                            [&] {
                                nameStreets.push_back(id);
                                return static_cast<uint32_t>(nameStreets.size() - 1);
                            }));
                        return id;
                    });
                ++streetRows[street];
            }
            rowStreets.push_back(street);
            const std::string_view d = columns.district.text(row), c = columns.city.text(row);
            place.assign(d);
            place += '\x1f';
            place += c;
            auto [it, added] = placeIds.emplace(place, static_cast<uint32_t>(placeIds.size()));
            if (added) {
                for (std::string_view part : {d, c})
                    for (const std::string& w : storedWords(part))
                        placeWords.push_back(wordId(w));
                placeEnds.push_back(static_cast<uint32_t>(placeWords.size()));
                placeCities.push_back(
                    cityIds.emplace(std::string(c), static_cast<uint32_t>(cityIds.size())).first->second);
            }
            rowPlaces.push_back(it->second);
            if (m_runPlaces.empty() || m_runPlaces.back() != it->second) {
                m_placeRunStarts.push_back(static_cast<uint32_t>(row));
                m_runPlaces.push_back(it->second);
            }
        }
        cityCount = cityIds.size();
    }
    m_rowCount = rows;
    m_placeRunStarts.push_back(static_cast<uint32_t>(rows));
    m_placeRunStarts.shrink_to_fit();
    m_runPlaces.shrink_to_fit();
    orderByUse(rowStreets, streetNames, rowPlaces, placeCities, cityCount);
    rowPlaces = PodBuffer<uint32_t>();
    numberByUse(streetWords, streetEnds, streetRows, placeWords);
    keepStreetWords(rowStreets, streetWords, streetEnds);
    keepWordPlaces(placeWords, placeEnds);
    // What the words were made from is given back before the parts below make theirs.
    rowStreets = PodBuffer<uint32_t>();
    streetWords = PodBuffer<uint32_t>();
    streetEnds = PodBuffer<uint32_t>();
    streetRows = PodBuffer<uint32_t>();
    streetNames = PodBuffer<uint32_t>();
    std::vector<uint32_t>().swap(placeWords);
    std::vector<uint32_t>().swap(placeEnds);
    std::vector<uint32_t>().swap(placeCities);
    for (auto [order, keys] : {std::pair{&m_wordsInOrder, false}, std::pair{&m_keysInOrder, true}}) {
        const auto form = [this, keys = keys](uint32_t id) {
            return keys ? key(static_cast<int>(id)) : word(static_cast<int>(id));
        };
        // Sorted by their first 8 bytes as one number, then (the few alike) by the rest.
        std::vector<std::pair<uint64_t, uint32_t>> byStart(m_wordEnds.size() - 1);
        for (uint32_t id = 0; id < byStart.size(); ++id) {
            const std::string_view written = form(id);
            uint64_t start = 0;
            for (std::size_t i = 0; i < 8; ++i)
                start = start << 8 | (i < written.size() ? static_cast<uint8_t>(written[i]) : 0);
            byStart[id] = {start, id};
        }
        std::sort(byStart.begin(), byStart.end(), [&](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : form(a.second) < form(b.second);
        });
        order->resize(byStart.size());
        for (std::size_t i = 0; i < byStart.size(); ++i)
            (*order)[i] = byStart[i].second;
    }
    m_words.shrink_to_fit();
    m_keys.shrink_to_fit();
    m_wordEnds.shrink_to_fit();
    m_keyEnds.shrink_to_fit();
    const std::vector<uint32_t> nameEnds = nameEndsOf(columns);
    keepHouseNumbers(columns, nameEnds);
    keepStreetRuns(columns, nameEnds);
    keepStreetsWithoutAccents(columns);
}

namespace {

void appendNumber(std::vector<uint8_t>& out, uint32_t value)
{
    for (; value >= 0x80; value >>= 7)
        out.push_back(static_cast<uint8_t>(value | 0x80));
    out.push_back(static_cast<uint8_t>(value));
}

// From lists of words (list k holds ids[ends[k]] up to ids[ends[k + 1]]), the lists each word is
// in, ascending, packed as steps into `packed`, where each word's ends in `packedEnds` (after a 0);
// `once`: a list that holds a word twice is there once for it, else twice (a step of 0).
void keepListsOfWords(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& ends, std::size_t words,
                      bool once, std::vector<uint8_t>& packed, std::vector<uint32_t>& packedEnds)
{
    std::vector<uint32_t> starts(words + 1, 0);
    for (uint32_t w : ids)
        ++starts[w + 1];
    for (std::size_t w = 0; w < words; ++w)
        starts[w + 1] += starts[w];
    std::vector<uint32_t> listsOf(ids.size()), at(starts.begin(), starts.end() - 1);
    for (std::size_t list = 0; list + 1 < ends.size(); ++list)
        for (uint32_t i = ends[list]; i < ends[list + 1]; ++i)
            listsOf[at[ids[i]]++] = static_cast<uint32_t>(list);
    packedEnds.assign(1, 0);
    packedEnds.reserve(words + 1);
    for (std::size_t w = 0; w < words; ++w) {
        uint32_t last = 0;
        for (uint32_t i = starts[w]; i < starts[w + 1]; ++i) {
            if (once && i > starts[w] && listsOf[i] == last) continue;
            appendNumber(packed, listsOf[i] - last);
            last = listsOf[i];
        }
        packedEnds.push_back(static_cast<uint32_t>(packed.size()));
    }
    packed.shrink_to_fit();
}

} // namespace

void StreetIndex::keepStreetWords(const PodBuffer<uint32_t>& rowStreets, const PodBuffer<uint32_t>& streetWords,
                                  const PodBuffer<uint32_t>& streetEnds)
{
    const std::size_t rows = rowStreets.size();
    const std::size_t words = m_wordEnds.size() - 1;
    m_streetWordCounts.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const uint32_t s = rowStreets[row];
        m_streetWordCounts.push_back(
            s == UINT32_MAX ? 0 : static_cast<uint8_t>(std::min<uint32_t>(streetEnds[s + 1] - streetEnds[s], 255)));
    }
    // Each word's rows (a street that holds a word twice has its row there twice), packed as steps
    // straight into their place: their lengths counted first, then written.
    const auto forEachRowWord = [&](const auto& visit) {
        for (std::size_t row = 0; row < rows; ++row) {
            const uint32_t s = rowStreets[row];
            if (s == UINT32_MAX) continue;
            for (uint32_t i = streetEnds[s]; i < streetEnds[s + 1]; ++i)
                visit(streetWords[i], static_cast<uint32_t>(row));
        }
    };
    const auto numberBytes = [](uint32_t value) {
        std::size_t n = 1;
        for (; value >= 0x80; value >>= 7)
            ++n;
        return n;
    };
    std::vector<uint32_t> last(words, 0);
    m_postingEnds.assign(words + 1, 0);
    forEachRowWord([&](uint32_t w, uint32_t row) {
        m_postingEnds[w + 1] += static_cast<uint32_t>(numberBytes(row - last[w]));
        last[w] = row;
    });
    for (std::size_t w = 0; w < words; ++w)
        m_postingEnds[w + 1] += m_postingEnds[w];
    m_postings.resize(m_postingEnds.back());
    std::vector<uint32_t> at(m_postingEnds.begin(), m_postingEnds.end() - 1);
    std::fill(last.begin(), last.end(), 0);
    forEachRowWord([&](uint32_t w, uint32_t row) {
        uint8_t* out = m_postings.data() + at[w];
        uint32_t value = row - last[w];
        for (; value >= 0x80; value >>= 7)
            *out++ = static_cast<uint8_t>(value | 0x80);
        *out++ = static_cast<uint8_t>(value);
        at[w] = static_cast<uint32_t>(out - m_postings.data());
        last[w] = row;
    });
    // The rows of a word on about one row in eight or more ("RUA", "DE"), as a bit each too (no
    // more memory than its list): a list read costs a nanosecond or so a row, the bits the same
    // for 64.
    const std::size_t blocks = (rows + 63) / 64;
    for (uint32_t w = 0; w + 1 < m_postingEnds.size(); ++w) {
        if (rowsOfBytes(w) < blocks * sizeof(uint64_t)) continue; // the bits take more than its list
        m_bitsWords.push_back(w);
        m_rowBits.resize(m_rowBits.size() + blocks, 0);
        uint64_t* const bits = m_rowBits.data() + m_rowBits.size() - blocks;
        rowsOf(w).forEachTotal(0, [&](uint32_t row) { bits[row >> 6] |= uint64_t{1} << (row & 63); });
    }
    m_rowBits.shrink_to_fit();
}

void StreetIndex::orderByUse(const PodBuffer<uint32_t>& rowStreets, const PodBuffer<uint32_t>& streetNames,
                             const PodBuffer<uint32_t>& rowPlaces, const std::vector<uint32_t>& placeCities,
                             std::size_t cityCount)
{
    // Each street name of each city (a group of rows) with its rows, and each city's rows.
    const std::size_t rows = rowStreets.size();
    std::vector<uint32_t> cityRows(cityCount, 0);
    PodBuffer<uint32_t> rowGroups;
    rowGroups.reserve(rows);
    struct Group {
        uint32_t city, name, rows, first;
    };
    std::vector<Group> groups;
    {
        IdTable groupIds(rows / 4);
        for (std::size_t row = 0; row < rows; ++row) {
            const uint32_t city = placeCities[rowPlaces[row]];
            ++cityRows[city];
            const uint32_t name = rowStreets[row] == UINT32_MAX ? UINT32_MAX : streetNames[rowStreets[row]];
            const uint32_t g = groupIds.idOf(
                uint64_t{city} << 32 | name, [&](uint32_t id) { return groups[id].city == city && groups[id].name == name; },
                [&] {
                    groups.push_back({city, name, 0, static_cast<uint32_t>(row)});
                    return static_cast<uint32_t>(groups.size() - 1);
                });
            ++groups[g].rows;
            rowGroups.push_back(g);
        }
    }
    // The city with more addresses first, then the street with more CEPs in it, then the rows' order.
    std::vector<uint32_t> byUse(groups.size());
    std::iota(byUse.begin(), byUse.end(), 0);
    std::sort(byUse.begin(), byUse.end(), [&](uint32_t a, uint32_t b) {
        const Group &x = groups[a], &y = groups[b];
        if (x.city != y.city) {
            if (cityRows[x.city] != cityRows[y.city]) return cityRows[x.city] > cityRows[y.city];
            return x.city < y.city;
        }
        return x.rows != y.rows ? x.rows > y.rows : x.first < y.first;
    });
    // Each group's rows, in their order, from where the group starts.
    std::vector<uint32_t> starts(groups.size());
    uint32_t at = 0;
    for (const uint32_t g : byUse) {
        starts[g] = at;
        at += groups[g].rows;
    }
    m_rowsByUse.resize(rows);
    m_placeByUse.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const uint32_t to = starts[rowGroups[row]]++;
        m_rowsByUse[to] = static_cast<uint32_t>(row);
        m_placeByUse[row] = to;
    }
}

const uint64_t* StreetIndex::rowBitsOf(uint32_t word) const
{
    const auto at = std::lower_bound(m_bitsWords.begin(), m_bitsWords.end(), word);
    if (at == m_bitsWords.end() || *at != word) return nullptr;
    return m_rowBits.data() + static_cast<std::size_t>(at - m_bitsWords.begin()) *
                                  ((static_cast<std::size_t>(m_rowCount) + 63) / 64);
}

void StreetIndex::keepWordPlaces(const std::vector<uint32_t>& placeWords, const std::vector<uint32_t>& ends)
{
    // Each word's places, once each (a district and its city may share a word).
    m_placeCount = static_cast<int>(ends.size()) - 1;
    keepListsOfWords(placeWords, ends, m_wordEnds.size() - 1, true, m_wordPlaces, m_wordPlaceEnds);
}

void StreetIndex::numberByUse(PodBuffer<uint32_t>& streetWords, const PodBuffer<uint32_t>& streetEnds,
                              const PodBuffer<uint32_t>& streetRows, std::vector<uint32_t>& placeWords)
{
    // The words most used first: a search reads a word's matches once for each street that holds
    // it, and the few common words (RUA, DE, JOSE...) then share a few cache lines. A word's uses
    // are its rows: each street's words count once for each of its rows.
    const std::size_t count = m_wordEnds.size() - 1;
    std::vector<uint32_t> uses(count, 0);
    std::size_t street = 0;
    for (std::size_t i = 0; i < streetWords.size(); ++i) {
        while (i >= streetEnds[street + 1])
            ++street;
        uses[streetWords[i]] += streetRows[street];
    }
    for (uint32_t w : placeWords)
        ++uses[w];
    std::vector<uint32_t> byUse(count);
    std::iota(byUse.begin(), byUse.end(), 0);
    std::stable_sort(byUse.begin(), byUse.end(), [&](uint32_t a, uint32_t b) { return uses[a] > uses[b]; });
    std::vector<uint32_t> newId(count);
    std::string words, keys;
    words.reserve(m_words.size());
    keys.reserve(m_keys.size());
    std::vector<uint32_t> wordEnds{0}, keyEnds{0};
    wordEnds.reserve(count + 1);
    keyEnds.reserve(count + 1);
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
    for (std::size_t i = 0; i < streetWords.size(); ++i)
        streetWords[i] = newId[streetWords[i]];
    for (uint32_t& w : placeWords)
        w = newId[w];
}

std::pair<const uint32_t*, const uint32_t*> StreetIndex::startingWith(std::string_view prefix,
                                                                      bool keys) const
{
    const std::vector<uint32_t>& order = keys ? m_keysInOrder : m_wordsInOrder;
    const auto text = [&](uint32_t id) {
        return keys ? key(static_cast<int>(id)) : word(static_cast<int>(id));
    };
    const auto first = std::lower_bound(order.begin(), order.end(), prefix,
                                        [&](uint32_t id, std::string_view p) { return text(id) < p; });
    const auto end = std::upper_bound(first, order.end(), prefix, [&](std::string_view p, uint32_t id) {
        return p < text(id).substr(0, p.size());
    });
    return {order.data() + (first - order.begin()), order.data() + (end - order.begin())};
}

namespace {

// Ends that start at 0, never go back and end at `total`; `count` + 1 of them when given.
bool endsHold(const std::vector<uint32_t>& ends, std::size_t total, std::size_t count = SIZE_MAX)
{
    if (ends.empty() || ends.front() != 0 || ends.back() != total) return false;
    if (count != SIZE_MAX && ends.size() != count + 1) return false;
    return std::is_sorted(ends.begin(), ends.end());
}

// A bit per one of `count` things (none set past them) with how many are set before each 64:
// `set` in all, where given.
bool bitsHold(const std::vector<uint64_t>& bits, const std::vector<uint32_t>& before, std::size_t count,
              std::size_t set)
{
    const std::size_t blocks = (count + 63) / 64;
    if (bits.size() != blocks || before.size() != blocks) return false;
    if (count % 64 != 0 && (bits.back() >> (count % 64)) != 0) return false;
    std::size_t total = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        if (before[block] != total) return false;
        total += static_cast<std::size_t>(std::popcount(bits[block]));
    }
    return set == SIZE_MAX || total == set;
}

bool allBelow(const std::vector<uint32_t>& values, std::size_t bound)
{
    return std::all_of(values.begin(), values.end(), [bound](uint32_t v) { return v < bound; });
}

// Lists of steps that read whole (no number cut short or past 32 bits) and total less than `bound`.
bool stepsHold(const std::vector<uint8_t>& packed, const std::vector<uint32_t>& ends, std::size_t bound)
{
    for (std::size_t list = 0; list + 1 < ends.size(); ++list) {
        uint64_t total = 0;
        int shift = 0;
        for (uint32_t i = ends[list]; i < ends[list + 1]; ++i) {
            if (shift > 28) return false;
            total += static_cast<uint64_t>(packed[i] & 0x7F) << shift;
            shift = (packed[i] & 0x80) ? shift + 7 : 0;
            if (shift == 0 && total >= bound) return false;
        }
        if (shift != 0) return false;
    }
    return true;
}

bool digitsOnly(std::string_view w)
{
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A street with the city it is in, as stored.
struct PlacedName {
    std::string_view city, name;
    bool operator==(const PlacedName&) const = default;
};
struct PlacedNameHash {
    std::size_t operator()(const PlacedName& n) const
    {
        const std::hash<std::string_view> h;
        return h(n.name) * 31 + h(n.city);
    }
};

} // namespace

std::vector<uint32_t> StreetIndex::nameEndsOf(const Columns& columns)
{
    std::vector<uint32_t> ends(static_cast<std::size_t>(columns.rows), 0);
    for (int row = 0; row < columns.rows; ++row)
        if (!columns.street.isNull(row))
            ends[static_cast<std::size_t>(row)] = static_cast<uint32_t>(nameEnd(columns.street.text(row)));
    return ends;
}

void StreetIndex::keepHouseNumbers(const Columns& columns, const std::vector<uint32_t>& nameEnds)
{
    // Stretches and numbers after a name as the text says them; and the names that end in a
    // number word, which are a building's address where the name before the number is a street of
    // the same city.
    struct MaybeBuilding {
        uint32_t row;
        uint32_t number;
        PlacedName street; // the name before the number
    };
    std::vector<std::pair<uint32_t, HouseNumbers>> numbered;
    std::vector<MaybeBuilding> maybe;
    for (int row = 0; row < columns.rows; ++row) {
        if (columns.street.isNull(row)) continue;
        const std::string_view s = columns.street.text(row);
        if (nameEnds[static_cast<std::size_t>(row)] < s.size()) {
            const HouseNumbers n = houseNumbersOf(s);
            if (n.kind != HouseNumbers::Kind::None) numbered.emplace_back(static_cast<uint32_t>(row), n);
            continue;
        }
        if (std::none_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // A number word after at least two words: the last such whose name is a street wins.
        std::size_t words = 1;
        for (std::size_t at = s.find(' '); at != std::string_view::npos; at = s.find(' ', at + 1)) {
            const std::size_t next = std::min(s.find(' ', at + 1), s.size());
            const std::string_view w = s.substr(at + 1, next - at - 1);
            if (words >= 2 && w.size() <= 6 && digitsOnly(w))
                maybe.push_back({static_cast<uint32_t>(row),
                                 typedHouseNumber(w),
                                 {columns.city.text(row), s.substr(0, at)}});
            ++words;
        }
    }
    if (!maybe.empty()) {
        // The names wanted, and a bit for each by a quick sum of its size and ends, which most
        // rows' names miss.
        const auto quick = [](std::string_view name) {
            uint64_t a = 0, b = 0;
            std::memcpy(&a, name.data(), std::min<std::size_t>(name.size(), 8));
            std::memcpy(&b, name.data() + name.size() - std::min<std::size_t>(name.size(), 8),
                        std::min<std::size_t>(name.size(), 8));
            return ((a * 0x9E3779B97F4A7C15u) ^ (b * 0xC2B2AE3D27D4EB4Fu) ^ name.size()) >> 47; // 17 bits
        };
        std::vector<uint64_t> seen((uint64_t{1} << 17) / 64, 0);
        std::unordered_set<PlacedName, PlacedNameHash> wanted, streets;
        wanted.reserve(maybe.size());
        for (const MaybeBuilding& m : maybe) {
            wanted.insert(m.street);
            const uint64_t bit = quick(m.street.name);
            seen[bit >> 6] |= uint64_t{1} << (bit & 63);
        }
        for (int row = 0; row < columns.rows; ++row) {
            if (columns.street.isNull(row)) continue;
            const std::string_view street =
                columns.street.text(row).substr(0, nameEnds[static_cast<std::size_t>(row)]);
            if (street.empty()) continue;
            const uint64_t bit = quick(street);
            if (((seen[bit >> 6] >> (bit & 63)) & 1) == 0) continue;
            const PlacedName name{columns.city.text(row), street};
            if (wanted.count(name)) streets.insert(name);
        }
        // Of a row's number words, the last whose name before it is a street.
        for (std::size_t i = 0; i < maybe.size();) {
            const MaybeBuilding* building = nullptr;
            std::size_t j = i;
            for (; j < maybe.size() && maybe[j].row == maybe[i].row; ++j)
                if (streets.count(maybe[j].street)) building = &maybe[j];
            if (building) {
                HouseNumbers n;
                n.kind = HouseNumbers::Kind::Building;
                n.low = n.high = building->number;
                numbered.emplace_back(building->row, n);
            }
            i = j;
        }
        std::sort(numbered.begin(), numbered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    m_numberedBits.assign((static_cast<std::size_t>(columns.rows) + 63) / 64, 0);
    m_numberedCounts.assign(m_numberedBits.size(), 0);
    m_rowNumbers.reserve(numbered.size());
    for (const auto& [row, n] : numbered) {
        m_numberedBits[row >> 6] |= uint64_t{1} << (row & 63);
        m_rowNumbers.push_back(n);
    }
    uint32_t before = 0;
    for (std::size_t block = 0; block < m_numberedBits.size(); ++block) {
        m_numberedCounts[block] = before;
        before += static_cast<uint32_t>(__builtin_popcountll(m_numberedBits[block]));
    }
}

void StreetIndex::keepStreetRuns(const Columns& columns, const std::vector<uint32_t>& nameEnds)
{
    const std::size_t rows = m_rowsByUse.size();
    m_runStarts.assign((rows + 63) / 64, 0);
    m_runStartCounts.assign(m_runStarts.size(), 0);
    const auto street = [&](uint32_t row) {
        return PlacedName{columns.city.text(static_cast<int>(row)),
                          columns.street.text(static_cast<int>(row)).substr(0, nameEnds[row])};
    };
    for (std::size_t at = 0; at < rows; ++at)
        if (at == 0 || !(street(m_rowsByUse[at]) == street(m_rowsByUse[at - 1])))
            m_runStarts[at >> 6] |= uint64_t{1} << (at & 63);
    uint32_t before = 0;
    for (std::size_t block = 0; block < m_runStarts.size(); ++block) {
        m_runStartCounts[block] = before;
        before += static_cast<uint32_t>(__builtin_popcountll(m_runStarts[block]));
    }
}

namespace {

// A window of one to three characters as one number: its size, then its bytes.
uint32_t accentWindow(std::string_view w)
{
    uint32_t key = static_cast<uint32_t>(w.size()) << 24;
    for (std::size_t i = 0; i < w.size(); ++i)
        key |= static_cast<uint32_t>(static_cast<unsigned char>(w[i])) << (8 * (2 - i));
    return key;
}

} // namespace

bool StreetIndex::holdsTogether(int rows) const
{
    if (rows < 0 || m_rowCount != rows || m_placeCount < 0) return false;
    const auto rowCount = static_cast<std::size_t>(rows), places = static_cast<std::size_t>(m_placeCount);
    const std::size_t words = m_wordEnds.empty() ? 0 : m_wordEnds.size() - 1;
    const std::size_t blocks = (rowCount + 63) / 64;
    return endsHold(m_wordEnds, m_words.size()) && endsHold(m_keyEnds, m_keys.size(), words) &&
           m_wordsInOrder.size() == words && allBelow(m_wordsInOrder, words) && m_keysInOrder.size() == words &&
           allBelow(m_keysInOrder, words) && endsHold(m_postingEnds, m_postings.size(), words) &&
           stepsHold(m_postings, m_postingEnds, rowCount) && m_streetWordCounts.size() == rowCount &&
           endsHold(m_wordPlaceEnds, m_wordPlaces.size(), words) && stepsHold(m_wordPlaces, m_wordPlaceEnds, places) &&
           endsHold(m_placeRunStarts, rowCount, m_runPlaces.size()) &&
           std::adjacent_find(m_placeRunStarts.begin(), m_placeRunStarts.end(), std::greater_equal<>()) ==
               m_placeRunStarts.end() &&
           allBelow(m_runPlaces, std::max<std::size_t>(places, 1)) &&
           allBelow(m_bitsWords, words) && std::is_sorted(m_bitsWords.begin(), m_bitsWords.end()) &&
           m_rowBits.size() == m_bitsWords.size() * blocks && m_rowsByUse.size() == rowCount &&
           allBelow(m_rowsByUse, rowCount) && m_placeByUse.size() == rowCount && allBelow(m_placeByUse, rowCount) &&
           bitsHold(m_numberedBits, m_numberedCounts, rowCount, m_rowNumbers.size()) &&
           std::all_of(m_rowNumbers.begin(), m_rowNumbers.end(),
                       [](const HouseNumbers& n) {
                           return n.kind <= HouseNumbers::Kind::Elsewhere && n.side <= HouseNumbers::Side::Even;
                       }) &&
           bitsHold(m_runStarts, m_runStartCounts, rowCount, SIZE_MAX) && accentsHold(rowCount);
}

bool StreetIndex::accentsHold(std::size_t rows) const
{
    // The streets with accents: rows ascending, each once, with their bits and their texts; the
    // windows' lists name them by their place among them.
    const std::size_t streets = m_accentRows.size();
    if (!bitsHold(m_accentBits, m_accentCounts, rows, streets) || !endsHold(m_accentEnds, m_accentText.size(), streets) ||
        !allBelow(m_accentRows, rows) ||
        std::adjacent_find(m_accentRows.begin(), m_accentRows.end(), std::greater_equal<>()) != m_accentRows.end())
        return false;
    for (const uint32_t row : m_accentRows)
        if (((m_accentBits[row >> 6] >> (row & 63)) & 1) == 0) return false;
    return std::is_sorted(m_accentWindows.begin(), m_accentWindows.end()) &&
           std::is_sorted(m_accentTrigrams.begin(), m_accentTrigrams.end()) &&
           endsHold(m_trigramStreetEnds, m_trigramStreets.size(), m_accentTrigrams.size()) &&
           stepsHold(m_trigramStreets, m_trigramStreetEnds, streets);
}

bool StreetIndex::mayFindWithoutAccents(std::string_view needle) const
{
    const std::size_t size = std::min<std::size_t>(3, needle.size());
    const std::vector<uint32_t>& windows = size == 3 ? m_accentTrigrams : m_accentWindows;
    for (std::size_t at = 0; size > 0 && at + size <= needle.size(); ++at)
        if (std::binary_search(windows.begin(), windows.end(), accentWindow(needle.substr(at, size))))
            return true;
    return false;
}

void StreetIndex::keepStreetsWithoutAccents(const Columns& columns)
{
    std::vector<uint32_t> removed, windows;
    std::unordered_map<uint32_t, std::vector<uint32_t>> trigramStreets; // by window, ascending
    for (int row = 0; row < columns.rows; ++row) {
        const std::string_view s = columns.street.text(row);
        // Most are all ASCII: eight bytes at a time.
        uint64_t high = 0;
        std::size_t at = 0;
        for (uint64_t eight = 0; at + 8 <= s.size(); at += 8) {
            std::memcpy(&eight, s.data() + at, 8);
            high |= eight;
        }
        for (; at < s.size(); ++at)
            high |= static_cast<unsigned char>(s[at]);
        if ((high & 0x8080808080808080u) == 0) continue;
        const std::size_t from = m_accentText.size();
        removed.clear();
        appendWithoutAccents(m_accentText, s, &removed);
        if (removed.empty()) { // other letters than Latin-1's
            m_accentText.resize(from);
            continue;
        }
        m_accentRows.push_back(static_cast<uint32_t>(row));
        m_accentEnds.push_back(static_cast<uint32_t>(m_accentText.size()));
        // Each window of one to three characters that holds such a letter.
        const std::string_view plain = std::string_view(m_accentText).substr(from);
        for (const uint32_t removedAt : removed)
            for (std::size_t size = 1, letter = removedAt - from; size <= 3; ++size)
                for (std::size_t start = letter >= size - 1 ? letter - (size - 1) : 0; start <= letter;
                     ++start)
                    if (start + size <= plain.size()) {
                        const uint32_t window = accentWindow(plain.substr(start, size));
                        if (size < 3) {
                            windows.push_back(window);
                            continue;
                        }
                        std::vector<uint32_t>& streets = trigramStreets[window];
                        const auto street = static_cast<uint32_t>(m_accentRows.size() - 1);
                        if (streets.empty() || streets.back() != street) streets.push_back(street);
                    }
    }
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    m_accentWindows.assign(windows.begin(), windows.end());
    m_accentTrigrams.reserve(trigramStreets.size());
    for (const auto& [window, streets] : trigramStreets)
        m_accentTrigrams.push_back(window);
    std::sort(m_accentTrigrams.begin(), m_accentTrigrams.end());
    m_trigramStreetEnds.reserve(m_accentTrigrams.size() + 1);
    for (const uint32_t window : m_accentTrigrams) {
        uint32_t last = 0;
        for (const uint32_t street : trigramStreets[window]) {
            appendNumber(m_trigramStreets, street - last);
            last = street;
        }
        m_trigramStreetEnds.push_back(static_cast<uint32_t>(m_trigramStreets.size()));
    }
    m_trigramStreets.shrink_to_fit();
    m_accentText.shrink_to_fit();
    m_accentRows.shrink_to_fit();
    m_accentEnds.shrink_to_fit();
    m_accentBits.assign((static_cast<std::size_t>(columns.rows) + 63) / 64, 0);
    for (const uint32_t row : m_accentRows)
        m_accentBits[row >> 6] |= uint64_t{1} << (row & 63);
    m_accentCounts.resize(m_accentBits.size());
    uint32_t before = 0;
    for (std::size_t block = 0; block < m_accentBits.size(); ++block) {
        m_accentCounts[block] = before;
        before += static_cast<uint32_t>(__builtin_popcountll(m_accentBits[block]));
    }
}

void StreetIndex::rowsWithoutAccentsContaining(std::string_view needle, const std::vector<uint32_t>* candidates,
                                               std::vector<uint32_t>& out) const
{
    out.clear();
    if (needle.empty() || m_accentRows.empty()) return;
    const char* const base = m_accentText.data();
    const auto holds = [&](std::size_t i) {
        // Short texts: no set-up worth a vector search.
        return std::string_view(base + m_accentEnds[i], m_accentEnds[i + 1] - m_accentEnds[i]).find(needle) !=
               std::string_view::npos;
    };
    // A street found without its accents alone has the needle's window of three around a letter
    // that lost its accent: only those with any of them are looked at, where they are not too many.
    std::vector<uint64_t> seen;
    if (needle.size() >= 3) {
        std::vector<std::pair<uint32_t, uint32_t>> lists; // where each window's streets are
        std::size_t bytes = 0;
        for (std::size_t at = 0; at + 3 <= needle.size(); ++at) {
            const uint32_t window = accentWindow(needle.substr(at, 3));
            const auto found = std::lower_bound(m_accentTrigrams.begin(), m_accentTrigrams.end(), window);
            if (found == m_accentTrigrams.end() || *found != window) continue;
            const auto w = static_cast<std::size_t>(found - m_accentTrigrams.begin());
            lists.emplace_back(m_trigramStreetEnds[w], m_trigramStreetEnds[w + 1]);
            bytes += m_trigramStreetEnds[w + 1] - m_trigramStreetEnds[w];
        }
        if (bytes * 8 < m_accentRows.size()) {
            seen.assign((m_accentRows.size() + 63) / 64, 0);
            for (const auto& [from, end] : lists)
                NumberReader(m_trigramStreets.data() + from, m_trigramStreets.data() + end)
                    .forEachTotal(0, [&](uint32_t i) { seen[i >> 6] |= uint64_t{1} << (i & 63); });
        }
    }
    if (candidates) {
        for (const uint32_t row : *candidates) {
            const std::size_t i = accentIndexOf(row);
            if (i == SIZE_MAX || (!seen.empty() && ((seen[i >> 6] >> (i & 63)) & 1) == 0)) continue;
            if (holds(i)) out.push_back(row);
        }
        return;
    }
    if (!seen.empty()) {
        for (std::size_t block = 0; block < seen.size(); ++block)
            for (uint64_t bits = seen[block]; bits != 0; bits &= bits - 1) {
                const std::size_t i = block * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (holds(i)) out.push_back(m_accentRows[i]);
            }
        return;
    }
    // One pass over the whole buffer, as the row filter passes over a column, in ranges side by
    // side.
    const auto scan = [&](int first, int end, std::vector<uint32_t>& rows) {
        const char* const stop = base + m_accentEnds[static_cast<std::size_t>(end)];
        auto i = static_cast<std::size_t>(first);
        for (const char* p = base + m_accentEnds[i]; const char* hit = findSubstring(p, stop, needle);) {
            const auto at = static_cast<uint32_t>(hit - base);
            while (m_accentEnds[i + 1] <= at)
                ++i;
            if (at + needle.size() <= m_accentEnds[i + 1]) {
                rows.push_back(m_accentRows[i]);
                p = base + m_accentEnds[i + 1];
            } else {
                p = hit + 1;
            }
        }
    };
    scanInParts(static_cast<int>(m_accentRows.size()), scanThreads(m_accentText.size()), scan, out);
}

std::size_t StreetIndex::memoryBytes() const
{
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return sizeof(*this) + m_words.capacity() + m_keys.capacity() + bytes(m_wordEnds) + bytes(m_keyEnds) +
           bytes(m_streetWordCounts) + bytes(m_postings) + bytes(m_postingEnds) + bytes(m_wordPlaces) +
           bytes(m_wordPlaceEnds) + bytes(m_runPlaces) + bytes(m_placeRunStarts) + bytes(m_bitsWords) +
           bytes(m_rowBits) + bytes(m_rowsByUse) + bytes(m_placeByUse) + bytes(m_wordsInOrder) +
           bytes(m_keysInOrder) + bytes(m_numberedBits) + bytes(m_numberedCounts) + bytes(m_rowNumbers) +
           bytes(m_runStarts) + bytes(m_runStartCounts) + bytes(m_accentRows) + bytes(m_accentEnds) +
           m_accentText.capacity() + bytes(m_accentBits) + bytes(m_accentCounts) + bytes(m_accentWindows) +
           bytes(m_accentTrigrams) + bytes(m_trigramStreetEnds) + bytes(m_trigramStreets);
}

} // namespace addressdb
