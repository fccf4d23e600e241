// The lookup window's search: the CEP box's digits, the grid narrowed as the boxes are typed
// into, and the forgiving street search.

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/CepText.h"
#include "lookup/ErrorBox.h"
#include "support/LookupTest.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QtTest>

using testsupport::copyBoxes;
using testsupport::gridColumn;
using testsupport::press;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

class TestLookupSearch : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    void init() { m_errors.clear(); }

    void cepSearchText_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("digits");
        QTest::newRow("empty box") << "     -   "
                                   << "";
        QTest::newRow("first digit") << "0    -   "
                                     << "0";
        QTest::newRow("five digits") << "01310-   "
                                     << "01310";
        QTest::newRow("all eight") << "01310-100"
                                   << "01310100";
        QTest::newRow("gaps close up") << " 1 2 - 3 "
                                       << "123";
        QTest::newRow("only the last position") << "     -  9"
                                                << "9";
        QTest::newRow("dot removed once") << "01.31-0  "
                                          << "01310";
    }
    void cepSearchText()
    {
        QFETCH(QString, boxText);
        QFETCH(QString, digits);
        QCOMPARE(lookup::cepSearchText(boxText), digits);
    }

    void searchNarrowsTheGrid()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("sp"));
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        QCOMPARE(w.DSCEP->rowCount(), 0); // choosing the UF alone loads nothing

        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = 'SP')"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0%')"));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01001000", "01310100", "01310200", "01311000", "02010000",
                                                "13010000", "13010100", "13010200"}));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("131")));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200", "01311000"}));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200"}));
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));

        // The street box replaces the CEP filter; an apostrophe is doubled in the literal.
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("rua d'a")));
        QCOMPARE(w.EditLogradouro->text(), QStringLiteral("RUA D'A"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(LOGRADOURO like '%RUA D''A%')"));
        QCOMPARE(gridColumn(w, 1), QStringList{"RUA D'AVILA"});
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("%_O")));
        QCOMPARE(gridColumn(w, 1), (QStringList{"RUA SÃO JOÃO"})); // wildcards typed act as wildcards

        // Back in the CEP box: its filter wins although the street box keeps its text.
        QTest::keyClick(w.EditCep, Qt::Key_Backspace);
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        QCOMPARE(w.EditLogradouro->text(), QStringLiteral("RUA %_O"));

        // An empty CEP box passes every SP row with a CEP.
        w.EditCep->clear();
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%%')"));
        QCOMPARE(w.DSCEP->rowCount(), 8);
        QCOMPARE(m_errors.size(), 0u);
    }

    // With [Search] Forgiving=yes a street search looks past accents, case and abbreviations; the
    // grid and the boxes still show the text as stored.
    void forgivingSearch()
    {
        addressdb::AppSettings settings = settingsFor(m_sample);
        settings.forgivingSearch = true;
        TCepTarnFor w(settings);
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("AV PAULISTA")));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200"}));
        w.EditLogradouro->clear();
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("JOAO")));
        QCOMPARE(gridColumn(w, 1), QStringList{"RUA SÃO JOÃO"});
        w.EditLogradouro->clear();
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("RUA MINUSCULA")));
        QCOMPARE(gridColumn(w, 1), QStringList{"rua minúscula"});
        QCOMPARE(w.LougCop->text(), QStringLiteral("rua minúscula"));
        // The CEP box is as ever.
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0131")));
        QCOMPARE(w.DSCEP->rowCount(), 3);

        // Without the setting the same text finds only what it spells.
        TCepTarnFor exact(settingsFor(m_sample));
        typeUf(exact, QStringLiteral("SP"));
        QVERIFY(typeIn(exact, exact.EditLogradouro, QStringLiteral("AV PAULISTA")));
        QCOMPARE(exact.DSCEP->rowCount(), 0);
    }

    // A street typed while the UF box names no UF searches rows of none: the grid stays empty.
    void forgivingSearchWithoutAUf_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("uf");
        QTest::newRow("UF box left empty") << QStringList{"Tab", "Tab", "R"} << "";
        QTest::newRow("not a UF") << QStringList{"xx", "Enter", "Enter", "R"} << "XX";
        QTest::newRow("letters after a UF") << QStringList{"TO", "mg", "Enter", "Enter", "R", "UA"} << "TOMG";
    }
    void forgivingSearchWithoutAUf()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, uf);
        addressdb::AppSettings settings = settingsFor(m_sample);
        settings.forgivingSearch = true;
        TCepTarnFor w(settings);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, keys);
        QCOMPARE(w.UFTarn->currentText(), uf);
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(copyBoxes(w), (QStringList{"-", "", "", "", ""}));
        // The same window then searches a UF's rows as ever.
        w.UFTarn->setFocus();
        w.UFTarn->lineEdit()->selectAll();
        press(w, {"SP", "Enter", "Enter", "AV PAULISTA"});
        QCOMPARE(w.DSCEP->rowCount(), 2);
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestLookupSearch)
#include "tst_lookupsearch.moc"
