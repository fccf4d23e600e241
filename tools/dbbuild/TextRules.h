#pragma once

#include <string>
#include <string_view>

namespace dbbuild {

// How the builder stores text, so that the lookup's upper-case, case-sensitive search finds it.

// Blanks (spaces, tabs, line breaks, other control characters, no-break spaces) trimmed at both
// ends and each run of them inside made one space; with `upperCase`, every letter in upper case,
// accents kept (é -> É, ç -> Ç). `utf8` must be valid UTF-8.
std::string normalizeText(std::string_view utf8, bool upperCase);

enum class CepForm {
    Digits,              // eight digits, perhaps written with "-", "." or blanks
    LeadingZeroRestored, // seven digits: the leading zero a spreadsheet drops was put back
    Invalid,
};
// The CEP as its eight digits in `digits`, or Invalid (and `digits` untouched).
CepForm cepDigits(std::string_view text, std::string& digits);

// A street and its complement as the user reads them: "RUA X - ATÉ 100", or "RUA X - DE 1 A 9"
// where the complement brings its own "-".
std::string joinComplement(std::string street, std::string_view complement);

// Every character of `utf8` that Windows-1252 cannot hold replaced by "?"; true when one was.
bool replaceOutsideWindows1252(std::string& utf8);

} // namespace dbbuild
