#include "addressdb/rows/HouseNumbers.h"

#include "addressdb/rows/StreetWords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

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

// Up to kMost words of `text` (the rest, if any, left out): how many there are.
constexpr std::size_t kMost = 6;
std::size_t blankSeparated(std::string_view text, std::array<std::string_view, kMost + 1>& out)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size() && count <= kMost;) {
        const std::size_t blank = std::min(text.find(' ', at), text.size());
        if (blank > at) out[count++] = text.substr(at, blank - at);
        at = blank + 1;
    }
    return count;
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
    std::array<std::string_view, kMost + 1> w;
    const std::size_t words = blankSeparated(part, w);
    if (words == 2 && w[0] == "LADO" && (w[1] == "PAR" || w[1] == "IMPAR")) {
        out.side = w[1] == "PAR" ? HouseNumbers::Side::Even : HouseNumbers::Side::Odd;
        if (out.kind == HouseNumbers::Kind::None) {
            out.kind = HouseNumbers::Kind::Stretch; // the whole of one side
            out.low = 0;
            out.high = HouseNumbers::kToTheEnd;
        }
        return true;
    }
    if (words >= 2 && (w[0] == "ATE" || w[0] == "DE" || w[0] == "DO") &&
        (w[1] == "KM" || w[1] == "QUADRA" || w[1] == "RUA")) {
        out.kind = HouseNumbers::Kind::Elsewhere;
        return true;
    }
    uint32_t low = 0, high = 0, ignored = 0;
    if (words == 2 && w[0] == "ATE" && readBoundary(w[1], ignored, high)) {
        out.kind = HouseNumbers::Kind::Stretch;
        out.low = 0;
        out.high = high;
        return true;
    }
    if (words == 4 && w[0] == "DE" && w[2] == "A" && readBoundary(w[1], low, ignored) &&
        readBoundary(w[3], ignored, high) && low <= high) {
        out.kind = HouseNumbers::Kind::Stretch;
        out.low = low;
        out.high = high;
        return true;
    }
    if (words == 4 && w[0] == "DE" && w[2] == "AO" && w[3] == "FIM" && readBoundary(w[1], low, ignored)) {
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
    // Each " - " and ", " with something after it, in the order they come.
    const char* const begin = street.data();
    const char* const end = begin + street.size();
    const auto next = [&](const char* from, char c) {
        const void* hit = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };
    for (const char *dash = next(begin + 1, '-'), *comma = next(begin + 1, ',');
         dash != end || comma != end;) {
        if (dash < comma) {
            const auto at = static_cast<std::size_t>(dash - begin);
            if (dash[-1] == ' ' && at + 2 < street.size() && dash[1] == ' ' && startsStretch(after(at + 2)))
                return at - 1;
            dash = next(dash + 1, '-');
        } else {
            const auto at = static_cast<std::size_t>(comma - begin);
            if (at + 3 < street.size() && comma[1] == ' ' && startsNumberAfterComma(after(at + 2))) return at;
            comma = next(comma + 1, ',');
        }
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
        // Inside a note in brackets: a list of blocks ("(QUADRAS 34 A 39, 45 A 50)"), no number.
        const std::string_view name = street.substr(0, end);
        if (std::count(name.begin(), name.end(), '(') > std::count(name.begin(), name.end(), ')')) return out;
        // A large user's number: ", 1578", ", Nº 31", then perhaps its name in brackets.
        std::array<std::string_view, kMost + 1> w;
        const std::size_t words = blankSeparated(std::string_view(rest).substr(1), w);
        std::size_t first = 0;
        if (words > 0 && (w[0] == "NO" || w[0] == "N")) first = 1;
        std::size_t digits = 0;
        while (first < words && digits < w[first].size() && isDigit(w[first][digits]))
            ++digits;
        uint32_t number = 0;
        if (first < words && digits > 0 && digits <= 6 && readNumber(w[first].substr(0, digits), number)) {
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
