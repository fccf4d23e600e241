// A manual check of the forgiving search on the real data, not a test: for each line of a texts
// file ("UF|typed|intended street|its city", the street as named, its stretch aside; no city: any;
// "*": any street of the city; or "UF|typed|CEP" for an address's own CEP, 12345-678), the rows
// passing and the first row of the intended street or the row of that CEP (1-based; "-": absent),
// with the exact search and with the forgiving one, as a Markdown table. CEPTARN_BENCH_DB is the
// database.
//
//   CEPTARN_BENCH_DB=/path/CEPTARN.FDB build/bin/forgiving_table bench/forgiving_texts.txt
//
// With --forms instead of texts: every form of what follows a street's name in the 27 UFs (its
// numbers as N, with leading zeros as 0N, a note in brackets as (...)), how many rows have it and
// how the search's index reads it; and the buildings told by their name and number.

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/HouseNumbers.h"
#include "addressdb/rows/StreetIndex.h"
#include "addressdb/rows/StreetWords.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// One line of a texts file, split at its bars. Fields the line does not reach stay empty, and
// firstRow relies on that: an empty city accepts any town.
struct Line {
    std::string uf, typed, street, city;
};

// The name alone: what follows " - " or ", " is a stretch, a side or a number.
std::string nameOf(std::string folded)
{
    // The second cut works on what the first left, so the name ends at whichever separator comes
    // earlier: "rua a, 10 - fundos" becomes "rua a, 10" and then "rua a".
    for (const char* cut : {" - ", ", "})
        if (const auto at = folded.find(cut); at != std::string::npos) folded.resize(at);
    return folded;
}

// The CEP's digits when the intended address is given as its CEP; empty otherwise.
std::string cepOf(const Line& line)
{
    std::string digits;
    // Hyphens are passed over and any other non-digit ends the attempt, so "01310-100" gives
    // "01310100" while a street's name or "*" gives an empty string.
    for (const char c : line.street)
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-')
            return {};
    return digits.size() == 8 ? digits : std::string();
}

// Walks the rows that pass the filter in their shown order; storeRow turns a position among them
// into a row of the store. The result is text because "-" has to stand beside the numbers.
std::string firstRow(const addressdb::FilteredRows& rows, const Line& line)
{
    const addressdb::RowStore& store = rows.store();
    const int street = store.columnIndex("LOGRADOURO"), city = store.columnIndex("CIDADE");
    if (const std::string cep = cepOf(line); !cep.empty()) {
        const int column = store.columnIndex("CEP");
        // The comparison is with the eight bare digits from cepOf, so the hyphen in a texts file
        // makes no difference.
        for (int i = 0; i < rows.recordCount(); ++i)
            if (store.text(rows.storeRow(i), column) == cep) return std::to_string(i + 1);
        return "-";
    }
    // Only the row's street goes through nameOf below, not the wanted one. The texts file must
    // therefore give the bare name: an intended street with " - " or ", " in it would match no
    // row.
    const std::string wanted = addressdb::foldForSearch(line.street),
                      town = addressdb::foldForSearch(line.city);
    for (int i = 0; i < rows.recordCount(); ++i) {
        const int r = rows.storeRow(i);
        // A row without a street is passed over even for "*", which otherwise accepts every street
        // and leaves the choice to the city.
        if (store.isNull(r, street) ||
            (line.street != "*" && nameOf(addressdb::foldForSearch(store.text(r, street))) != wanted))
            continue;
        if (!town.empty() && (store.isNull(r, city) || addressdb::foldForSearch(store.text(r, city)) != town))
            continue;
        return std::to_string(i + 1);
    }
    return "-";
}

// What follows a name, its numbers and notes as N, 0N and (...).
std::string formOf(std::string_view rest)
{
    const std::string folded = addressdb::foldForSearch(rest);
    std::string out;
    for (std::size_t i = 0; i < folded.size();) {
        if (folded[i] == '(') {
            out += "(...)";
            // The depth makes nested brackets one note: "(a (b) c)" comes out as a single "(...)".
            // A bracket that is not closed takes the rest of the text with it. The increment
            // before the break steps past the closing bracket, as the break skips the loop's own.
            for (int depth = 0; i < folded.size(); ++i) {
                depth += folded[i] == '(' ? 1 : folded[i] == ')' ? -1 : 0;
                if (depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (folded[i] >= '0' && folded[i] <= '9') {
            // A zero counts as leading only when another digit follows: "0" and "250" give "N",
            // "007" gives "0N". The loop after it consumes the whole run, so a number's length
            // does not split a form in two.
            out += folded[i] == '0' && i + 1 < folded.size() && folded[i + 1] >= '0' && folded[i + 1] <= '9'
                       ? "0N"
                       : "N";
            while (i < folded.size() && folded[i] >= '0' && folded[i] <= '9')
                ++i;
        } else {
            out += folded[i++];
        }
    }
    return out;
}

std::string readingOf(const addressdb::HouseNumbers& n)
{
    using K = addressdb::HouseNumbers::Kind;
    using S = addressdb::HouseNumbers::Side;
    // There is no default case, so a compiler that checks switches over enums can point out a Kind
    // added later; the empty string at the end is for a value outside the cases.
    switch (n.kind) {
    case K::None:
        return "not read";
    case K::Building:
        return "a building's number";
    case K::Elsewhere:
        return "no house number";
    case K::Stretch:
        return n.side == S::Both  ? "a stretch, both sides"
               : n.side == S::Odd ? "a stretch, odd side"
                                  : "a stretch, even side";
    }
    return {};
}

// Takes one UF at a time: the store and its index live for one turn of the loop, so the rows of
// two UFs are not held together.
int forms(addressdb::Connection& connection, addressdb::Transaction& transaction)
{
    static const char* const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                       "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                       "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    // Keyed by the form and its reading together, so a form that the index reads in two ways gets
    // two lines in the table.
    std::map<std::pair<std::string, std::string>, int> counts; // (form, reading)
    int buildings = 0, rows = 0;
    for (const char* uf : kUfs) {
        const QByteArray sql =
            QStringLiteral("select * from CEPTARN \n WHERE (UF = '%1')").arg(QLatin1String(uf)).toUtf8();
        const addressdb::RowStore store = addressdb::fetchRows(connection, transaction, sql, {});
        const int street = store.columnIndex("LOGRADOURO");
        const addressdb::StreetIndex index(addressdb::StreetIndex::addressColumnsOf(store, street));
        for (int r = 0; r < store.rowCount(); ++r) {
            ++rows;
            // Such a row is already in the total but enters neither the forms nor the buildings.
            if (store.isNull(r, street)) continue;
            const std::string_view text = store.text(r, street);
            const std::size_t end = addressdb::nameEnd(text);
            const addressdb::HouseNumbers n = index.numbersOf(static_cast<uint32_t>(r));
            // Nothing follows the name here, so there is no form to count; the row matters only if
            // the index took a number at the end of the name for a building's.
            if (end == text.size()) {
                if (n.kind == addressdb::HouseNumbers::Kind::Building) ++buildings;
                continue;
            }
            ++counts[{formOf(text.substr(end)), readingOf(n)}];
        }
    }
    std::vector<std::pair<int, std::pair<std::string, std::string>>> sorted;
    for (const auto& [form, count] : counts)
        sorted.push_back({count, form});
    // Most frequent first; forms with equal counts come in no guaranteed order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("| after the name | rows | read as |\n|---|---|---|\n");
    for (const auto& [count, form] : sorted)
        std::printf("| `%s` | %d | %s |\n", form.first.c_str(), count, form.second.c_str());
    std::printf("\n%d rows; %d buildings written as the street's name and number\n", rows, buildings);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Needed for the processEvents calls further down, which deliver events while the forgiving
    // search gets ready.
    QCoreApplication app(argc, argv);
    const char* db = std::getenv("CEPTARN_BENCH_DB");
    if (argc < 2 || !db) {
        std::fprintf(stderr, "usage: CEPTARN_BENCH_DB=database forgiving_table texts...\n");
        return 2;
    }
    std::map<std::string, std::vector<Line>> byUf;
    std::vector<std::string> ufs;
    // With --forms the loop starts at argc, so no argument is opened as a texts file.
    for (int a = std::string_view(argv[1]) == "--forms" ? argc : 1; a < argc; ++a) {
        std::ifstream in(argv[a]);
        for (std::string text; std::getline(in, text);) {
            if (text.empty() || text[0] == '#') continue;
            Line line;
            std::vector<std::string*> parts = {&line.uf, &line.typed, &line.street, &line.city};
            std::size_t from = 0;
            // "SP|AV PAU|01310-100" fills three fields and stops at the missing bar, leaving the
            // city empty. Anything after a fourth bar is dropped.
            for (std::string* part : parts) {
                const std::size_t bar = text.find('|', from);
                *part = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
            // Keeps the UFs in the order they first appear, which the map would sort. The check
            // must come before the next line, whose operator[] creates the key.
            if (!byUf.count(line.uf)) ufs.push_back(line.uf);
            byUf[line.uf].push_back(line);
        }
    }
    addressdb::ConnectionParams params;
    params.database = QString::fromUtf8(db);
    params.userName = QStringLiteral("SYSDBA");
    params.vendorLib = QStringLiteral("libfbclient.so.2");
    addressdb::Connection connection(params);
    connection.open();
    // Declared after the connection, so it is destroyed before it.
    addressdb::Transaction transaction(connection);
    if (std::string_view(argv[1]) == "--forms") return forms(connection, transaction);
    std::printf("| UF | typed | intended | exact rows | exact row | forgiving rows | forgiving row |\n"
                "|---|---|---|---|---|---|---|\n");
    int first = 0, topFive = 0, all = 0;
    for (const std::string& uf : ufs) {
        const QByteArray sql = QStringLiteral("select * from CEPTARN \n WHERE (UF = '%1')")
                                   .arg(QString::fromStdString(uf))
                                   .toUtf8();
        addressdb::FilteredRows exact, forgiving;
        forgiving.setForgiving(true);
        // The same query is fetched once for each search, so that both are asked about the same UF
        // with rows of their own.
        exact.setRows(addressdb::fetchRows(connection, transaction, sql, {}));
        forgiving.setRows(addressdb::fetchRows(connection, transaction, sql, {}));
        // No event loop runs in this program, so this one turns it by hand until the search
        // reports ready; there is no time limit.
        while (!forgiving.isSearchReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (addressdb::FilteredRows* q : {&exact, &forgiving})
            q->setFiltered(true);
        for (const Line& line : byUf[uf]) {
            // The typed text may stand anywhere in the street: "AV PAU" is sent as "%AV PAU%".
            const QString pattern =
                QStringLiteral("%") + QString::fromStdString(line.typed) + QStringLiteral("%");
            exact.setFilter(QStringLiteral("LOGRADOURO"), pattern);
            forgiving.setFilter(QStringLiteral("LOGRADOURO"), pattern);
            const std::string row = firstRow(forgiving, line);
            ++all;
            if (row == "1") ++first;
            // The test for "-" must come first, since std::stoi throws on it. Row "1" counts in
            // both tallies, row "4" only in this one.
            if (row != "-" && std::stoi(row) <= 5) ++topFive;
            std::printf("| %s | `%s` | %s%s%s | %d | %s | %d | %s |\n", uf.c_str(), line.typed.c_str(),
                        line.street.c_str(), line.city.empty() ? "" : ", ", line.city.c_str(),
                        exact.recordCount(), firstRow(exact, line).c_str(), forgiving.recordCount(),
                        row.c_str());
            // With the variable set to any value, up to three leading forgiving rows are printed
            // under a text whose intended row is absent or not first. The std::string copies give
            // printf the terminated text it needs.
            if (std::getenv("CEPTARN_TABLE_TOP") && row != "1")
                for (int i = 0; i < std::min(3, forgiving.recordCount()); ++i) {
                    const addressdb::RowStore& store = forgiving.store();
                    const int r = forgiving.storeRow(i);
                    std::printf("    %s / %s\n",
                                std::string(store.text(r, store.columnIndex("LOGRADOURO"))).c_str(),
                                std::string(store.text(r, store.columnIndex("CIDADE"))).c_str());
                }
        }
    }
    // Both tallies are of the forgiving search, over the lines of all the texts files together;
    // the exact search appears only in the table.
    std::printf("\nrow 1: %d of %d; rows 1-5: %d of %d\n", first, all, topFive, all);
    return 0;
}
