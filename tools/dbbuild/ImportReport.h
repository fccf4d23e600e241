#pragma once

#include "dbbuild/AddressRows.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dbbuild {

// What an import took and what it could not take, for the summary at the end: rows taken by
// kind, and every row kept incomplete or skipped by reason, with its count and first places.
class ImportReport {
public:
    void taken(std::string_view kind);
    // A row kept with what could be known (the reason says what is missing).
    void kept(std::string_view reason, const Place& place) { note(reason, place, false); }
    void skipped(std::string_view reason, const Place& place) { note(reason, place, true); }
    // Something about the input as a whole (a file it lacks, files it ignored).
    void notice(std::string text) { m_notices.push_back(std::move(text)); }

    std::size_t takenCount() const;
    std::size_t skippedCount() const;
    // The count for `reason`, kept or skipped; 0 when it never came up.
    std::size_t count(std::string_view reason) const;

    void print(std::ostream& out) const;

    static constexpr std::size_t kPlacesShown = 3;

private:
    struct Reason {
        std::string text;
        bool skipped;
        std::size_t count = 0;
        std::vector<std::string> places;
    };
    struct Kind {
        std::string name;
        std::size_t count = 0;
    };
    void note(std::string_view reason, const Place& place, bool skipped);

    std::vector<Kind> m_kinds;
    std::vector<Reason> m_reasons;
    std::vector<std::string> m_notices;
};

// "FILE:LINE", or "line LINE" for the one file of the input.
std::string placeText(const Place& place);

// 1234567 as "1,234,567".
std::string withThousands(std::size_t n);

} // namespace dbbuild
