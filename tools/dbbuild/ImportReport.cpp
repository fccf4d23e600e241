/*
 * Tallies an import while it runs and prints the summary at the end. Kinds and reasons are listed
 * in the order they first come up, and print keeps that order. Their source texts serve as keys
 * and are translated only when printed, so count must be asked with the untranslated reason.
 * Notices are printed as they were given, inside a translated "note:" line.
 */
#include "dbbuild/ImportReport.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/Translated.h"

#include <algorithm>
#include <iomanip>

namespace dbbuild {

namespace {
// `text` left-aligned in `width` characters (setw counts bytes, which accents would throw off).
std::string padded(const std::string& text, std::size_t width)
{
    // Counts code points, so an accented letter of two UTF-8 bytes fills one place. A longer text
    // is returned whole and pushes its count to the right.
    const std::size_t length = addressdb::codePointCount(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}
} // namespace

void ImportReport::taken(std::string_view kind)
{
    // A handful of kinds, each counted once per row: a short list beats a map.
    for (Kind& k : m_kinds) {
        if (k.name == kind) {
            ++k.count;
            return;
        }
    }
    m_kinds.push_back({std::string(kind), 1});
}

// A reason is identified by its text and by whether the row was skipped, so the same text can have
// one entry as kept and one as skipped.
void ImportReport::note(std::string_view reason, const Place& place, bool skipped)
{
    auto it = std::find_if(m_reasons.begin(), m_reasons.end(),
                           [&](const Reason& r) { return r.text == reason && r.skipped == skipped; });
    if (it == m_reasons.end()) {
        m_reasons.push_back({std::string(reason), skipped, 0, {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = m_reasons.end() - 1;
    }
    ++it->count;
    // Only the first kPlacesShown places are worded and stored; later rows just raise the count,
    // so a reason that hits millions of rows stays small.
    if (it->places.size() < kPlacesShown) it->places.push_back(placeText(place));
}

std::size_t ImportReport::takenCount() const
{
    std::size_t n = 0;
    for (const Kind& k : m_kinds)
        n += k.count;
    return n;
}

// Kept reasons are left out: those rows were not refused, and one row can be noted under several
// of them.
std::size_t ImportReport::skippedCount() const
{
    std::size_t n = 0;
    for (const Reason& r : m_reasons)
        if (r.skipped) n += r.count;
    return n;
}

// Adds up rather than stopping at the first match, since a text may have both a kept and a skipped
// entry.
std::size_t ImportReport::count(std::string_view reason) const
{
    std::size_t n = 0;
    for (const Reason& r : m_reasons)
        if (r.text == reason) n += r.count;
    return n;
}

void ImportReport::print(std::ostream& out) const
{
    for (const Kind& k : m_kinds)
        out << "  " << padded(translated(k.name), 28) << std::setw(11) << withThousands(k.count) << "\n";
    for (const std::string& n : m_notices)
        out << "  " << fill(QCoreApplication::translate("ceptarn-mkdb", "note: %1"), {n}) << "\n";
    // One pass for the kept rows, then one for the skipped. The heading waits for the first reason
    // of its group, so an empty group prints nothing.
    for (const bool skipped : {false, true}) {
        bool heading = false;
        for (const Reason& r : m_reasons) {
            if (r.skipped != skipped) continue;
            if (!heading) {
                out << (skipped
                            ? QCoreApplication::translate("ceptarn-mkdb", "Skipped:")
                            : QCoreApplication::translate("ceptarn-mkdb", "Kept with what could be known:"))
                           .toStdString()
                    << "\n";
                heading = true;
            }
            out << "  " << std::setw(9) << withThousands(r.count) << "  " << translated(r.text) << " (";
            for (std::size_t i = 0; i < r.places.size(); ++i)
                out << (i ? ", " : "") << r.places[i];
            // With 5 rows and 3 stored places the list ends in ", ...".
            if (r.count > r.places.size()) out << ", ...";
            out << ")\n";
        }
    }
}

std::string placeText(const Place& place)
{
    if (place.file.empty())
        return fill(QCoreApplication::translate("ceptarn-mkdb", "line %1"), {std::to_string(place.line)});
    std::string text(place.file);
    if (place.line) text += ":" + std::to_string(place.line);
    return text;
}

std::string withThousands(std::size_t n)
{
    const std::string digits = std::to_string(n);
    const std::string separator =
        QCoreApplication::translate("ceptarn-mkdb", ",", "thousands separator").toStdString();
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: in "1234567" before
        // index 1 (six left) and index 4 (three left). The test on i keeps "123456" from starting
        // with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace dbbuild
