// The rows of a UF narrowed in memory: the LIKE rules, narrowing while typing, the current row and
// NULLs. No database: the rows are made here as a fetch would store them.

#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/ParallelScan.h"
#include "dbbuild/DemoData.h"
#include "support/LikeOracle.h"
#include "support/MemoryRows.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using addressdb::DatabaseError;
using addressdb::FilteredRows;
using testsupport::OpenQuery;

namespace {

// Fills the caller's object with the eleven sample rows and hands the same object back, so a test
// can go straight on with setFilter, setCurrentRow or another setRows. The rows that setRows
// returns, those held before, are dropped here.
FilteredRows& showSample(FilteredRows& rows)
{
    rows.setRows(testsupport::storeOf(testsupport::sampleRows()));
    return rows;
}

} // namespace

class TestFilteredRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void likeRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("ceps");
        const QString nul = QStringLiteral("NULL");
        QTest::newRow("substring of CEP") << "CEP"
                                          << "%0131%" << QStringList{"01310100", "01310200", "01311000"};
        QTest::newRow("NULL never passes, not even %%")
            << "CEP"
            << "%%" << QStringList{"01001000", "01310100", "01310200", "01311000", "02010000",
                                   "13010000", "13010100", "13010200", "20040020", "22070011"};
        QTest::newRow("NULL street never passes %%")
            << "LOGRADOURO"
            << "%%" << QStringList{"01001000", "01310100", "01310200", "01311000", nul,
                                   "02010000", "13010100", "13010200", "20040020", "22070011"};
        QTest::newRow("empty pattern matches only empty text") << "LOGRADOURO"
                                                               << "" << QStringList{"13010100"};
        QTest::newRow("underscore is one accented character") << "LOGRADOURO"
                                                              << "RUA S_O JO_O" << QStringList{nul};
        QTest::newRow("underscore is not two characters") << "LOGRADOURO"
                                                          << "RUA S__O JO_O" << QStringList{};
        QTest::newRow("case-sensitive upper") << "LOGRADOURO"
                                              << "%RUA%" << QStringList{"01311000", nul, "20040020"};
        QTest::newRow("case-sensitive lower") << "LOGRADOURO"
                                              << "%rua%" << QStringList{"02010000"};
        // The general matcher (any wildcard but the outer "%") keeps case too, not only the
        // plain substring search.
        QTest::newRow("case-sensitive through a wildcard") << "LOGRADOURO"
                                                           << "%r_a%" << QStringList{"02010000"};
        QTest::newRow("a quote is a quote") << "LOGRADOURO"
                                            << "%D'AVILA%" << QStringList{"01311000"};
        QTest::newRow("whole value must match") << "LOGRADOURO"
                                                << "AVENIDA" << QStringList{};
        QTest::newRow("leading text then any run") << "LOGRADOURO"
                                                   << "AVENIDA P%" << QStringList{"01310100", "01310200"};
        QTest::newRow("percent between texts") << "LOGRADOURO"
                                               << "PRA%SÉ%ÍMPAR" << QStringList{"01001000"};
        // Typed "ÍMPAR%": the window's pattern ends in two "%", which match what one does.
        QTest::newRow("a run of percent after the text")
            << "LOGRADOURO"
            << "%ÍMPAR%%" << QStringList{"01001000", "01310100", "01310200"};
        QTest::newRow("runs of percent before and between")
            << "LOGRADOURO"
            << "%%%PAULISTA%%%ÍMPAR" << QStringList{"01310100", "01310200"};
        QTest::newRow("many parts, the last held to the end")
            << "LOGRADOURO"
            << "%A%V%E%N%I%D%A%ÍMPAR" << QStringList{"01310100", "01310200"};
        // PRAÇA DA SÉ - LADO ÍMPAR: 24 characters in 27 bytes.
        QTest::newRow("underscores only: at least so many characters")
            << "LOGRADOURO" << "%" + QString(25, QLatin1Char('_')) + "%" << QStringList{"01310100", "01310200"};
        QTest::newRow("underscores only: exactly so many characters")
            << "LOGRADOURO" << QString(24, QLatin1Char('_')) << QStringList{"01001000"};
        QTest::newRow("backslash is no escape character") << "LOGRADOURO"
                                                          << "%100\\%%" << QStringList{};
        QTest::newRow("wildcards against a percent in the data")
            << "LOGRADOURO"
            << "%100%SANT'ANA" << QStringList{"13010200"};
        QTest::newRow("no match across neighbouring cells") << "BAIRRO"
                                                            << "%ÉBELA%" << QStringList{};
        QTest::newRow("column name in any case") << "cep"
                                                 << "2%" << QStringList{"20040020", "22070011"};
    }

    void likeRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, pattern);
        QFETCH(QStringList, ceps);
        FilteredRows rows;
        showSample(rows).setFilter(column, pattern);
        rows.setFiltered(true);
        QCOMPARE(OpenQuery::columnOf(rows, QStringLiteral("CEP")), ceps);
    }

    // One FilteredRows lives through all the steps, so whatever it keeps from the last step is put
    // to the test, while the expected rows are worked out anew each time with plainLike.
    void typingGivesWhatThePlainRulesGive()
    {
        // Filters applied one after another, as typing and deleting apply them (narrowing from the
        // last result, dense and sparse, then widening again), must each pass exactly the rows the
        // LIKE rules pass when written out plainly over every row.
        dbbuild::DemoData demo(0.05);
        std::vector<testsupport::Row> sp;
        for (dbbuild::AddressRow row; demo.next(row);)
            if (row.fields[dbbuild::kUf] == "SP") sp.push_back(row.fields);
        // Some steps look like narrowing and are not. "%01%" on CEP is followed by "%013%" on
        // LOGRADOURO: the text grew but the column changed, so the CEP result must not be
        // narrowed. "%AJ%" to "%OJ%" swaps a letter, and going from "%RUA DA S%" back to "%RUA
        // DA%" must bring dropped rows back.
        const std::vector<std::pair<QString, QString>> steps = {{"LOGRADOURO", "%R%"},
                                                                {"LOGRADOURO", "%RU%"},
                                                                {"LOGRADOURO", "%RUA%"},
                                                                {"LOGRADOURO", "%RUA %"},
                                                                {"LOGRADOURO", "%RUA D%"},
                                                                {"LOGRADOURO", "%RUA DA%"},
                                                                {"LOGRADOURO", "%RUA DA S%"},
                                                                {"LOGRADOURO", "%RUA DA%"},
                                                                {"LOGRADOURO", "%RU%"},
                                                                {"LOGRADOURO", "%%"},
                                                                {"LOGRADOURO", "%Ã%"},
                                                                {"LOGRADOURO", "%SÃO%"},
                                                                {"LOGRADOURO", "%S_O%"},
                                                                {"LOGRADOURO", "%SÃO J%"},
                                                                {"LOGRADOURO", "%D'AVILA%"},
                                                                {"LOGRADOURO", "AVENIDA%PAULISTA%"},
                                                                {"LOGRADOURO", "%A%E%I%"},
                                                                {"LOGRADOURO", ""},
                                                                {"BAIRRO", "%A%"},
                                                                {"BAIRRO", "%AJ%"},
                                                                {"BAIRRO", "%OJ%"},
                                                                {"CIDADE", "%OS%"},
                                                                {"CEP", "%0%"},
                                                                {"CEP", "%01%"},
                                                                {"CEP", "%013%"},
                                                                {"CEP", "%0131%"},
                                                                {"CEP", "%01%"},
                                                                {"LOGRADOURO", "%013%"},
                                                                {"CEP", "%0%1%"},
                                                                {"CEP", "_1%"},
                                                                {"CEP", ""}};
        FilteredRows typed;
        typed.setRows(testsupport::storeOf(sp));
        typed.setFiltered(true);
        const addressdb::RowStore& store = typed.store();
        // With too few rows the steps could agree on next to nothing, so the test first insists on
        // a store of some size.
        QVERIFY(store.rowCount() > 1000);
        for (const auto& [columnName, pattern] : steps) {
            typed.setFilter(columnName, pattern);
            const int column = store.columnIndex(columnName.toStdString());
            const std::string utf8Pattern = pattern.toStdString();
            std::vector<int> expected;
            // Walks the whole store, so the expected row numbers ascend. NULL is asked first,
            // since a NULL cell must fail even the empty pattern, whatever text() gives for it.
            for (int row = 0; row < store.rowCount(); ++row)
                if (!store.isNull(row, column) &&
                    testsupport::plainLike(store.text(row, column), utf8Pattern))
                    expected.push_back(row);
            std::vector<int> passed;
            for (int i = 0; i < typed.recordCount(); ++i)
                passed.push_back(typed.storeRow(i));
            QVERIFY2(passed == expected, qPrintable(QStringLiteral("%1: %2 rows, expected %3")
                                                        .arg(typed.filter())
                                                        .arg(passed.size())
                                                        .arg(expected.size())));
        }
    }

    // A pass over the whole column cut into ranges, each on a thread of its own, finds the rows
    // one pass finds, in the same order, however it is cut: a match at a range's first or last
    // row, ranges of one row, more ranges than rows.
    void aScanInPartsFindsWhatOneScanFinds_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("dense substring") << "LOGRADOURO"
                                         << "%RUA%";
        QTest::newRow("one letter") << "LOGRADOURO"
                                    << "%A%";
        QTest::newRow("sparse substring") << "LOGRADOURO"
                                          << "%SÃO J%";
        QTest::newRow("general matcher") << "LOGRADOURO"
                                         << "%A%E%I%";
        QTest::newRow("no match") << "BAIRRO"
                                  << "%QQQ%";
        QTest::newRow("CEP digits") << "CEP"
                                    << "%01%";
    }
    void aScanInPartsFindsWhatOneScanFinds()
    {
        QFETCH(QString, column);
        QFETCH(QString, pattern);
        const addressdb::LikePattern like(pattern.toStdString());
        dbbuild::DemoData demo(0.02);
        std::vector<testsupport::Row> rows;
        for (dbbuild::AddressRow row; demo.next(row);)
            rows.push_back(row.fields);
        const std::vector<std::vector<testsupport::Row>> stores = {testsupport::sampleRows(), rows};
        for (const auto& storeRows : stores) {
            const addressdb::RowStore store = testsupport::storeOf(storeRows);
            const int c = store.columnIndex(column.toStdString());
            std::vector<uint32_t> plain;
            for (int row = 0; row < store.rowCount(); ++row)
                if (!store.isNull(row, c) && testsupport::plainLike(store.text(row, c), like.pattern()))
                    plain.push_back(static_cast<uint32_t>(row));
            // On the sample, down to ranges of one row and more ranges than rows.
            const std::vector<int> counts = store.rowCount() < 100 ? std::vector<int>{1, 2, 3, 10, 11, 40}
                                                                   : std::vector<int>{1, 2, 3, 4, 0};
            // On the eleven sample rows, 11 threads can have one row each and 40 must leave some
            // with none. Each count, 0 included, has to give the same list in the same order.
            for (int threads : counts) {
                std::vector<uint32_t> found = {7, 7, 7}; // emptied first
                addressdb::matchingRows(store, c, like, nullptr, found, threads);
                QVERIFY2(found == plain, qPrintable(QStringLiteral("%1 rows on %2 threads: %3, expected %4")
                                                        .arg(store.rowCount())
                                                        .arg(threads)
                                                        .arg(found.size())
                                                        .arg(plain.size())));
            }
        }
    }

    // A range's scan that fails fails the whole scan, once every range has ended, with no rows.
    void aFailingRangeFailsTheScan()
    {
        // Thirty rows in three parts begin at 0, 10 and 20, so 0 and 2 make the first and the last
        // range throw. If no range began there, nothing would be thrown and the test would fail.
        for (int failing : {0, 2}) {
            // Filled beforehand, so the check after the call shows that old contents go too, not
            // just the rows of the ranges that succeeded.
            std::vector<uint32_t> out = {1, 2};
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     addressdb::scanInParts(
                                         30, 3,
                                         [failing](int first, int end, std::vector<uint32_t>& rows) {
                                             // Thrown inside a range's own work. An exception that
                                             // leaves a std::thread's function ends the program,
                                             // so it has to be caught there and thrown again to
                                             // the caller, still as a std::runtime_error.
                                             if (first == failing * 10) throw std::runtime_error("no memory");
                                             for (int row = first; row < end; ++row)
                                                 rows.push_back(static_cast<uint32_t>(row));
                                         },
                                         out));
            QVERIFY(out.empty());
        }
    }

    // Work done meanwhile runs once, on the calling thread, beside the ranges (which give the same
    // list); when it fails, the scan fails once every range has ended.
    void workDoneMeanwhileRunsOnceBesideTheScan()
    {
        const auto scan = [](int first, int end, std::vector<uint32_t>& rows) {
            for (int row = first; row < end; ++row)
                if (row % 3 == 0) rows.push_back(static_cast<uint32_t>(row));
        };
        std::vector<uint32_t> expected;
        scan(0, 1000, expected);
        for (int threads : {1, 2, 3, 4, 9}) {
            std::vector<uint32_t> out = {5};
            int ran = 0;
            const std::thread::id caller = std::this_thread::get_id();
            addressdb::scanInParts(1000, threads, scan, out, [&] {
                ++ran;
                QCOMPARE(std::this_thread::get_id(), caller);
            });
            QCOMPARE(ran, 1);
            QCOMPARE(out, expected);
            std::atomic<int> ranges = 0;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     addressdb::scanInParts(
                                         1000, threads,
                                         [&](int first, int end, std::vector<uint32_t>& rows) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                             scan(first, end, rows);
                                             ++ranges;
                                         },
                                         out, [] { throw std::runtime_error("no memory"); }));
            QCOMPARE(ranges.load(), threads);
            QVERIFY(out.empty());
        }
    }

    // The ranges go to whichever thread is free, the calling thread among them once its own work
    // is done: a range that waits for the last one to be scanned is not left waiting behind it on
    // the same thread. The rows stay in order.
    void rangesGoToTheThreadsAsTheyComeFree()
    {
        if (addressdb::scanCores() < 2) QSKIP("one core: the ranges run one after the other");
        constexpr int kParts = 4;
        std::mutex mutex;
        std::condition_variable lastScanned;
        bool last = false, waitedInVain = false;
        std::vector<uint32_t> out;
        addressdb::scanInParts(
            400, kParts,
            [&](int first, int end, std::vector<uint32_t>& rows) {
                std::unique_lock<std::mutex> lock(mutex);
                if (first == 0 && !lastScanned.wait_for(lock, std::chrono::seconds(10), [&] { return last; }))
                    waitedInVain = true;
                if (end == 400) {
                    last = true;
                    lastScanned.notify_all();
                }
                for (int row = first; row < end; ++row)
                    rows.push_back(static_cast<uint32_t>(row));
            },
            out, [] {});
        QVERIFY(!waitedInVain);
        QCOMPARE(out.size(), std::size_t{400});
        QVERIFY(std::is_sorted(out.begin(), out.end()));
    }

    // A search that passes over the whole column tells its first rows before it finds the rest:
    // they are the first rows of its end, which is the same as without them. The forgiving search
    // tells none when one of them holds the text only inside a word (it puts those last), when a
    // street that holds it only without its accents comes before them (unless typed with accents,
    // which always finds those: they are told with them), or when it may read a house number (that
    // ranks its exact rows with the others).
    void theFirstRowsComeAheadOfTheRest_data()
    {
        QTest::addColumn<bool>("forgiving");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("told");
        QTest::newRow("exact, many pass") << false << QStringList{"R", "RU", "RUA"} << 3;
        QTest::newRow("exact, none pass") << false << QStringList{"Z", "ZZ"} << 0;
        QTest::newRow("exact, a street holds it inside a word") << false << QStringList{"RUA"} << 1;
        QTest::newRow("forgiving, two letters") << true << QStringList{"R", "RU"} << 2;
        QTest::newRow("forgiving, a street holds it inside a word") << true << QStringList{"RUA"} << 0;
        QTest::newRow("exact, only a few rows to test after narrowing") << false << QStringList{"RUA 7", "RUA 77"} << 1;
        QTest::newRow("forgiving, a street with accents before them") << true << QStringList{"JOAO"} << 0;
        QTest::newRow("forgiving, typed with accents") << true << QStringList{"JOÃO"} << 1;
        QTest::newRow("exact, a house number") << false << QStringList{"AVENIDA PAULISTA 1"} << 1;
        QTest::newRow("forgiving, a house number") << true << QStringList{"AVENIDA PAULISTA 1"} << 0;
    }
    void theFirstRowsComeAheadOfTheRest()
    {
        QFETCH(bool, forgiving);
        QFETCH(QStringList, typed);
        QFETCH(int, told);
        firstRowsAhead(forgiving, typed, told, 800, "RUA ");
    }

    // A street with accents that holds the text only without them comes before the first rows:
    // they are the end's, and told, where the pass finds so many rows that it does not look at the
    // streets without accents; where it finds fewer, none are told.
    void theFirstRowsOfManyComeAheadOfAStreetWithAccents_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("told");
        QTest::newRow("many rows pass") << 6000 << 1;
        QTest::newRow("fewer rows pass") << 4000 << 0;
    }
    void theFirstRowsOfManyComeAheadOfAStreetWithAccents()
    {
        QFETCH(int, rows);
        QFETCH(int, told);
        firstRowsAhead(true, {QStringLiteral("JOAO")}, told, rows, "RUA JOAO ");
    }

private:
    // `rows` rows, street `others` and its row number but for a few, searched for `typed` with
    // the first rows ahead and without them: the same rows, and the first told `told` times.
    void firstRowsAhead(bool forgiving, const QStringList& typed, int told, int rowCount,
                        const std::string& others)
    {
        const std::map<int, std::string> streets = {{1, "TRAVESSA ARRUADA"},
                                                    {2, "RUA JOÃO"},
                                                    {3, "RUA JOAO 3"},
                                                    {4, "RUA JOAO 4"},
                                                    {5, "RUA JOAO 5"},
                                                    {10, "AVENIDA PAULISTA 1374"},
                                                    {11, "AVENIDA PAULISTA 1500"},
                                                    {12, "AVENIDA PAULISTA 1600"},
                                                    {20, "AVENIDA PAULISTA - ATÉ 609 - LADO ÍMPAR"}};
        std::vector<testsupport::Row> sample;
        for (int r = 0; r < rowCount; ++r)
            sample.push_back({QByteArray::number(10000000 + r).toStdString(),
                              streets.count(r) ? streets.at(r) : others + std::to_string(r),
                              std::string("CENTRO"), std::string("SÃO PAULO"), std::string("SP")});
        FilteredRows ahead, plain;
        for (FilteredRows* rows : {&ahead, &plain}) {
            rows->setForgiving(forgiving);
            rows->setRows(testsupport::storeOf(sample));
            rows->setFiltered(true);
        }
        ahead.setRowsAhead(3, 0);
        int tells = 0;
        std::vector<int> first;
        connect(&ahead, &FilteredRows::firstRowsFound, this, [&] {
            ++tells;
            first.clear();
            for (int i = 0; i < ahead.recordCount(); ++i)
                first.push_back(ahead.storeRow(i));
        });
        for (const QString& text : typed) {
            first.clear();
            for (FilteredRows* rows : {&ahead, &plain})
                rows->setFilter(QStringLiteral("LOGRADOURO"), QLatin1Char('%') + text + QLatin1Char('%'));
            QCOMPARE(ahead.recordCount(), plain.recordCount());
            for (int i = 0; i < plain.recordCount(); ++i)
                QCOMPARE(ahead.storeRow(i), plain.storeRow(i));
            if (!first.empty()) {
                QCOMPARE(first.size(), std::size_t(3));
                for (int i = 0; i < 3; ++i)
                    QCOMPARE(first[static_cast<std::size_t>(i)], plain.storeRow(i));
            }
        }
        QCOMPARE(tells, told);
    }

private Q_SLOTS:

    void filterHasItsWrittenForm_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("written");
        QTest::newRow("CEP digits") << "CEP"
                                    << "%01310%"
                                    << "(CEP like '%01310%')";
        // A quote inside an SQL text is written twice, so D'AVILA becomes D''AVILA between the
        // outer quotes.
        QTest::newRow("quotes doubled") << "LOGRADOURO"
                                        << "%D'AVILA%"
                                        << "(LOGRADOURO like '%D''AVILA%')";
        QTest::newRow("nothing typed") << "CEP"
                                       << "%%"
                                       << "(CEP like '%%')";
    }

    void filterHasItsWrittenForm()
    {
        QFETCH(QString, column);
        QFETCH(QString, pattern);
        QFETCH(QString, written);
        FilteredRows rows;
        QCOMPARE(rows.filter(), QString());
        // No rows are loaded here, so setFilter has to take a column name before there are columns
        // to look it up in.
        rows.setFilter(column, pattern);
        QCOMPARE(rows.filter(), written);
    }

    void filterOffShowsAllRowsInDatabaseOrder()
    {
        FilteredRows rows;
        showSample(rows).setFilter(QStringLiteral("CEP"), QStringLiteral("%0131%"));
        QCOMPARE(rows.recordCount(), 11); // set, but not switched on
        rows.setFiltered(true);
        QCOMPARE(rows.recordCount(), 3);
        rows.setFiltered(false);
        QCOMPARE(OpenQuery::columnOf(rows, QStringLiteral("UF")).size(), 11);
        QCOMPARE(OpenQuery::columnOf(rows, QStringLiteral("CEP")).first(), QStringLiteral("01001000"));
    }

    void unknownColumnIsRefusedAndKeepsTheOldFilter()
    {
        FilteredRows rows;
        showSample(rows).setFilter(QStringLiteral("CEP"), QStringLiteral("%0131%"));
        rows.setFiltered(true);
        // The name must be checked before anything is changed: the throw has to leave both the
        // written filter and the three rows it passes as they were.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 rows.setFilter(QStringLiteral("NOPE"), QStringLiteral("%1%")));
        QCOMPARE(rows.filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(rows.recordCount(), 3);
    }

    void nullsAndMissingColumns()
    {
        FilteredRows rows;
        showSample(rows).setCurrentRow(6); // CAMPINAS, no street and no district
        QCOMPARE(rows.fieldValue(QStringLiteral("LOGRADOURO")), std::nullopt);
        QCOMPARE(rows.fieldValue(QStringLiteral("CIDADE")),
                 std::optional<QString>(QStringLiteral("CAMPINAS")));
        // A NULL cell gives no value while an unknown name throws, so a caller can tell an empty
        // field from a wrong column.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rows.fieldValue(QStringLiteral("NUMERO")));
        rows.setFilter(QStringLiteral("CEP"), QStringLiteral("%99999%"));
        rows.setFiltered(true);
        QCOMPARE(rows.currentRow(), -1);
        QCOMPARE(rows.fieldValue(QStringLiteral("CEP")), std::nullopt); // no row: empty, no error
        rows.close();
        // Once closed, even CEP is refused; with rows loaded but none passing, the same call just
        // gave no value.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rows.fieldValue(QStringLiteral("CEP")));
    }

    void newRowsGiveBackTheOldOnes()
    {
        // The rows shown before come back whole, so that their buffers can serve the next fetch.
        FilteredRows rows;
        QSignalSpy loaded(&rows, &FilteredRows::loaded);
        QCOMPARE(showSample(rows)
                     .setRows(testsupport::storeOf({{"20040020", "RUA X", "CENTRO", "RIO", "RJ"}}))
                     .rowCount(),
                 11);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(rows.close().rows.rowCount(), 1);
        QVERIFY(!rows.isOpen());
        QCOMPARE(rows.recordCount(), 0);
        QCOMPARE(rows.currentRow(), -1);
    }

    void closedRowsKeepTheirStreetIndex()
    {
        // The index made for the rows shown goes with them when they close, and rows shown again
        // with it are searched at once, without making it again.
        FilteredRows rows;
        rows.setForgiving(true);
        showSample(rows);
        QVERIFY(rows.isSearchReady()); // few rows: made at once
        addressdb::LoadedRows closed = rows.close();
        QVERIFY(closed.streetIndex);
        QCOMPARE(closed.streetColumn, closed.rows.columnIndex("LOGRADOURO"));
        QVERIFY(!rows.isSearchReady());
        const void* const index = closed.streetIndex.get();

        FilteredRows again;
        again.setForgiving(true);
        again.setFormsOnThreadFrom(0); // one made here would come from the builder's thread, later
        again.setRows(std::move(closed));
        QVERIFY(again.isSearchReady());
        again.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%SE PRACA%"));
        again.setFiltered(true);
        QCOMPARE(again.fieldValue(QStringLiteral("LOGRADOURO")), QStringLiteral("PRAÇA DA SÉ - LADO ÍMPAR"));
        QCOMPARE(static_cast<const void*>(again.close().streetIndex.get()), index);
    }
};

// Makes a main with a QCoreApplication, so no display is needed. The moc include below it is
// needed because a class with Q_OBJECT is declared in a .cpp.
QTEST_GUILESS_MAIN(TestFilteredRows)
#include "tst_filteredrows.moc"
