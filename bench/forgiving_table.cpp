// A manual check of the forgiving search on the real data, not a test: for each line of a texts
// file ("UF|typed|intended street|its city", the street as named, its stretch aside; no city: any;
// or "UF|typed|CEP" for an address's own CEP, 12345-678), the rows passing and the first row of the
// intended street or the row of that CEP (1-based; "-": absent), with the exact search and with the
// forgiving one, as a Markdown table. CEPTARN_BENCH_DB is the database.
//
//   CEPTARN_BENCH_DB=/path/CEPTARN.FDB build/bin/forgiving_table bench/forgiving_texts.txt

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/StreetWords.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string uf, typed, street, city;
};

// The name alone: what follows " - " or ", " is a stretch, a side or a number.
std::string nameOf(std::string folded)
{
    for (const char* cut : {" - ", ", "})
        if (const auto at = folded.find(cut); at != std::string::npos) folded.resize(at);
    return folded;
}

// The CEP's digits when the intended address is given as its CEP; empty otherwise.
std::string cepOf(const Line& line)
{
    std::string digits;
    for (const char c : line.street)
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-')
            return {};
    return digits.size() == 8 ? digits : std::string();
}

std::string firstRow(const addressdb::FilteredRows& rows, const Line& line)
{
    const addressdb::RowStore& store = rows.store();
    const int street = store.columnIndex("LOGRADOURO"), city = store.columnIndex("CIDADE");
    if (const std::string cep = cepOf(line); !cep.empty()) {
        const int column = store.columnIndex("CEP");
        for (int i = 0; i < rows.recordCount(); ++i)
            if (store.text(rows.storeRow(i), column) == cep) return std::to_string(i + 1);
        return "-";
    }
    const std::string wanted = addressdb::foldForSearch(line.street),
                      town = addressdb::foldForSearch(line.city);
    for (int i = 0; i < rows.recordCount(); ++i) {
        const int r = rows.storeRow(i);
        if (store.isNull(r, street) || nameOf(addressdb::foldForSearch(store.text(r, street))) != wanted)
            continue;
        if (!town.empty() && (store.isNull(r, city) || addressdb::foldForSearch(store.text(r, city)) != town))
            continue;
        return std::to_string(i + 1);
    }
    return "-";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* db = std::getenv("CEPTARN_BENCH_DB");
    if (argc < 2 || !db) {
        std::fprintf(stderr, "usage: CEPTARN_BENCH_DB=database forgiving_table texts...\n");
        return 2;
    }
    std::map<std::string, std::vector<Line>> byUf;
    std::vector<std::string> ufs;
    for (int a = 1; a < argc; ++a) {
        std::ifstream in(argv[a]);
        for (std::string text; std::getline(in, text);) {
            if (text.empty() || text[0] == '#') continue;
            Line line;
            std::vector<std::string*> parts = {&line.uf, &line.typed, &line.street, &line.city};
            std::size_t from = 0;
            for (std::string* part : parts) {
                const std::size_t bar = text.find('|', from);
                *part = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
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
    addressdb::Transaction transaction(connection);
    std::printf("| UF | typed | intended | exact rows | exact row | forgiving rows | forgiving row |\n"
                "|---|---|---|---|---|---|---|\n");
    int first = 0, topFive = 0, all = 0;
    for (const std::string& uf : ufs) {
        const QByteArray sql = QStringLiteral("select * from CEPTARN \n WHERE (UF = '%1')")
                                   .arg(QString::fromStdString(uf))
                                   .toUtf8();
        addressdb::FilteredRows exact, forgiving;
        forgiving.setForgiving(true);
        exact.setRows(addressdb::fetchRows(connection, transaction, sql, {}));
        forgiving.setRows(addressdb::fetchRows(connection, transaction, sql, {}));
        while (!forgiving.isSearchReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (addressdb::FilteredRows* q : {&exact, &forgiving})
            q->setFiltered(true);
        for (const Line& line : byUf[uf]) {
            const QString pattern =
                QStringLiteral("%") + QString::fromStdString(line.typed) + QStringLiteral("%");
            exact.setFilter(QStringLiteral("LOGRADOURO"), pattern);
            forgiving.setFilter(QStringLiteral("LOGRADOURO"), pattern);
            const std::string row = firstRow(forgiving, line);
            ++all;
            if (row == "1") ++first;
            if (row != "-" && std::stoi(row) <= 5) ++topFive;
            std::printf("| %s | `%s` | %s%s%s | %d | %s | %d | %s |\n", uf.c_str(), line.typed.c_str(),
                        line.street.c_str(), line.city.empty() ? "" : ", ", line.city.c_str(),
                        exact.recordCount(), firstRow(exact, line).c_str(), forgiving.recordCount(),
                        row.c_str());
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
    std::printf("\nrow 1: %d of %d; rows 1-5: %d of %d\n", first, all, topFive, all);
    return 0;
}
