#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

class RowStore;

// The forgiving street search: a street matches what was typed when both match once written the
// same way: accents and cedillas removed, in upper case, "." dropped, each run of blanks one
// space, and the street-type and title abbreviations of postal use (StreetWords.cpp) written as
// their full words.

// Accents and cedillas removed, upper case, "." dropped, runs of blanks made one (none trimmed).
// `utf8` must be valid UTF-8; "%" and "_" stay as they are.
std::string foldForSearch(std::string_view utf8);

// Folded text with every whole-word abbreviation written out ("AV PAULISTA" -> "AVENIDA PAULISTA").
std::string fullWords(std::string_view folded);

// A stored street as the forgiving search compares it: fullWords(foldForSearch(street)), trimmed.
std::string searchForm(std::string_view street);

// What a street must contain, in its search form, to match the typed text `typed` (the inside of
// a "%...%" pattern): the folded text with its complete words written out in full. A word at
// either end may still be being typed (or be the tail of a longer one), so where it is an
// abbreviation the text is tried both as typed and written out: one to four texts, none holding
// another.
std::vector<std::string> searchTexts(std::string_view typed);

// Adds to `store` the search form of each value of the column `source` (named LOGRADOURO~), and
// notes the rows whose search form is more than the value folded (those with an abbreviation),
// where the search as typed can find what the form hides.
void addStreetSearchForms(RowStore& store, int source);

} // namespace addressdb
