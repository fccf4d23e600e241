#include "addressdb/rows/HouseNumbers.h"

#include "addressdb/rows/StreetWords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace addressdb {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether folded text starts with the word `w` (followed by a blank or its end).
bool startsWithWord(std::string_view folded, std::string_view w)
{
    return folded.substr(0, w.size()) == w && (folded.size() == w.size() || folded[w.size()] == ' ');
}

// Whether the folded text after a " - " starts a stretch or a side, or after a ", " a large
// user's number.
bool startsStretch(std::string_view folded)
{
    return startsWithWord(folded, "ATE") || startsWithWord(folded, "DE") || startsWithWord(folded, "DO") ||
           startsWithWord(folded, "LADO");
}

bool startsNumberAfterComma(std::string_view folded)
{
    return (!folded.empty() && isDigit(folded.front())) || folded.substr(0, 3) == "S/N" ||
           startsWithWord(folded, "NO") || startsWithWord(folded, "N") || startsWithWord(folded, "KM");
}

std::vector<std::string_view> blankSeparated(std::string_view text)
{
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t blank = std::min(text.find(' ', at), text.size());
        if (blank > at) out.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return out;
}

// A number of up to 9 digits; false for anything else.
bool readNumber(std::string_view digits, uint32_t& value)
{
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c); }))
        return false;
    value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<uint32_t>(c - '0');
    return true;
}

// A stretch's boundary: a number, or the odd and the even number of one place ("229/230").
bool readBoundary(std::string_view text, uint32_t& low, uint32_t& high)
{
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        if (!readNumber(text, low)) return false;
        high = low;
        return true;
    }
    uint32_t a = 0, b = 0;
    if (!readNumber(text.substr(0, slash), a) || !readNumber(text.substr(slash + 1), b)) return false;
    low = std::min(a, b);
    high = std::max(a, b);
    return true;
}

// One part of what follows a name, between " - " (a note in brackets after it aside): a stretch,
// a side, or one counted otherwise. False for a part that is none of these.
bool readPart(std::string_view part, HouseNumbers& out)
{
    if (const std::size_t note = part.find(" ("); note != std::string_view::npos) part = part.substr(0, note);
    const std::vector<std::string_view> w = blankSeparated(part);
    if (w.size() == 2 && w[0] == "LADO" && (w[1] == "PAR" || w[1] == "IMPAR")) {
        out.side = w[1] == "PAR" ? HouseNumbers::Side::Even : HouseNumbers::Side::Odd;
        if (out.kind == HouseNumbers::Kind::None) {
            out.kind = HouseNumbers::Kind::Stretch; // the whole of one side
            out.low = 0;
            out.high = HouseNumbers::kToTheEnd;
        }
        return true;
    }
    if (w.size() >= 2 && (w[0] == "ATE" || w[0] == "DE" || w[0] == "DO") &&
        (w[1] == "KM" || w[1] == "QUADRA" || w[1] == "RUA")) {
        out.kind = HouseNumbers::Kind::Elsewhere;
        return true;
    }
    uint32_t low = 0, high = 0, ignored = 0;
    if (w.size() == 2 && w[0] == "ATE" && readBoundary(w[1], ignored, high)) {
        out.kind = HouseNumbers::Kind::Stretch;
        out.low = 0;
        out.high = high;
        return true;
    }
    if (w.size() == 4 && w[0] == "DE" && w[2] == "A" && readBoundary(w[1], low, ignored) &&
        readBoundary(w[3], ignored, high) && low <= high) {
        out.kind = HouseNumbers::Kind::Stretch;
        out.low = low;
        out.high = high;
        return true;
    }
    if (w.size() == 4 && w[0] == "DE" && w[2] == "AO" && w[3] == "FIM" && readBoundary(w[1], low, ignored)) {
        out.kind = HouseNumbers::Kind::Stretch;
        out.low = low;
        out.high = HouseNumbers::kToTheEnd;
        return true;
    }
    return false;
}

} // namespace

std::size_t nameEnd(std::string_view street)
{
    // What follows a separator, folded: a few letters tell (ATÉ, Nº).
    const auto after = [&](std::size_t at) { return foldForSearch(street.substr(at, 8)); };
    for (std::size_t at = 1; at + 2 < street.size(); ++at) {
        if (street[at - 1] == ' ' && street[at] == '-' && street[at + 1] == ' ' &&
            startsStretch(after(at + 2)))
            return at - 1;
        if (street[at - 1] == ',' && street[at] == ' ' && startsNumberAfterComma(after(at + 1)))
            return at - 1;
    }
    return street.size();
}

HouseNumbers houseNumbersOf(std::string_view street)
{
    HouseNumbers out;
    const std::size_t end = nameEnd(street);
    if (end == street.size()) return out;
    const std::string rest = foldForSearch(street.substr(end));
    if (rest.front() == ',') {
        // A large user's number: ", 1578", ", Nº 31", then perhaps its name in brackets.
        std::vector<std::string_view> w = blankSeparated(std::string_view(rest).substr(1));
        if (!w.empty() && (w[0] == "NO" || w[0] == "N")) w.erase(w.begin());
        std::size_t digits = 0;
        while (!w.empty() && digits < w[0].size() && isDigit(w[0][digits]))
            ++digits;
        uint32_t number = 0;
        if (!w.empty() && digits > 0 && digits <= 6 && readNumber(w[0].substr(0, digits), number)) {
            out.kind = HouseNumbers::Kind::Building;
            out.low = out.high = number;
        } else {
            out.kind = HouseNumbers::Kind::Elsewhere; // S/N, KM
        }
        return out;
    }
    // " - " parts: a stretch and its side, in either order.
    std::string_view parts = std::string_view(rest).substr(3);
    while (true) {
        const std::size_t next = parts.find(" - ");
        if (!readPart(parts.substr(0, next), out)) return HouseNumbers();
        if (next == std::string_view::npos) break;
        parts.remove_prefix(next + 3);
    }
    return out;
}

uint32_t typedHouseNumber(std::string_view word)
{
    while (word.size() > 1 && word.front() == '0')
        word.remove_prefix(1);
    uint32_t value = 0;
    if (word.size() > 6 || !readNumber(word, value)) return 0;
    return value;
}

} // namespace addressdb
