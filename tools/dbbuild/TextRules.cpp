/*
 * Brings text from the sources into the form that is stored: blanks squeezed, letters raised,
 * postal codes reduced to digits, complements joined to streets, and characters outside
 * Windows-1252 replaced. The functions keep no state and do not call one another, so the order in
 * which they are applied is the caller's choice. Text is walked by code point, not by byte,
 * wherever a character may take several bytes.
 */
#include "dbbuild/TextRules.h"

#include "addressdb/rows/TextCodec.h"

#include <QChar>

namespace dbbuild {

using addressdb::appendUtf8;

namespace {

bool isBlank(char32_t cp)
{
    // C0 and C1 controls (the bytes Windows-1252 leaves undefined among them), DEL, no-break space.
    return cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0);
}

char32_t upper(char32_t cp)
{
    if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    // The micro sign and sharp s have no one-letter upper case of their own here.
    if (cp == 0xB5 || cp == 0xDF) return cp;
    return QChar::toUpper(cp);
}

} // namespace

std::string normalizeText(std::string_view utf8, bool upperCase)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    bool pendingBlank = false;
    while (p < end) {
        char32_t cp = addressdb::nextCodePoint(p, end);
        if (isBlank(cp)) {
            // A blank is only noted here and written when a later character needs it. Leading
            // blanks find `out` empty and trailing ones are never followed, so " a \t b " becomes
            // "a b".
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) {
            out.push_back(' ');
            pendingBlank = false;
        }
        if (upperCase) cp = upper(cp);
        appendUtf8(out, cp);
    }
    return out;
}

CepForm cepDigits(std::string_view text, std::string& digits)
{
    char found[8];
    std::size_t count = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // A ninth digit is refused before it is stored, as `found` has room for eight.
            if (count == 8) return CepForm::Invalid;
            found[count++] = c;
        } else if (c != '-' && c != '.' && c != ' ' && c != '\t') {
            return CepForm::Invalid;
        }
    }
    if (count == 8) {
        digits.assign(found, 8);
        return CepForm::Digits;
    }
    // "1001-000" has seven digits and becomes "01001000"; six or fewer are not guessed at.
    if (count == 7) {
        digits.assign(1, '0');
        digits.append(found, 7);
        return CepForm::LeadingZeroRestored;
    }
    return CepForm::Invalid;
}

std::string joinComplement(std::string street, std::string_view complement)
{
    std::size_t start = 0;
    while (start < complement.size() && complement[start] == ' ')
        ++start;
    complement.remove_prefix(start);
    if (complement.empty()) return street;
    if (street.empty()) return std::string(complement);
    const char first = complement.front();
    // "RUA X" with "(LADO PAR)" gives "RUA X (LADO PAR)", without a dash.
    street += (first == '-' || first == ',' || first == '(') ? " " : " - ";
    street += complement;
    return street;
}

bool replaceOutsideWindows1252(std::string& utf8)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = begin + utf8.size();
    // Most values have no such character: find the first before making a copy.
    const auto* p = begin;
    while (p < end) {
        const auto* start = p;
        if (!addressdb::hasWindows1252Form(addressdb::nextCodePoint(p, end))) {
            // Steps back to the start of the character just decoded, so that the copy begins with
            // all that precedes it and the second loop meets it again.
            p = start;
            break;
        }
    }
    if (p == end) return false;
    std::string out(utf8.data(), static_cast<std::size_t>(p - begin));
    while (p < end) {
        const auto* start = p;
        if (addressdb::hasWindows1252Form(addressdb::nextCodePoint(p, end)))
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        else
            out += '?';
    }
    // Must wait until the loop is done, since p, start and end point into the old text.
    utf8 = std::move(out);
    return true;
}

} // namespace dbbuild
