// The forgiving street search: what it takes for the same street (accents, case, dots, blanks and
// abbreviations aside), what it must not take, and that it only ever adds rows to the exact search,
// in database order, however the text is typed.

#include "AddressRows.h"
#include "DemoData.h"
#include "FilteredRows.h"
#include "StreetWords.h"

#include <QtTest>

using addressdb::RowStore;

namespace {

// A query over rows made here, as the window's query holds a loaded UF: a street per row.
struct StreetQuery {
    explicit StreetQuery(const std::vector<std::string>& streets, bool forgiving)
    {
        RowStore store({"CEP", "LOGRADOURO"});
        for (std::size_t i = 0; i < streets.size(); ++i) {
            store.appendCell(0, std::to_string(10000000 + i));
            if (streets[i] == "NULL")
                store.appendNull(1);
            else
                store.appendCell(1, streets[i]);
            store.endRow();
        }
        query.setForgiving(forgiving);
        query.setFiltered(true);
        query.setRows(std::move(store));
    }
    // The rows (store row numbers) that pass `typed` in the street box.
    std::vector<int> search(const QString& typed)
    {
        query.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%") + typed + QStringLiteral("%"));
        std::vector<int> rows;
        for (int i = 0; i < query.recordCount(); ++i)
            rows.push_back(query.storeRow(i));
        return rows;
    }
    addressdb::FilteredRows query;
};

} // namespace

class TestForgiving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streetsTakenOrNot_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        // Accents, cedillas, case, dots and blanks.
        QTest::newRow("tilde") << "RUA SÃO JOÃO"
                               << "JOAO" << true;
        QTest::newRow("cedilla and tilde") << "RUA CONCEIÇÃO"
                                           << "CONCEICAO" << true;
        QTest::newRow("typed with accents, stored without") << "PRACA DA SE"
                                                            << "PRAÇA DA SÉ" << true;
        QTest::newRow("lower case stored") << "Rua Minúscula"
                                           << "RUA MINUSCULA" << true;
        QTest::newRow("runs of blanks") << "RUA  DOUTOR   ARNALDO"
                                        << "RUA DOUTOR ARNALDO" << true;
        QTest::newRow("a dot") << "R. AUGUSTA"
                               << "R AUGUSTA" << true;
        // Abbreviations, both ways, whole words.
        QTest::newRow("AV typed, AVENIDA stored") << "AVENIDA PAULISTA"
                                                  << "AV PAULISTA" << true;
        QTest::newRow("AVENIDA typed, AV. stored") << "AV. PAULISTA"
                                                   << "AVENIDA PAULISTA" << true;
        QTest::newRow("R typed") << "RUA AUGUSTA"
                                 << "R AUGUSTA" << true;
        QTest::newRow("RUA typed, R. stored") << "R. AUGUSTA"
                                              << "RUA AUGUSTA" << true;
        QTest::newRow("PC typed, PRAÇA stored") << "PRAÇA DA SÉ"
                                                << "PC DA SE" << true;
        QTest::newRow("PRACA typed, PÇ stored") << "PÇ DA SÉ"
                                                << "PRACA DA" << true;
        QTest::newRow("TV typed alone") << "TRAVESSA DO OUVIDOR"
                                        << "TV" << true;
        QTest::newRow("a title in the middle") << "RUA DR ARNALDO"
                                               << "RUA DOUTOR ARN" << true;
        QTest::newRow("PROF. with its dot") << "RUA PROF. JOSÉ"
                                            << "PROFESSOR JOSE" << true;
        QTest::newRow("two-word abbreviation stored") << "RUA N SRA DA PENHA"
                                                      << "NOSSA SENHORA DA" << true;
        QTest::newRow("two-word abbreviation typed") << "RUA NOSSA SENHORA DA PENHA"
                                                     << "N SRA DA P" << true;
        QTest::newRow("STA typed") << "RUA SANTA CRUZ"
                                   << "STA CRUZ" << true;
        // A word still being typed matches as a prefix; the exact search's rows always pass.
        QTest::newRow("a word being typed") << "AVENIDA PAULISTA"
                                            << "AVEN" << true;
        QTest::newRow("typed after an abbreviation") << "AV PAULISTA"
                                                     << "AVENIDA PAUL" << true;
        QTest::newRow("exact, across a stored abbreviation") << "AV BRASIL"
                                                             << "V BRA" << true;
        QTest::newRow("wildcards act as before") << "RUA SÃO JOÃO"
                                                 << "S_O J%O" << true;
        QTest::newRow("underscore for a dot") << "R.AUGUSTA"
                                              << "R_AUG" << true;
        // Not the same street.
        QTest::newRow("another kind of street") << "AVENIDA PAULISTA"
                                                << "RUA PAULISTA" << false;
        QTest::newRow("AV inside a word is no avenue") << "RUA AVIAÇÃO"
                                                       << "AVENIDA" << false;
        QTest::newRow("DR inside a word is no doctor") << "RUA DRUMMOND"
                                                       << "DOUTOR" << false;
        QTest::newRow("a word that is not an abbreviation") << "AVENIDA BEIRA MAR"
                                                            << "MARECHAL" << false;
        QTest::newRow("santo is not santa") << "RUA SANTA CRUZ"
                                            << "SANTO CRUZ" << false;
        QTest::newRow("more than the street") << "RUA JOÃO"
                                              << "JOAO PESSOA" << false;
        QTest::newRow("a letter more") << "RUA DA PAZ"
                                       << "RUA DA PAZES" << false;
        QTest::newRow("no street at all") << "NULL"
                                          << "A" << false;
    }
    void streetsTakenOrNot()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        StreetQuery forgiving({stored.toStdString()}, true);
        QCOMPARE(forgiving.search(typed).size() == 1, passes);
    }

    // The texts a typed search looks for in the search forms.
    void searchTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("plain") << "PAULIS" << QStringList{"PAULIS"};
        QTest::newRow("an abbreviation that starts its word") << "AV" << QStringList{"AV"};
        QTest::newRow("one that does not") << "TV" << QStringList{"TRAVESSA", "TV"};
        QTest::newRow("complete words in full") << "RUA DR X " << QStringList{"RUA DOUTOR X "};
        QTest::newRow("the first word may be a tail")
            << "AV PAULISTA " << QStringList{"AV PAULISTA ", "AVENIDA PAULISTA "};
        QTest::newRow("both ends open")
            << "DR X PC" << QStringList{"DOUTOR X PC", "DOUTOR X PRACA", "DR X PC", "DR X PRACA"};
        QTest::newRow("folded") << "Praça  São.Jó" << QStringList{"PRACA SAOJO"};
    }
    void searchTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, texts);
        QStringList got;
        for (const std::string& t : addressdb::searchTexts(typed.toStdString()))
            got << QString::fromStdString(t);
        QCOMPARE(got, texts);
    }

    // Typing and deleting on the demo's SP, with some streets written with abbreviations, dots and
    // in lower case: every step passes all the exact search's rows, in database order, and the
    // same rows as a search made afresh (the narrowing from the last step loses nothing).
    void onlyAddsRowsAsTyped()
    {
        dbbuild::DemoData demo(0.05);
        std::vector<std::string> streets;
        int row = 0;
        for (dbbuild::AddressRow address; demo.next(address);) {
            if (address.fields[dbbuild::kUf] != "SP") continue;
            const auto& stored = address.fields[dbbuild::kStreet];
            if (!stored) {
                streets.push_back("NULL");
                ++row;
                continue;
            }
            QString s = QString::fromStdString(*stored);
            if (row % 7 == 0) s.replace(QStringLiteral("AVENIDA "), QStringLiteral("AV. "));
            if (row % 5 == 0) s.replace(QStringLiteral("RUA "), QStringLiteral("R "));
            if (row % 3 == 0) s.replace(QStringLiteral("DOUTOR "), QStringLiteral("DR. "));
            if (row % 11 == 0) s = s.toLower();
            streets.push_back(s.toStdString());
            ++row;
        }
        StreetQuery exact(streets, false);
        StreetQuery typed(streets, true);
        const QStringList steps = {"A",      "AV", "AV ", "AV P", "AV PA", "AV PAU", "AV PA",   "A",
                                   "R",      "RU", "RUA", "RUA ", "RUA D", "RUA DR", "RUA DR ", "RUA DOUTOR",
                                   "DOUTOR", "DR", "D",   "SAO",  "SÃO",   "S_O",    "TV",      "TV ",
                                   "TRAV",   "V",  "V P", "",     "%",     "JO%O"};
        for (const QString& step : steps) {
            const std::vector<int> passed = typed.search(step);
            const std::vector<int> fresh = StreetQuery(streets, true).search(step);
            const std::vector<int> exactRows = exact.search(step);
            QVERIFY2(std::is_sorted(passed.begin(), passed.end()), qPrintable(step));
            QVERIFY2(passed == fresh, qPrintable(QStringLiteral("\"%1\": %2 rows typed, %3 afresh")
                                                     .arg(step)
                                                     .arg(passed.size())
                                                     .arg(fresh.size())));
            QVERIFY2(std::includes(passed.begin(), passed.end(), exactRows.begin(), exactRows.end()),
                     qPrintable(QStringLiteral("\"%1\": not every exact row").arg(step)));
        }
        // Abbreviated and lower-case streets are found by what the user types in full.
        QVERIFY(typed.search(QStringLiteral("AVENIDA ")).size() >
                exact.search(QStringLiteral("AVENIDA ")).size());
        QVERIFY(typed.search(QStringLiteral("RUA ")).size() > exact.search(QStringLiteral("RUA ")).size());
    }
};

QTEST_GUILESS_MAIN(TestForgiving)
#include "tst_forgiving.moc"
