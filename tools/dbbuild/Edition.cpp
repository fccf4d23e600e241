/*
 * Reads a month as YYMM out of file names, steps it forward, words an edition for the user and
 * decides whether a monthly update can follow what a database holds. monthIn returns only checked
 * months; the functions after it cut their strings by position without checking, so they need such
 * a value. refusedUpdate ties the rest together: nextMonth gives the one month it accepts, and
 * monthText and editionText fill its messages. Nothing here keeps state between calls.
 */
#include "dbbuild/Edition.h"

#include "dbbuild/SourceFiles.h"
#include "dbbuild/Translated.h"

#include <cctype>

namespace dbbuild {

namespace {

// The length is tested first because the month is read by index, and a name that ends early leaves
// fewer than four characters. Any two digits pass as the year: "2412" is a month, "2400" and
// "2413" are not.
bool isMonth(std::string_view yymm)
{
    if (yymm.size() != 4) return false;
    for (const char c : yymm)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int month = (yymm[2] - '0') * 10 + (yymm[3] - '0');
    return month >= 1 && month <= 12;
}

} // namespace

// Prefix and names are both put in upper case, so the match ignores ASCII case. Names are tried in
// their given order, and the first valid month ends the search.
std::string monthIn(const std::vector<std::string>& names, std::string_view prefix)
{
    const std::string upperPrefix = upperAscii(prefix);
    for (const std::string& name : names) {
        const std::string upper = upperAscii(name);
        // Goes on to later occurrences of the prefix in the same name, since the first may be
        // followed by something that is no month.
        for (std::size_t at = upper.find(upperPrefix); at != std::string::npos;
             at = upper.find(upperPrefix, at + 1)) {
            // The match ends within the name, so substr cannot throw here; near the end it just
            // gives a shorter view, which isMonth refuses.
            const std::string_view month = std::string_view(upper).substr(at + upperPrefix.size(), 4);
            const std::size_t after = at + upperPrefix.size() + 4;
            // A fifth digit means a longer number, not a month: "eDNE_Basico_2411.zip" gives 2411,
            // "eDNE_Basico_241105.zip" gives nothing. isMonth comes first because four characters
            // present guarantee that `after` is not past the end.
            if (isMonth(month) &&
                (after == upper.size() || !std::isdigit(static_cast<unsigned char>(upper[after]))))
                return std::string(month);
        }
    }
    return {};
}

// Needs four digits, as std::stoi throws on text that is no number. The year wraps within two
// digits, so "9912" gives "0001".
std::string nextMonth(const std::string& yymm)
{
    int year = std::stoi(yymm.substr(0, 2)), month = std::stoi(yymm.substr(2, 2)) + 1;
    if (month > 12) {
        month = 1;
        year = (year + 1) % 100;
    }
    // The number loses its leading zeros, so they are put back: "0503" becomes 504, then "0504".
    const std::string text = std::to_string(year * 100 + month);
    return std::string(4 - text.size(), '0') + text;
}

// The century is fixed at 20. An empty string makes substr throw, so editionText tests each month
// for empty before passing it on.
std::string monthText(const std::string& yymm)
{
    return yymm.substr(2, 2) + "/20" + yymm.substr(0, 2);
}

// An unknown full edition is tested first, so a recorded update is not shown without the month it
// was built on. A source that matches no known form, the empty one included, gets the last
// sentence.
std::string editionText(const Edition& edition)
{
    if (edition.source == "directory") {
        if (edition.month.empty())
            return QCoreApplication::translate("ceptarn-mkdb", "the postal directory, edition not known")
                .toStdString();
        if (edition.delta.empty())
            return fill(QCoreApplication::translate("ceptarn-mkdb", "the postal directory, edition %1"),
                        {monthText(edition.month)});
        return fill(QCoreApplication::translate("ceptarn-mkdb",
                                                "the postal directory, edition %1, with the update of %2"),
                    {monthText(edition.month), monthText(edition.delta)});
    }
    if (edition.source == "dump")
        return QCoreApplication::translate("ceptarn-mkdb", "the open CEP dump").toStdString();
    if (edition.source == "demo")
        return QCoreApplication::translate("ceptarn-mkdb", "the demo addresses").toStdString();
    if (edition.source == "tsv")
        return QCoreApplication::translate("ceptarn-mkdb", "a TSV file of addresses").toStdString();
    return QCoreApplication::translate("ceptarn-mkdb", "a source it does not record").toStdString();
}

// The tests run from what is recorded to how the months compare, each relying on those before it:
// months are compared only once the source is the directory and its full edition is known.
std::string refusedUpdate(const Edition& edition, const std::string& delta)
{
    const QString again = QCoreApplication::translate(
        "ceptarn-mkdb", "A monthly update applies only to a database built from the postal directory's full "
                        "edition (eDNE_Basico_YYMM.zip) and the updates after it.");
    // Tested before the comparison with "directory", which an empty source would fail as well, to
    // give the message for a database without a record.
    if (edition.source.empty())
        return fill(QCoreApplication::translate(
                        "ceptarn-mkdb",
                        "The database does not record what it was built from (it was built by "
                        "an earlier ceptarn-mkdb, or by other means). %1 Build it again from "
                        "the full edition, then apply the updates after it."),
                    {again.toStdString()});
    if (edition.source != "directory")
        return fill(QCoreApplication::translate("ceptarn-mkdb", "The database holds %1, not the postal "
                                                                "directory. %2 It was left as it was."),
                    {editionText(edition), again.toStdString()});
    if (edition.month.empty())
        return QCoreApplication::translate(
                   "ceptarn-mkdb",
                   "The database does not record which edition of the postal directory it holds: it was "
                   "built from a folder whose name does not say (eDNE_Basico_YYMM). Build it again from "
                   "the zip as sold, eDNE_Basico_YYMM.zip, then apply the updates after it.")
            .toStdString();
    // The last month whose changes the database holds. With month 2411 and delta 2501 this is
    // 2501, so 2502 is accepted and 2503 is refused, naming 02/2025 as the one to apply first.
    const std::string current = edition.delta.empty() ? edition.month : edition.delta;
    // YYMM compares in order within a century, which holds for the directory's editions.
    if (delta == edition.delta)
        return fill(
            QCoreApplication::translate(
                "ceptarn-mkdb", "The update of %1 was applied to this database already (it holds %2)."),
            {monthText(delta), editionText(edition)});
    // The full edition's own month is refused here too: with month 2411 and no update applied,
    // 2411 equals `current`.
    if (delta <= current)
        return fill(QCoreApplication::translate(
                        "ceptarn-mkdb", "The update of %1 is older than the database, which holds %2: its "
                                        "changes are in it already."),
                    {monthText(delta), editionText(edition)});
    if (delta != nextMonth(current))
        return fill(QCoreApplication::translate(
                        "ceptarn-mkdb",
                        "The database holds %1: the update of %2 comes before this one of %3. "
                        "Apply the updates month by month, or build again from a newer "
                        "full edition."),
                    {editionText(edition), monthText(nextMonth(current)), monthText(delta)});
    return {};
}

} // namespace dbbuild
