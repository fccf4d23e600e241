#include "addressdb/rows/StreetWords.h"

#include "addressdb/rows/HouseNumbers.h"
#include "addressdb/rows/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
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
    {"PARQUE", {"PQ", "PQE", "PRQ", "PARQ"}},
    {"RESIDENCIAL", {"RES", "RESID", "RESD"}},
    {"NUCLEO", {"NUC"}},
    {"HABITACIONAL", {"HAB"}},
    {"FAZENDA", {"FAZ"}},
    {"SITIO", {"SIT"}},
    {"MORRO", {"MRO"}},
    {"ESCADARIA", {"ESC"}},
    {"CONDOMINIO", {"COND"}},
    {"VIADUTO", {"VD"}},
    {"PONTE", {"PTE"}},
    {"SERVIDAO", {"SERV"}},
    {"SETOR", {"SET"}},
    {"LADEIRA", {"LD", "LAD"}},
    {"CAMINHO", {"CAM"}},
    {"CHACARA", {"CHAC"}},
    {"PASSAGEM", {"PSG"}},
    {"MARGINAL", {"MARG"}},
    // Titles.
    {"DOUTOR", {"DR"}},
    {"DOUTORA", {"DRA"}},
    {"PROFESSOR", {"PROF"}},
    {"PROFESSORA", {"PROFA"}},
    {"ENGENHEIRO", {"ENG"}},
    {"ENGENHEIRA", {"ENGA"}},
    {"ARQUITETO", {"ARQ"}},
    {"JORNALISTA", {"JORN"}},
    {"CORONEL", {"CEL"}},
    {"GENERAL", {"GEN", "GAL"}},
    {"MARECHAL", {"MAL"}},
    {"BRIGADEIRO", {"BRIG"}},
    {"ALMIRANTE", {"ALM", "ALTE"}},
    {"CAPITAO", {"CAP", "CAPT"}},
    {"MAJOR", {"MAJ"}},
    {"TENENTE", {"TEN", "TTE"}},
    {"SARGENTO", {"SGT", "SARG"}},
    {"SOLDADO", {"SOLD"}},
    {"COMANDANTE", {"CMT", "CMTE", "CMDTE"}},
    {"EXPEDICIONARIO", {"EXPED"}},
    {"GOVERNADOR", {"GOV"}},
    {"DEPUTADO", {"DEP"}},
    {"PREFEITO", {"PREF"}},
    {"PRESIDENTE", {"PRES"}},
    {"MINISTRO", {"MIN"}},
    {"DESEMBARGADOR", {"DESEMB"}},
    {"CONSELHEIRO", {"CONS"}},
    {"COMENDADOR", {"COMEND"}},
    {"VISCONDE", {"VISC", "VISCDE"}},
    {"MARQUES", {"MARQ"}},
    {"DUQUE", {"DQ"}},
    {"PRINCESA", {"PRINC"}},
    {"MONSENHOR", {"MONS"}},
    {"CONEGO", {"CONEG"}},
    {"BISPO", {"BPO"}},
    {"PADRE", {"PE", "PDE"}},
    {"FREI", {"FR"}},
    {"SENHORA", {"SRA"}},
    {"SANTA", {"STA"}},
    {"SANTO", {"STO"}},
    {"JUNIOR", {"JR"}},
    {"SOBRINHO", {"SOBR"}},
    {"NOSSA SENHORA", {"N SRA", "NS SRA", "NSA SRA", "N SENHORA", "NOSSA SRA", "NA SRA"}},
};

// Abbreviations that are also words of their own in the directory's street names ("SEN" of the
// Federal District's sectors, "DES" in PLACE DES VOSGES, "VER" in VER O MAR, "SR", "SD" and "CB" of
// planned streets, "AC" of Acre's roads and Brasília's blocks, "COL" a surname, "BL" a sector):
// read as their full word only where typed, so a stored SEN stays SEN.
const std::vector<std::pair<const char*, std::vector<const char*>>> kTypedOnly = {
    {"SENADOR", {"SEN"}},
    {"DESEMBARGADOR", {"DES"}},
    {"VEREADOR", {"VER"}},
    {"SENHOR", {"SR"}},
    {"SOLDADO", {"SD"}},
    {"CABO", {"CB"}},
    {"ACESSO", {"AC"}},
    {"COLONIA", {"COL"}},
    {"BLOCO", {"BL"}},
};

// Abbreviation (its words, separated by one space) -> full words; and the most words a key has.
struct Table {
    std::map<std::string, std::string, std::less<>> fullOf;      // both ways
    std::map<std::string, std::string, std::less<>> typedFullOf; // the same and the typed-only ones
    std::size_t longestKey = 1;

    Table()
    {
        for (const auto& [full, abbreviations] : kFullWords) {
            for (const char* a : abbreviations) {
                fullOf.emplace(a, full);
                typedFullOf.emplace(a, full);
                longestKey = std::max<std::size_t>(longestKey, 1 + std::count(a, a + std::strlen(a), ' '));
            }
        }
        for (const auto& [full, abbreviations] : kTypedOnly)
            for (const char* a : abbreviations)
                typedFullOf.emplace(a, full);
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

// The letter `cp` stands for once its accent or cedilla is gone, in upper case; 0 for a code point
// that stays as it is. The ordinal signs and the degree sign read as the letter O or A they stand
// for ("1º", "1ª", "1°").
char baseLetter(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp - 32);
    if (cp < 0xC0 || cp > 0xFF) return cp == 0xAA ? 'A' : (cp == 0xBA || cp == 0xB0) ? 'O' : 0;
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

// --- Numbers ---------------------------------------------------------------------------------
//
// Street names write their numbers in digits (RUA 25 DE MARCO), in words (RUA VINTE E CINCO DE
// MARCO) and in Roman numerals (RUA XV DE NOVEMBRO), and their ordinals as 1º, 1ª or PRIMEIRO: each
// is read as its digits, an ordinal with the "O" or "A" of its gender after them ("1O").

struct NumberWord {
    const char* word;
    int value;
};
// The number words of the directory's street names (counted in the open national dump).
const NumberWord kNumberWords[] = {
    {"UM", 1},
    {"UMA", 1},
    {"DOIS", 2},
    {"DUAS", 2},
    {"TRES", 3},
    {"QUATRO", 4},
    {"CINCO", 5},
    {"SEIS", 6},
    {"SETE", 7},
    {"OITO", 8},
    {"NOVE", 9},
    {"DEZ", 10},
    {"ONZE", 11},
    {"DOZE", 12},
    {"TREZE", 13},
    {"QUATORZE", 14},
    {"CATORZE", 14},
    {"QUINZE", 15},
    {"DEZESSEIS", 16},
    {"DEZESSETE", 17},
    {"DEZOITO", 18},
    {"DEZENOVE", 19},
    {"VINTE", 20},
    {"TRINTA", 30},
    {"QUARENTA", 40},
    {"CINQUENTA", 50},
    {"SESSENTA", 60},
    {"SETENTA", 70},
    {"OITENTA", 80},
    {"NOVENTA", 90},
    {"CEM", 100},
    {"CENTO", 100},
    {"DUZENTOS", 200},
    {"DUZENTAS", 200},
    {"TREZENTOS", 300},
    {"TREZENTAS", 300},
    {"QUATROCENTOS", 400},
    {"QUINHENTOS", 500},
    {"SEISCENTOS", 600},
    {"SETECENTOS", 700},
    {"OITOCENTOS", 800},
    {"NOVECENTOS", 900},
    {"MIL", 1000},
};
const char* const kOrdinalWords[] = {"PRIMEIR", "SEGUND", "TERCEIR", "QUART", "QUINT",
                                     "SEXT",    "SETIM",  "OITAV",   "NON",   "DECIM"};

int numberWord(std::string_view w)
{
    for (const NumberWord& n : kNumberWords)
        if (w == n.word) return n.value;
    return 0;
}

// 1-10 for an ordinal word (PRIMEIRO, SEGUNDA...), with its gender's last letter.
int ordinalWord(std::string_view w, char& gender)
{
    if (w.size() < 4 || (w.back() != 'O' && w.back() != 'A')) return 0;
    gender = w.back();
    const std::string_view stem = w.substr(0, w.size() - 1);
    for (int i = 0; i < 10; ++i)
        if (stem == kOrdinalWords[i]) return i + 1;
    return 0;
}

// A Roman numeral of two letters or more written with I, V and X (II, XV, XXIII); one letter alone
// is as often a letter of its own (RUA I, RUA X). 0 when it is not one.
int romanNumeral(std::string_view w)
{
    if (w.size() < 2 || w.find_first_not_of("IVX") != std::string_view::npos) return 0;
    static const char* const kUnits[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    std::size_t tens = 0;
    while (tens < w.size() && w[tens] == 'X' && tens < 3)
        ++tens;
    const std::string_view units = w.substr(tens);
    for (int u = 0; u < 10; ++u)
        if (units == kUnits[u]) return static_cast<int>(tens) * 10 + u;
    return 0;
}

bool allDigits(std::string_view w)
{
    return !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string withoutLeadingZeros(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return std::string(digits);
}

// How many words at `w[i]` make one number, and the number's form ("25", "1O"); 0 words when none.
std::size_t numberAt(const std::vector<std::string>& w, std::size_t i, std::string& form)
{
    const std::string_view first = w[i];
    if (allDigits(first)) {
        form = withoutLeadingZeros(first);
        return 1;
    }
    // Digits and an ordinal sign: 1O, 2A.
    if (first.size() >= 2 && (first.back() == 'O' || first.back() == 'A') &&
        allDigits(first.substr(0, first.size() - 1))) {
        form = withoutLeadingZeros(first.substr(0, first.size() - 1)) + first.back();
        return 1;
    }
    char gender = 0;
    if (const int n = ordinalWord(first, gender)) {
        form = std::to_string(n) + gender;
        return 1;
    }
    if (const int n = romanNumeral(first)) {
        form = std::to_string(n);
        return 1;
    }
    // Number words joined by E: VINTE E CINCO, MIL NOVECENTOS E TRINTA E DOIS.
    int total = 0, part = 0, last = 0;
    std::size_t used = 0;
    for (std::size_t k = i; k < w.size();) {
        const std::size_t at = k + (k > i && w[k] == "E" ? 1 : 0);
        if (at >= w.size()) break;
        const int n = numberWord(w[at]);
        if (n == 0) break;
        if (n == 1000) {
            if (last == 1000) break;
            total += (part == 0 ? 1 : part) * 1000;
            part = 0;
        } else {
            if (last != 0 && last != 1000 && n >= last) break; // DOIS TRES are two numbers
            part += n;
        }
        last = n;
        used = at + 1 - i;
        k = at + 1;
    }
    if (used == 0) return 0;
    form = std::to_string(total + part);
    return used;
}

// The words with each number read as its form.
std::vector<std::string> withNumbers(const std::vector<std::string>& w)
{
    std::vector<std::string> out;
    std::string form;
    for (std::size_t i = 0; i < w.size();) {
        if (const std::size_t n = numberAt(w, i, form)) {
            out.push_back(form);
            i += n;
        } else {
            out.push_back(w[i]);
            ++i;
        }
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
std::vector<Piece> pieces(const std::vector<std::string_view>& w,
                          const std::map<std::string, std::string, std::less<>>& fullOf)
{
    const Table& t = table();
    std::vector<Piece> out;
    for (std::size_t i = 0; i < w.size();) {
        std::size_t taken = 0;
        for (std::size_t n = std::min(t.longestKey, w.size() - i); n >= 1 && !taken; --n) {
            const std::string key = joined(w, i, n);
            if (auto it = fullOf.find(key); it != fullOf.end()) {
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

// Spelling: the same names take S or Z, Y or I, doubled letters, PH or F, TH or T, W or V, an H
// at the start or none, CT or T across the directory (LUIS and LUIZ, SOUSA and SOUZA, MELLO and
// MELO, RAPHAEL, THOME, WALDEMAR, HELIO, BENEDICTO). Each was measured on the national dump: none
// more than triples the rows of a common word, and most of what they join is one name.
bool vowel(char c)
{
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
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
            if (c == '.' || c == '\'' || c == '`') continue; // D'AVILA is typed DAVILA as often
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
        else if (cp == 0xB4 || cp == 0x2019) // acute accent and right quote, as apostrophes
            continue;
        else if (cp == 0xA0)
            (out.empty() || out.back() != ' ') ? out.push_back(' ') : void();
        else
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    }
    return out;
}

void appendWithoutAccents(std::string& out, std::string_view utf8, std::vector<uint32_t>* removedAt)
{
    // Latin-1's letters with an accent or cedilla, C0-FF, as the letter without it, case kept; 0:
    // none (x, division sign, AE, eth, thorn, sharp s).
    static const char kBase[] = "AAAAAA\0CEEEEIIII"     // C0-CF
                                "\0NOOOOO\0OUUUUY\0\0" // D0-DF
                                "aaaaaa\0ceeeeiiii"     // E0-EF
                                "\0nooooo\0ouuuuy\0y";  // F0-FF
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            const unsigned char* run = p;
            while (p < end && *p < 0x80)
                ++p;
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            continue;
        }
        const unsigned char* start = p;
        const char32_t cp = nextCodePoint(p, end);
        if (cp >= 0xC0 && cp <= 0xFF && kBase[cp - 0xC0] != 0) {
            if (removedAt) removedAt->push_back(static_cast<uint32_t>(out.size()));
            out.push_back(kBase[cp - 0xC0]);
        } else {
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        }
    }
}

std::string foldAccents(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendWithoutAccents(out, utf8);
    return out;
}

std::string spellingKey(std::string_view word)
{
    std::string out;
    out.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        const char next = i + 1 < word.size() ? word[i + 1] : 0;
        if (i == 0 && c == 'H' && word.size() > 2) continue;
        if ((c == 'P' && next == 'H')) {
            c = 'F';
            ++i;
        } else if (c == 'T' && next == 'H') {
            ++i;
        } else if ((c == 'C' || c == 'P') && next == 'T' && i > 0 && vowel(word[i - 1])) {
            continue;
        }
        if (c == 'Y') c = 'I';
        if (c == 'W') c = 'V';
        if (c == 'Z' && i > 0 && vowel(word[i - 1]) && (next == 0 || vowel(next))) c = 'S';
        // A doubled letter once, but RR and SS, which are other sounds than R and S.
        if (!out.empty() && out.back() == c && c != 'R' && c != 'S' && c >= 'A' && c <= 'Z') continue;
        out.push_back(c);
    }
    return out;
}

std::string_view streetName(std::string_view folded)
{
    return folded.substr(0, nameEnd(folded));
}

namespace {

// Hyphens, brackets and commas as blanks, and letters and digits apart but an ordinal's letter.
std::string searchSpaced(std::string_view folded)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char c) { return c >= 'A' && c <= 'Z'; };
    std::string out;
    out.reserve(folded.size() + 8);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const char c = folded[i];
        if (c == '-' || c == '(' || c == ')' || c == ',') {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            continue;
        }
        if (!out.empty()) {
            const char before = out.back();
            // An ordinal's letter stays with its digits: 1O, 2A.
            const bool ordinal = isDigit(before) && (c == 'O' || c == 'A') &&
                                 (i + 1 == folded.size() || !isLetter(folded[i + 1]));
            if ((isLetter(before) && isDigit(c)) || (isDigit(before) && isLetter(c) && !ordinal)) out.push_back(' ');
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

std::vector<std::string> storedWords(std::string_view text, bool street)
{
    const std::string whole = foldForSearch(text);
    const std::string folded = searchSpaced(street ? streetName(whole) : std::string_view(whole));
    std::vector<std::string> out;
    for (const Piece& piece : pieces(words(folded), table().fullOf)) {
        // A written-out abbreviation of several words ("NOSSA SENHORA") gives each of them.
        for (std::string_view w : words(piece.full.empty() ? piece.asWritten : piece.full))
            out.emplace_back(w);
    }
    return withNumbers(out);
}

std::vector<TypedWord> typedWords(std::string_view typed)
{
    const std::string folded = searchSpaced(foldForSearch(typed));
    const auto w = words(folded);
    std::vector<TypedWord> out;
    if (w.empty()) return out;
    // An abbreviation of one word is looked for as typed and in full (a word being typed may be
    // the start of another word, and a stored SEN is no SENADOR); one of several words in full.
    std::vector<std::string> plain;
    for (const Piece& piece : pieces(w, table().typedFullOf)) {
        if (piece.full.empty())
            plain.push_back(piece.asWritten);
        else if (piece.wordCount == 1)
            out.push_back({piece.asWritten, piece.full, false});
        else
            for (std::string_view full : words(piece.full))
                plain.emplace_back(full);
    }
    std::string form;
    for (std::size_t i = 0; i < plain.size();) {
        if (const std::size_t n = numberAt(plain, i, form)) {
            out.push_back(
                {n == 1 ? plain[i] : form, n == 1 && form != plain[i] ? form : std::string(), true});
            i += n;
        } else {
            out.push_back({plain[i], {}, false});
            ++i;
        }
    }
    return out;
}

} // namespace addressdb
