// Faults while the window runs and bad input at every entry: each gives a clear error box or goes
// on from what is already open, the window stays usable, and the data is never changed.

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "lookup/CepTarnUni.h"
#include "lookup/MaskEdit.h"
#include "lookup/Program.h"
#include "support/LoaderThreads.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstdio>

using testsupport::copyBoxes;
using testsupport::gridColumn;
using testsupport::settingsFor;
using testsupport::settle;
using testsupport::typeIn;
using testsupport::typeUf;

namespace {

// Every row of the table, as text, hashed: equal before and after means nothing was changed.
QByteArray tableDigest(const QString& database)
{
    testsupport::OpenQuery table(database);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const addressdb::RowStore& store = table.query.store();
    // Rows go into the digest in the order they are fetched, so rows that only changed places give
    // another digest too.
    for (int row = 0; row < store.rowCount(); ++row)
        for (int column = 0; column < store.columnCount(); ++column) {
            // A NULL is hashed as the two characters \N, so that a NULL turned into empty text, or
            // the other way round, changes the digest. The sample holds both kinds of cell.
            const std::string_view text =
                store.isNull(row, column) ? std::string_view("\\N") : store.text(row, column);
            // The length is passed along because a string_view need not end in a zero byte. The
            // tab after each cell keeps the borders in the hash: without it the cells "AB", "C"
            // and "A", "BC" would give the same digest.
            hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
            hash.addData("\t");
        }
    return hash.result().toHex();
}

// Pastes `text` into a box through the clipboard, as a user does.
void paste(QWidget* box, const QString& text)
{
    // Ctrl+V sends the text through the box's own key handling, which setting its text directly
    // would bypass. It goes in at the cursor or in place of the selection, so a caller that wants
    // the old text gone selects it first.
    QApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// A fresh sample database, with the error boxes of its session recorded.
struct Session {
    // The order of the members counts twice. They are initialized from top to bottom, so the
    // recorder exists before the database is built and `db` before `file`, which is made from it;
    // and the tests unpack them by position as [recorder, db, file].
    testsupport::ErrorRecorder recorder;
    testsupport::TestDatabase db;
    QString file = db.build(testsupport::sampleRows());
};

} // namespace

// Each test makes its own database and recorder, so a file broken or removed by one is not seen by
// the next. A slot whose name ends in _data gives the rows for the test of the same name, which
// runs once for each row.
class TestFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // missingColumnIsNamed expects this name as the title of its error box.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon")); }
    // The process's static objects (the client library among them) go only once the loaders'
    // threads have ended, as the program's own exit sees to.
    void cleanupTestCase() { testsupport::allLoaderThreadsEnded(); }

    // The database is attached for each load only: what is at the path when a UF loads is what
    // it reads, so a rebuilt file moved into place reaches the window at its next UF, and a file
    // gone or broken is an error box with nothing of the last UF left to copy.
    void databaseFileChangedBetweenLoads_data()
    {
        // `change` picks what happens to the file. An empty `error` means that no error box may
        // appear; otherwise it is a text the single box must contain. `streets` is what the grid
        // must show afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("streets");
        QTest::newRow("file removed") << "remove"
                                      << "CEPTARN.FDB" << QStringList{};
        QTest::newRow("file replaced by one that is not a database") << "garbage"
                                                                     << "CEPTARN.FDB" << QStringList{};
        // Both streets contain the "A" searched for below, and they are the only rows in the
        // rebuilt file, so a window still reading the old file would show a different list.
        QTest::newRow("a rebuilt database moved into place")
            << "rebuild" << QString() << QStringList{"AVENIDA NOVA", "RUA NOVA"};
    }

    void databaseFileChangedBetweenLoads()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        QFETCH(QStringList, streets);
        Session session;
        auto& [recorder, db, file] = session;
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        // Loads SP and finds 01310100, 01310200 and 01311000 before the file is touched, so that
        // there are rows on screen that a failed load could wrongly leave behind.
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0131")));
        QCOMPARE(w.DSCEP->rowCount(), 3);

        if (change == QLatin1String("rebuild")) {
            const QString rebuilt = db.build({{"20000001", "AVENIDA NOVA", "CENTRO", "RIO DE JANEIRO", "RJ"},
                                              {"20000002", "RUA NOVA", "CENTRO", "RIO DE JANEIRO", "RJ"}},
                                             dbbuild::Charset::Win1252, QStringLiteral("rebuilt.FDB"));
            // std::rename puts the new file over the existing one on Linux, where QFile::rename
            // refuses when the target exists.
            QVERIFY(std::rename(QFile::encodeName(rebuilt).constData(),
                                QFile::encodeName(file).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(file));
            if (change == QLatin1String("garbage"))
                QVERIFY(testsupport::writeFile(file, QByteArray(8192, 'x')));
        }
        // The change of UF is what makes the window go back to the file; another search within SP
        // would be answered from the rows already loaded.
        typeUf(w, QStringLiteral("RJ"));
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("A")));
        QCOMPARE(gridColumn(w, 1), streets);
        if (error.isEmpty()) {
            QCOMPARE(recorder.errors.size(), 0u);
        } else {
            // One failed load gives one box, although both a UF and a letter were typed. A failing
            // QCOMPARE returns from the test, so errors[0] below is read only when there is one.
            QCOMPARE(recorder.errors.size(), 1u);
            QVERIFY2(recorder.errors[0].text.contains(error), qPrintable(recorder.errors[0].text));
            QCOMPARE(copyBoxes(w), (QStringList{"", "", "", "", ""}));
        }
        QVERIFY(w.isVisible());
    }

    void missingColumnIsNamed()
    {
        Session session;
        auto& [recorder, db, file] = session;
        // The column is dropped before the window opens. The rows of SP can still be loaded, and
        // the error comes from the search on the column that is gone.
        db.execute(file, {"alter table CEPTARN drop CEP"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
        QCOMPARE(recorder.errors.size(), 1u);
        QCOMPARE(recorder.errors[0].title, QStringLiteral("CepTarnCon"));
        QCOMPARE(recorder.errors[0].text, QStringLiteral("Field 'CEP' not found"));

        // The street box still searches; the copy boxes show a space each for the missing CEP.
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("RUA D")));
        // Still the one box from before: showing rows without a CEP must not raise a second error.
        QCOMPARE(recorder.errors.size(), 1u);
        QCOMPARE(gridColumn(w, 1), QStringList{"RUA D'AVILA"});
        // One row with an empty CEP cell, which is not the same as an empty list: the street was
        // found.
        QCOMPARE(gridColumn(w, 0), QStringList{QString()});
        QCOMPARE(copyBoxes(w), (QStringList{" ", " ", " ", " ", " "}));
    }

    void notADatabaseFileEndsTheStart()
    {
        testsupport::ErrorRecorder recorder;
        testsupport::TestDatabase db;
        const QString file = db.path(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(testsupport::writeFile(file, "This is a text file, not an address database.\n"));
        // This runs the program's own start from an ini file instead of making the window here. It
        // must return 1, and its box is titled "Application Error", unlike the box of a window
        // that is already running.
        QCOMPARE(lookup::runCepTarnCon(db.writeIni(file)), 1);
        QCOMPARE(recorder.errors.size(), 1u);
        QCOMPARE(recorder.errors[0].title, QStringLiteral("Application Error"));
        QVERIFY2(recorder.errors[0].text.startsWith(QStringLiteral("Database error: ")) &&
                     recorder.errors[0].text.contains(QStringLiteral("CEPTARN.FDB")),
                 qPrintable(recorder.errors[0].text));
    }

    void pastedText_data()
    {
        // `box` is "cep" or "street"; `shown` is the box's text after the paste, `filter` the
        // written form of the resulting filter, and `ceps` the first grid column for SP.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ceps");
        // The street box turns the text to upper case. The quote is doubled only in the written
        // form; the pattern matched has a single one and finds 01311000.
        QTest::newRow("quote") << "street"
                               << "d'avila"
                               << "D'AVILA"
                               << "(LOGRADOURO like '%D''AVILA%')" << QStringList{"01311000"};
        QTest::newRow("percent is a wildcard") << "street"
                                               << "100%SANT"
                                               << "100%SANT"
                                               << "(LOGRADOURO like '%100%SANT%')" << QStringList{"13010200"};
        // The underscore stands for the one character Ã. The row found has no CEP, so a list with
        // one empty text is expected, not an empty list.
        QTest::newRow("underscore is a wildcard") << "street"
                                                  << "S_O J"
                                                  << "S_O J"
                                                  << "(LOGRADOURO like '%S_O J%')" << QStringList{""};
        // The pasted text is 100\% once C++ has read the literal. The backslash must occur in the
        // street itself, and the percent after it stays a wildcard, so nothing is found.
        QTest::newRow("backslash is plain text") << "street"
                                                 << "100\\%"
                                                 << "100\\%"
                                                 << "(LOGRADOURO like '%100\\%%')" << QStringList{};
        QTest::newRow("SQL text is only a pattern") << "street"
                                                    << "') or 1=1 --"
                                                    << "') OR 1=1 --"
                                                    << "(LOGRADOURO like '%'') OR 1=1 --%')" << QStringList{};
        const QString eighty(80, QLatin1Char('A'));
        QTest::newRow("80 characters")
            << "street" << eighty << eighty << "(LOGRADOURO like '%" + eighty + "%')" << QStringList{};
        // 84 characters are pasted and the last four are dropped, from the filter as well as from
        // the box.
        QTest::newRow("over 80 characters is cut at 80")
            << "street" << eighty + "BBBB" << eighty << "(LOGRADOURO like '%" + eighty + "%')"
            << QStringList{};
        QTest::newRow("control characters") << "street"
                                            << "RUA\t\x01X"
                                            << "RUA\t\x01X"
                                            << "(LOGRADOURO like '%RUA\t\x01X%')" << QStringList{};
        // The hyphen belongs to the display only: the filter searches for the eight digits
        // 01310100.
        QTest::newRow("CEP with its hyphen") << "cep"
                                             << "01310-100"
                                             << "01310-100"
                                             << "(CEP like '%01310100%')" << QStringList{"01310100"};
        // The mask takes none of these characters, so the box shows five blanks, the hyphen and
        // three blanks, and the pattern is "%%". That passes each SP row that has a CEP; the row
        // whose CEP is NULL stays out.
        QTest::newRow("letters in the CEP box")
            << "cep"
            << "ab'%_"
            << "     -   "
            << "(CEP like '%%')" << QStringList{"01001000", "01310100", "01310200", "01311000",
                                                "02010000", "13010000", "13010100", "13010200"};
    }

    void pastedText()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, filter);
        QFETCH(QStringList, ceps);
        Session session;
        auto& [recorder, db, file] = session;
        // Taken before the window opens and compared after the inner block has destroyed it, so a
        // change made while closing would be caught too.
        const QByteArray before = tableDigest(file);
        {
            TCepTarnFor w(settingsFor(file));
            w.show();
            // Focus set on a box takes effect only in the active window.
            QApplication::setActiveWindow(&w);
            typeUf(w, QStringLiteral("SP"));
            if (box == QLatin1String("cep")) {
                QVERIFY(typeIn(w, w.EditCep, QStringLiteral("9"))); // a filter to replace
                // Without the selection the text would be pasted beside the 9 instead of replacing
                // it.
                w.EditCep->selectAll();
                paste(w.EditCep, pasted);
                QVERIFY(settle(w));
                QCOMPARE(w.EditCep->maskedText(), shown);
            } else {
                paste(w.EditLogradouro, pasted);
                QVERIFY(settle(w));
                QCOMPARE(w.EditLogradouro->text(), shown);
            }
            QCOMPARE(w.QCEP->filter(), filter);
            QCOMPARE(gridColumn(w, 0), ceps);
            QCOMPARE(recorder.errors.size(), 0u);
        }
        QCOMPARE(tableDigest(file), before);
    }

    void ufOutsideTheListAndOddUfText_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::newRow("not a UF") << "XX";
        QTest::newRow("quote") << "S'";
        QTest::newRow("SQL text") << "') OR ('1'='1";
    }

    void ufOutsideTheListAndOddUfText()
    {
        QFETCH(QString, uf);
        Session session;
        auto& [recorder, db, file] = session;
        TCepTarnFor w(settingsFor(file));
        w.show();
        w.UFTarn->setFocus();
        // The paste has to replace whatever UF the box holds, or the odd text would be joined to
        // it.
        w.UFTarn->lineEdit()->selectAll();
        paste(w.UFTarn, uf);
        QVERIFY(settle(w));
        // "A" occurs in streets of the sample, so an empty grid comes from the UF and not from the
        // search text.
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("A")));
        QCOMPARE(recorder.errors.size(), 0u);
        QCOMPARE(w.DSCEP->rowCount(), 0); // the UF is a literal: no rows, whatever it says
        QVERIFY(addressdb::UfLoader::ufStatement(w.UfFil).startsWith(
            QStringLiteral("select * from CEPTARN \n WHERE (UF = '")));
        // The count's place says why there is nothing, until a UF of the list is searched.
        const auto* count = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(count && count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("UF inválida"));
        typeUf(w, QStringLiteral("RJ"));
        // RJ is in the list but has no street with an X, so there are again no rows, this time
        // with the message that names the UF.
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("X")));
        QCOMPARE(count->text(), QStringLiteral("nenhum endereço de RJ"));
    }

    void aSessionChangesNoData()
    {
        Session session;
        auto& [recorder, db, file] = session;
        const QByteArray before = tableDigest(file);
        {
            TCepTarnFor w(settingsFor(file));
            w.show();
            // Goes through two UFs, an empty one, and SP a second time after the others.
            for (const char* uf : {"SP", "RJ", "", "SP"}) {
                typeUf(w, QString::fromLatin1(uf));
                QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
                QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("RUA")));
                // Deleting changes the filters as typing does. Nothing waits for the search to
                // settle after these two steps, so the next UF is chosen straight after them.
                QTest::keyClick(w.EditCep, Qt::Key_Backspace);
                w.EditLogradouro->clear();
            }
            QTest::keyClicks(w.CepCop, QStringLiteral("X")); // the copy boxes are the user's
            w.close();
        }
        // Compared once the window is closed and destroyed, so the whole session is covered.
        QCOMPARE(tableDigest(file), before);
        QCOMPARE(recorder.errors.size(), 0u);
    }
};

// The window and the clipboard need a full QApplication, which this macro creates in a test built
// with widgets.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
