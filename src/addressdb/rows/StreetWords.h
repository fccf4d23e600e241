#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

// The forgiving street search compares words: a street passes when each typed word, in any order,
// is one of its words, starts one or is found inside one, or else names the row's district or
// city; the words compared once written alike: accents and cedillas removed, upper case, "."
// dropped, the street-type and title abbreviations of postal use (StreetWords.cpp) written as
// their full words, numbers as digits (VINTE E CINCO, XV, 1º as 25, 15, 1O) and the spellings the
// same names take (spellingKey) made one.

// Accents and cedillas removed, upper case, "." and apostrophes dropped, runs of blanks made one (none trimmed);
// the ordinal signs read as O and A. `utf8` must be valid UTF-8; "%" and "_" stay as they are.
std::string foldForSearch(std::string_view utf8);

// Accents and cedillas removed, all else as it is (case, dots, blanks): "JOÃO" and "JOAO", "São"
// and "Sao" alike, for an exact search that forgives no more. `utf8` must be valid UTF-8.
std::string foldAccents(std::string_view utf8);
// The same appended to `out`; with `removedAt`, where in `out` each letter that lost its accent is.
void appendWithoutAccents(std::string& out, std::string_view utf8,
                          std::vector<uint32_t>* removedAt = nullptr);

// A folded word with its spelling variants made one: Y as I, W as V, PH as F, TH as T, a Z between
// vowels or at the end as S, doubled letters once (but RR and SS), no H at the start, CT and PT
// after a vowel as T. LUIS and LUIZ, SOUSA and SOUZA, MELLO and MELO give one key.
std::string spellingKey(std::string_view word);

// A folded street without what follows its name: a stretch or a side (" - ATE 610 - LADO PAR",
// " - DE 612 A 1510", " - DO KM 8,000 AO KM 9,000", " - LADO IMPAR"), a big user's number
// (", 1578", ", S/N", ", KM 4").
std::string_view streetName(std::string_view folded);

// The words of a stored street (`street`: its name alone, streetName) or district or city as the
// search compares them: folded, hyphens, brackets and commas as blanks, letters and digits apart (BR-116 and T63 as BR
// 116 and T 63), its abbreviations written out ("AV. STA CRUZ" -> AVENIDA SANTA CRUZ), each number
// as its digits ("VINTE E CINCO" -> 25, "1º" and "PRIMEIRO" -> 1O).
std::vector<std::string> storedWords(std::string_view text, bool street = false);

// A typed word: `text` as typed (folded), and `alt` what it also stands for: an abbreviation's full
// word, or a number's digits ("XV" -> 15). A number matches only whole numbers or their start.
struct TypedWord {
    std::string text;
    std::string alt;
    bool number = false;
    bool operator==(const TypedWord&) const = default;
};
// The words of the text typed in the street box, with abbreviations and numbers read as in
// storedWords (and a few more abbreviations, which a street may also hold as words of their own).
std::vector<TypedWord> typedWords(std::string_view typed);

} // namespace addressdb
