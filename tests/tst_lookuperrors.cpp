// The lookup window when things go wrong, and its start and end: a failed load told and tried
// again, keys typed into an error box kept, a start that fails, the first run without a
// database, the program ended by a signal or by Esc.

#include "addressdb/database/UfLoader.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/MaskEdit.h"
#include "lookup/Program.h"
#include "support/LookupTest.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using testsupport::copyBoxes;
using testsupport::gridColumn;
using testsupport::press;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

class TestLookupErrors : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    void init() { m_errors.clear(); }

    void failedLoadShowsErrorAndRetries()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("CepTarnCon"));
        QVERIFY2(m_errors[0].text.contains(QStringLiteral("CEPTARN")), qPrintable(m_errors[0].text));
        QVERIFY(w.isVisible());
        QCOMPARE(w.UfFil, QStringLiteral("SP"));
        QCOMPARE(w.JaFezCepTarn, 0);
        QCOMPARE(w.CepCop->text(), QString()); // the copy boxes were not reached

        db.execute(file,
                   {"create table CEPTARN (CEP varchar(8), LOGRADOURO varchar(120), BAIRRO varchar(80), "
                    "CIDADE varchar(80), UF varchar(2))"});
        db.execute(file, {"insert into CEPTARN values ('01310100', 'AVENIDA PAULISTA', 'BELA VISTA', "
                          "'SAO PAULO', 'SP')"});
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("1")));
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(w.JaFezCepTarn, 1);
        QCOMPARE(gridColumn(w, 0), QStringList{"01310100"});
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));
    }

    // The message box of a failed load is up while the user types on: what they type is not lost,
    // it goes to the box they typed in once the message is closed (by Enter, Esc or Space).
    void digitsTypedIntoAnErrorBoxAreKept_data()
    {
        QTest::addColumn<int>("closeKey");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void digitsTypedIntoAnErrorBoxAreKept()
    {
        QFETCH(int, closeKey);
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        lookup::setErrorBox({}); // the real message box
        const auto recordAgain = qScopeGuard([this] {
            lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
                m_errors.push_back({title, text});
            });
        });
        QString shown;
        bool stayedOpen = false;
        QTimer user;
        connect(&user, &QTimer::timeout, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            user.stop();
            shown = box->text();
            QTest::keyClicks(box, QStringLiteral("131"));
            // The server is back before the message is read.
            db.execute(file, {"create table CEPTARN (CEP varchar(8), LOGRADOURO varchar(120), "
                              "BAIRRO varchar(80), CIDADE varchar(80), UF varchar(2))",
                              "insert into CEPTARN values ('01310100', 'AVENIDA PAULISTA', 'BELA VISTA', "
                              "'SAO PAULO', 'SP')"});
            // Where the user's keys go: the box's button that has the focus.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(closeKey));
            stayedOpen = box->isVisible();
            if (stayedOpen) box->reject(); // so that the test goes on to fail
        });
        user.start(20);
        press(w, {"SP", "Enter", "0"});
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(!stayedOpen);
        QTRY_COMPARE(w.EditCep->maskedText(), QStringLiteral("0131 -   "));
        QVERIFY(testsupport::settle(w));
        QVERIFY2(shown.contains(QStringLiteral("CEPTARN")), qPrintable(shown));
        QCOMPARE(gridColumn(w, 0), QStringList{"01310100"});
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));
        QVERIFY(w.EditCep->hasFocus());
    }

    // Each message starts with what is wrong: a settings mistake names the settings, the file and
    // the key; a failure of the database's client library says database.
    void startupFailureEndsTheProgram_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing database file") << "Database=%1/none/CEPTARN.FDB\nPassword=s3cr3t-pw"
                                               << "There is no address database at"
                                               << "CEPTARN.FDB";
        QTest::newRow("missing client library")
            << "Database=%1/CEPTARN.FDB\nVendorLib=%1/lib/libfbclient.so.2"
            << "Database error: "
            << "lib/libfbclient.so.2";
        QTest::newRow("a key's value")
            << "Database=%1/CEPTARN.FDB\nPassword=s3cr3t-pw\n[Search]\nForgiving=sim"
            << "Settings error: Forgiving in [Search] of %1/CepTarnCon.ini is not yes or no"
            << "";
        QTest::newRow("a line that is no setting")
            << "Password=s3cr3t-pw\nDatabase %1/CEPTARN.FDB"
            << "Settings error: Line 3 of the settings file \"%1/CepTarnCon.ini\" is not a setting"
            << "";
    }
    void startupFailureEndsTheProgram()
    {
        QFETCH(QString, settings);
        QFETCH(QString, begins);
        QFETCH(QString, expected);
        testsupport::TestDatabase db;
        const QString folder = QDir(db.path(QString())).absolutePath();
        const QString ini = db.path(QStringLiteral("CepTarnCon.ini"));
        QVERIFY(testsupport::writeFile(ini, ("[Database]\n" + settings.arg(folder) + "\n").toUtf8()));
        if (!settings.contains(QLatin1String("none"))) db.build(testsupport::sampleRows());

        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("Application Error"));
        QVERIFY2(m_errors[0].text.startsWith(QString(begins).replace(QLatin1String("%1"), folder)),
                 qPrintable(m_errors[0].text));
        QVERIFY2(m_errors[0].text.contains(expected), qPrintable(m_errors[0].text));
        QVERIFY(!m_errors[0].text.contains(QStringLiteral("s3cr3t")));
        QCOMPARE(CepTarnFor, nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TCepTarnFor*>(top));
    }

    // A first run: no database where the settings (or the defaults) say. The error says which file,
    // where its name came from, and how to make one.
    void firstRunSaysHowToMakeTheDatabase_data()
    {
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("named by a settings file")
            << true
            << QStringList{"There is no address database at \"%1/elsewhere/CEPTARN.FDB\"",
                           "It is named by Database in [Database] of the settings file \"%1/CepTarnCon.ini\"",
                           "ceptarn-mkdb --demo \"%1/elsewhere/CEPTARN.FDB\""};
        QTest::newRow("no settings file: the default place")
            << false
            << QStringList{"There is no address database at \"%1/data/CEPTARN.FDB\"",
                           "It looked for a settings file at:\n  %1/CepTarnCon.ini\n  %1/user/CepTarnCon.ini",
                           "ceptarn-mkdb eDNE_Basico.zip \"%1/data/CEPTARN.FDB\"",
                           "ceptarn-mkdb cepaberto-folder \"%1/data/CEPTARN.FDB\""};
    }
    void firstRunSaysHowToMakeTheDatabase()
    {
        QFETCH(bool, settingsFile);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        addressdb::SettingsPlace place;
        place.searched = QStringList{dir.filePath(QStringLiteral("CepTarnCon.ini")),
                                     dir.filePath(QStringLiteral("user/CepTarnCon.ini"))};
        place.dataFolder = dir.filePath(QStringLiteral("data"));
        if (settingsFile) {
            place.file = place.searched[0];
            QVERIFY(testsupport::writeFile(place.file, "[Database]\nDatabase=elsewhere/CEPTARN.FDB\n"));
        }
        QCOMPARE(lookup::runCepTarnCon(place), 1);
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("Application Error"));
        for (const QString& line : expected)
            QVERIFY2(m_errors[0].text.contains(line.arg(dir.path())), qPrintable(m_errors[0].text));
        QVERIFY(!QFileInfo::exists(place.dataFolder)); // nothing made behind the user's back
    }

    // SIGTERM or SIGINT (a session's end, Ctrl+C) ends the program as closing it does, also while an
    // error box runs its own event loop: the box and the window close, nothing is left loading, and
    // the exit status names the signal.
    void terminationSignalClosesTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("boxOpen");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM, an error box open") << int(SIGTERM) << true;
        QTest::newRow("SIGINT, an error box open") << int(SIGINT) << true;
    }
    void terminationSignalClosesTheWindow()
    {
        QFETCH(int, signal);
        QFETCH(bool, boxOpen);
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        const QString ini = db.writeIni(file);
        if (boxOpen) lookup::setErrorBox({}); // the real message box
        const auto recordAgain = qScopeGuard([this] {
            lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
                m_errors.push_back({title, text});
            });
        });
        bool shown = false;
        QPointer<QMessageBox> box;
        QTimer::singleShot(300, [&] {
            shown = CepTarnFor && CepTarnFor->isVisible();
            if (!boxOpen || !shown) return;
            QFile::remove(file); // the next load fails
            typeUf(*CepTarnFor, QStringLiteral("SP"));
            QTest::keyClicks(CepTarnFor->EditCep, QStringLiteral("0"));
        });
        // Sent once the box is up, from inside its event loop.
        QTimer boxWatch;
        connect(&boxWatch, &QTimer::timeout, this, [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxWatch.stop();
            ::kill(::getpid(), signal);
        });
        // Without a box the signal comes from outside while the event loop waits: it interrupts the
        // loop's poll, and the database engine's own handler would have left the program running.
        std::thread sender;
        if (boxOpen) {
            boxWatch.start(20);
        } else {
            const pthread_t mainThread = ::pthread_self();
            sender = std::thread([mainThread, signal] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                ::pthread_kill(mainThread, signal);
            });
        }
        QTimer::singleShot(20000, [] { QApplication::exit(2); }); // a safety net, never the path taken
        const int status = lookup::runCepTarnCon(ini);
        if (sender.joinable()) sender.join();
        QCOMPARE(status, 128 + signal);
        QVERIFY(shown);
        QCOMPARE(CepTarnFor, nullptr);
        if (boxOpen) QTRY_VERIFY(!box); // closed and gone with its window
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(addressdb::UfLoader::running(), 0);
        QCOMPARE(m_errors.size(), 0u);
    }

    void copyBoxesShowSpacesOnError()
    {
        {
            TCepTarnFor w(settingsFor(m_sample));
            w.AtualizaCopia(); // no rows yet
            QCOMPARE(copyBoxes(w), (QStringList{" ", " ", " ", " ", " "}));
        }
        // A table without BAIRRO: the grid shows the column empty, the boxes a space each.
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"alter table CEPTARN drop BAIRRO"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0131")));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        QCOMPARE(w.DSCEP->index(0, 2).data(), QVariant());
        QCOMPARE(copyBoxes(w), (QStringList{" ", " ", " ", " ", " "}));
        QCOMPARE(m_errors.size(), 0u);
    }

    void escInTheUfBoxEndsTheProgram()
    {
        const QString ini = m_db->writeIni(m_sample);
        bool closedByEsc = false;
        QTimer::singleShot(300, [&] {
            if (!CepTarnFor) return;
            QApplication::setActiveWindow(CepTarnFor);
            CepTarnFor->UFTarn->setFocus();
            QTest::keyClicks(CepTarnFor->UFTarn, QStringLiteral("SP"));
            QTest::keyClick(CepTarnFor->UFTarn, Qt::Key_Escape);
            closedByEsc = !CepTarnFor->isVisible();
        });
        QTimer::singleShot(5000, [] { QApplication::exit(2); }); // a safety net, never the path taken
        QCOMPARE(lookup::runCepTarnCon(ini), 0);
        QVERIFY(closedByEsc);
        QCOMPARE(m_errors.size(), 0u);
    }
};

QTEST_MAIN(TestLookupErrors)
#include "tst_lookuperrors.moc"
