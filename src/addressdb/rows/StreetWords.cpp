#include "StreetWords.h"

#include "RowStore.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace addressdb {

namespace {

// The street-type and title abbreviations in common postal use, each with the full word it stands
// for, as they read once folded (accents gone, upper case, no "."). Several words may stand for
// one ("PC", "PCA" and "PÇ" for "PRAÇA"); an abbreviation may be more than one word ("N SRA").
// Only whole words are taken, so an abbreviation that is also a word of its own in street names
// ("MAR" in BEIRA MAR, "COM") is left out. To add one, add a line.
const std::vector<std::pair<const char*, std::vector<const char*>>> kFullWords = {
    // Kinds of street.
    {"RUA", {"R"}},
    {"AVENIDA", {"AV", "AVN", "AVDA"}},
    {"ALAMEDA", {"AL"}},
    {"TRAVESSA", {"TV", "TRV", "TRAV"}},
    {"PRACA", {"PC", "PCA", "PRC"}},
    {"ESTRADA", {"EST", "ESTR"}},
    {"RODOVIA", {"ROD"}},
    {"BECO", {"BC"}},
    {"LARGO", {"LRG", "LGO", "LG"}},
    {"VILA", {"VL"}},
    {"VIELA", {"VLA"}},
    {"QUADRA", {"Q", "QD", "QDA"}},
    {"CONJUNTO", {"CJ", "CONJ"}},
    {"JARDIM", {"JD", "JARD"}},
    {"LOTEAMENTO", {"LOT"}},
    {"PARQUE", {"PQ", "PQE"}},
    {"RESIDENCIAL", {"RES", "RESID"}},
    {"CONDOMINIO", {"COND"}},
    {"VIADUTO", {"VD"}},
    {"PONTE", {"PTE"}},
    {"SERVIDAO", {"SERV"}},
    {"SETOR", {"SET"}},
    {"LADEIRA", {"LD", "LAD"}},
    {"CAMINHO", {"CAM"}},
    // Titles.
    {"DOUTOR", {"DR"}},
    {"DOUTORA", {"DRA"}},
    {"PROFESSOR", {"PROF"}},
    {"PROFESSORA", {"PROFA"}},
    {"ENGENHEIRO", {"ENG"}},
    {"CORONEL", {"CEL"}},
    {"GENERAL", {"GEN"}},
    {"MARECHAL", {"MAL"}},
    {"BRIGADEIRO", {"BRIG"}},
    {"ALMIRANTE", {"ALM", "ALTE"}},
    {"CAPITAO", {"CAP", "CAPT"}},
    {"TENENTE", {"TEN"}},
    {"SARGENTO", {"SGT"}},
    {"COMANDANTE", {"CMTE"}},
    {"GOVERNADOR", {"GOV"}},
    {"SENADOR", {"SEN"}},
    {"DEPUTADO", {"DEP"}},
    {"VEREADOR", {"VER"}},
    {"PREFEITO", {"PREF"}},
    {"PRESIDENTE", {"PRES"}},
    {"MINISTRO", {"MIN"}},
    {"DESEMBARGADOR", {"DES"}},
    {"CONSELHEIRO", {"CONS"}},
    {"MONSENHOR", {"MONS"}},
    {"PADRE", {"PE", "PDE"}},
    {"FREI", {"FR"}},
    {"SANTA", {"STA"}},
    {"SANTO", {"STO"}},
    {"NOSSA SENHORA", {"N SRA", "NS SRA", "NSA SRA", "N SENHORA", "NOSSA SRA", "NA SRA"}},
};

// Abbreviation (its words, separated by one space) -> full words; and the most words a key has.
struct Table {
    std::map<std::string, std::string, std::less<>> fullOf;
    std::size_t longestKey = 1;

    Table()
    {
        for (const auto& [full, abbreviations] : kFullWords) {
            for (const char* a : abbreviations) {
                fullOf.emplace(a, full);
                longestKey = std::max<std::size_t>(longestKey, 1 + std::count(a, a + std::strlen(a), ' '));
            }
        }
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

// The letter `cp` stands for once its accent or cedilla is gone, in upper case; 0 for a code point
// that stays as it is.
char baseLetter(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp - 32);
    if (cp < 0xC0 || cp > 0xFF) return cp == 0xAA ? 'A' : cp == 0xBA ? 'O' : 0;
    static const char kLatin1[] = "AAAAAAACEEEEIIII"    // C0-CF
                                  "DNOOOOO\0OUUUUY\0\0" // D0-DF (x, thorn, sharp s stay)
                                  "AAAAAAACEEEEIIII"    // E0-EF
                                  "DNOOOOO\0OUUUUY\0Y"; // F0-FF (division sign, thorn stay)
    return kLatin1[cp - 0xC0];
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? text.size() : space;
        if (end > start) out.push_back(text.substr(start, end - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string_view>& w, std::size_t from, std::size_t count)
{
    std::string out;
    for (std::size_t i = from; i < from + count; ++i) {
        if (i > from) out += ' ';
        out += w[i];
    }
    return out;
}

// A run of words: as written, and written out in full when it is an abbreviation.
struct Piece {
    std::string asWritten;
    std::string full; // empty: not an abbreviation
    std::size_t firstWord = 0;
    std::size_t wordCount = 1;
};

// The words cut into pieces, the longest abbreviation first at each place.
std::vector<Piece> pieces(const std::vector<std::string_view>& w)
{
    const Table& t = table();
    std::vector<Piece> out;
    for (std::size_t i = 0; i < w.size();) {
        std::size_t taken = 0;
        for (std::size_t n = std::min(t.longestKey, w.size() - i); n >= 1 && !taken; --n) {
            const std::string key = joined(w, i, n);
            if (auto it = t.fullOf.find(key); it != t.fullOf.end()) {
                out.push_back({key, it->second, i, n});
                taken = n;
            }
        }
        if (!taken) {
            out.push_back({std::string(w[i]), {}, i, 1});
            taken = 1;
        }
        i += taken;
    }
    return out;
}

} // namespace

std::string foldForSearch(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            if (c == '.') continue;
            if (c == ' ' || c == '\t') {
                if (out.empty() || out.back() != ' ') out.push_back(' ');
                continue;
            }
            out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
            continue;
        }
        const unsigned char* start = p;
        const char32_t cp = nextCodePoint(p, end);
        if (const char base = baseLetter(cp))
            out.push_back(base);
        else if (cp == 0xA0)
            (out.empty() || out.back() != ' ') ? out.push_back(' ') : void();
        else
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    }
    return out;
}

std::string fullWords(std::string_view folded)
{
    std::string out;
    for (const Piece& piece : pieces(words(folded))) {
        if (!out.empty()) out += ' ';
        out += piece.full.empty() ? piece.asWritten : piece.full;
    }
    return out;
}

std::string searchForm(std::string_view street)
{
    return fullWords(foldForSearch(street));
}

std::vector<std::string> searchTexts(std::string_view typed)
{
    const std::string folded = foldForSearch(typed);
    const auto w = words(folded);
    if (w.empty()) return {folded};
    const bool openStart = folded.front() != ' '; // the first word may be the tail of a longer one
    const bool openEnd = folded.back() != ' ';    // the last word may still be being typed
    const std::vector<Piece> ps = pieces(w);

    // Every combination of the ends taken as typed or in full; the words between in full.
    std::vector<std::string> texts = {folded.front() == ' ' ? std::string(" ") : std::string()};
    for (std::size_t k = 0; k < ps.size(); ++k) {
        const Piece& piece = ps[k];
        const bool open =
            (openStart && piece.firstWord == 0) || (openEnd && piece.firstWord + piece.wordCount == w.size());
        std::vector<std::string> next;
        for (const std::string& t : texts) {
            const std::string sep = k == 0 ? std::string() : std::string(" ");
            if (piece.full.empty() || open) next.push_back(t + sep + piece.asWritten);
            if (!piece.full.empty()) next.push_back(t + sep + piece.full);
        }
        texts = std::move(next);
    }
    if (folded.back() == ' ')
        for (std::string& t : texts)
            t += ' ';

    // A text that holds another finds nothing the other does not; wildcards make that uncertain.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    if (folded.find_first_of("%_") != std::string::npos) return texts;
    std::vector<std::string> kept;
    for (const std::string& t : texts) {
        const bool holdsAnother = std::any_of(texts.begin(), texts.end(), [&](const std::string& other) {
            return &other != &t && other.size() < t.size() && t.find(other) != std::string::npos;
        });
        if (!holdsAnother) kept.push_back(t);
    }
    return kept;
}

void addStreetSearchForms(RowStore& store, int source)
{
    RowStore::SearchForms forms;
    forms.source = source;
    forms.column = store.addColumn(store.columnName(source) + "~");
    std::string folded;
    for (int row = 0; row < store.rowCount(); ++row) {
        if (store.isNull(row, source)) {
            store.appendNull(forms.column);
            continue;
        }
        folded = foldForSearch(store.text(row, source));
        // Trimmed, and written out where an abbreviation is.
        std::string_view trimmed = folded;
        while (!trimmed.empty() && trimmed.front() == ' ')
            trimmed.remove_prefix(1);
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.remove_suffix(1);
        const std::string form = fullWords(trimmed);
        // Blanks trimmed count too: text typed with them finds the value only as it is stored.
        if (form != folded) forms.rewritten.push_back(static_cast<uint32_t>(row));
        store.appendCell(forms.column, form);
    }
    store.setSearchForms(std::move(forms));
}

} // namespace addressdb
