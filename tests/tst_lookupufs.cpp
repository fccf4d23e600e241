// The lookup window's UFs: each loaded once per change, the count saying whose rows it counts,
// rows shown again only of the build in place, and a proposed UF's wait ended by one named.

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "dbbuild/DatabaseWriter.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/CepText.h"
#include "lookup/ErrorBox.h"
#include "lookup/UfRows.h"
#include "support/LookupTest.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QtTest>

using testsupport::copyBoxes;
using testsupport::currentRow;
using testsupport::gridColumn;
using testsupport::press;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

class TestLookupUfs : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    void init() { m_errors.clear(); }

    void ufIsLoadedOncePerChange()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QSignalSpy loads(w.QCEP.get(), &addressdb::FilteredRows::loaded);
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("013")));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(w.UfFil, QStringLiteral("SP"));
        QCOMPARE(w.JaFezCepTarn, 1);

        typeUf(w, QStringLiteral("RJ"));
        QCOMPARE(loads.size(), 1); // not until the next search
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("A")));
        QCOMPARE(loads.size(), 2);
        QCOMPARE(w.UfFil, QStringLiteral("RJ"));
        QCOMPARE(gridColumn(w, 4), (QStringList{"RJ", "RJ"}));
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("V")));
        QCOMPARE(loads.size(), 2);

        // With the UF box empty every search loads again, and finds nothing.
        typeUf(w, QString());
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("E")));
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("N")));
        QCOMPARE(loads.size(), 4);
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = '')"));
        QCOMPARE(w.DSCEP->rowCount(), 0);

        // A UF outside the list is used as typed, quoted as an SQL literal.
        typeUf(w, QStringLiteral("S'P"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("1")));
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = 'S''P')"));
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(m_errors.size(), 0u);
    }

    // A UF's rows, in already or waited for, take the place of the rows shown in one pass: one
    // change of the grid's rows (after the grid emptied, for rows waited for), filtered as the box
    // that searched says, the grid on their first row and the copy boxes filled from it.
    void aUfsRowsComeInOneChange_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("in already") << true;
        QTest::newRow("waited for") << false;
    }
    void aUfsRowsComeInOneChange()
    {
        QFETCH(bool, ahead);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0131")));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        w.DBGridCep->setCurrentIndex(w.DSCEP->index(2, 3)); // the user's row, in another column
        QCOMPARE(w.QCEP->currentRow(), 2);

        typeUf(w, QStringLiteral("RJ"));
        if (ahead)
            QTRY_COMPARE_WITH_TIMEOUT(w.ConecCep->state(QStringLiteral("RJ")), lookup::UfRows::State::Arrived,
                                      30000);
        QSignalSpy changes(w.QCEP.get(), &addressdb::FilteredRows::rowsChanged);
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("A")));
        QCOMPARE(changes.size(), ahead ? 1 : 2);
        QCOMPARE(w.UfFil, QStringLiteral("RJ"));
        QCOMPARE(w.JaFezCepTarn, 1);
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(LOGRADOURO like '%A%')"));
        QCOMPARE(gridColumn(w, 4), (QStringList{"RJ", "RJ"}));
        QCOMPARE(w.DBGridCep->currentIndex(), w.DSCEP->index(0, 0));
        QCOMPARE(w.QCEP->currentRow(), 0);
        QCOMPARE(copyBoxes(w), currentRow(w));
        QCOMPARE(m_errors.size(), 0u);
    }

    // The count under the grid says whose rows it counts and, while the UF box names another UF
    // than the rows', that the next search loads it (the rows stay until then).
    void theCountSaysWhoseRows_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("count");
        const QString of = QStringLiteral("6 endereços de SP");
        const QStringList sp = {"SP", "Enter", "Enter", "A"};
        QTest::newRow("the rows' UF") << sp << of;
        QTest::newRow("Down in the UF box: SE")
            << sp + QStringList{"Esc", "Esc", "Down"} << of + " — SE: type a CEP or a street to search it";
        QTest::newRow("another UF typed")
            << sp + QStringList{"Esc", "Esc", "RJ"} << of + " — RJ: type a CEP or a street to search it";
        QTest::newRow("a UF proposed")
            << sp + QStringList{"Esc", "Esc", "R"} << of + " — RJ: type a CEP or a street to search it";
        QTest::newRow("the UF box emptied")
            << sp + QStringList{"Esc", "Esc", "Backspace"} << of + " — no UF in the UF box: choose one";
        QTest::newRow("no UF in the UF box")
            << sp + QStringList{"Esc", "Esc", "XX"} << of + " — XX is not a UF";
        QTest::newRow("back to the rows' UF")
            << sp + QStringList{"Esc", "Esc", "RJ", "Backspace", "Backspace", "SP"} << of;
        QTest::newRow("the next search loads the other UF")
            << sp + QStringList{"Esc", "Esc", "RJ", "Enter", "2"} << "2 endereços de RJ";
        QTest::newRow("a search with no rows") << QStringList{"RJ", "Enter", "9"} << "nenhum endereço de RJ";
    }
    void theCountSaysWhoseRows()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, count);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, keys);
        const auto* strip = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->text(), count);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The database rebuilt at its place while SP is shown; the UF box then names another UF and
    // comes back to SP without a search in between. SP's rows come back as those of any UF chosen
    // again: checked against the database's build (a read-only build's kept rows given only when
    // it is the same), never the old build's.
    void rowsShownAgainAreOfTheBuildInPlace_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QStringList>("ufKeys"); // typed into the UF box after SP is shown
        QTest::addColumn<QString>("firstCep");
        const QStringList viaRj = {"RJ", "Backspace", "Backspace", "SP"};
        const QStringList viaDown = {"Down", "Up"};
        QTest::newRow("read-only, rebuilt, via RJ") << true << true << viaRj << "01999000";
        QTest::newRow("read-only, rebuilt, Down and Up") << true << true << viaDown << "01999000";
        QTest::newRow("writable, rebuilt, via RJ") << false << true << viaRj << "01999000";
        QTest::newRow("read-only, same build") << true << false << viaRj << "01001000";
        // The UF box alone unchanged: keystrokes search the rows in memory, as ever.
        QTest::newRow("read-only, rebuilt, UF box untouched") << true << true << QStringList{} << "01001000";
    }
    void rowsShownAgainAreOfTheBuildInPlace()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, rebuilt);
        QFETCH(QStringList, ufKeys);
        QFETCH(QString, firstCep);
        testsupport::TestDatabase db;
        dbbuild::BuildOptions options;
        options.readOnly = readOnly;
        const QString file = testsupport::buildDatabaseAt(db.path(QStringLiteral("CEPTARN.FDB")),
                                                          testsupport::sampleRows(), options);
        TCepTarnFor w(settingsFor(file));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, {"SP", "Enter", "0"});
        QCOMPARE(gridColumn(w, 0).value(0), QStringLiteral("01001000"));

        if (rebuilt) {
            std::vector<testsupport::Row> rows = {
                {"01999000", "RUA DA NOVA EDIÇÃO", "CENTRO", "SÃO PAULO", "SP"}};
            const QString next =
                testsupport::buildDatabaseAt(db.path(QStringLiteral("NEXT.FDB")), rows, options);
            QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0);
        }
        w.UFTarn->setFocus(Qt::TabFocusReason);
        press(w, ufKeys);
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        w.EditCep->setFocus(Qt::TabFocusReason);
        press(w, {"1"});
        QCOMPARE(gridColumn(w, 0).value(0), firstCep);
        QCOMPARE(w.CepCop->text(), lookup::formatCep(firstCep));
        if (readOnly && !rebuilt && !ufKeys.isEmpty()) {
            const auto* loader = w.ConecCep->findChild<addressdb::UfLoader*>();
            QVERIFY(loader);
            QCOMPARE(loader->lastSource(), addressdb::UfLoader::Source::Memory); // checked, not fetched
        }
        QCOMPARE(m_errors.size(), 0u);
    }

    // A UF the box only proposes (inline completion: S offers SC) and then one named outright (SP):
    // the proposal's wait ends with it, so SC is never loaded and SP's rows, once in, stay.
    void aProposalEndsWhenAUfIsNamed()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(w.UFTarn->lineEdit(), QStringLiteral("S"));
        QTRY_COMPARE(w.ConecCep->state(QStringLiteral("SC")), lookup::UfRows::State::Asked);
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SC"));
        QTest::keyClicks(w.UFTarn->lineEdit(), QStringLiteral("P"));
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        QTRY_COMPARE_WITH_TIMEOUT(w.ConecCep->state(QStringLiteral("SP")), lookup::UfRows::State::Arrived,
                                  30000);
        QTest::qWait(lookup::UfRows::kProposalMs + 200);
        QCOMPARE(w.ConecCep->state(QStringLiteral("SC")), lookup::UfRows::State::None);
        QCOMPARE(w.ConecCep->state(QStringLiteral("SP")), lookup::UfRows::State::Arrived);
    }
};

QTEST_MAIN(TestLookupUfs)
#include "tst_lookupufs.moc"
