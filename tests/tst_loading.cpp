// Loading a UF on a thread of its own, against the demo's SP (300,000 rows): the window keeps
// answering while the rows come, keys typed meanwhile are searched when they are in, and leaving
// during a load cancels it at once.

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DemoData.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/MaskEdit.h"
#include "lookup/Program.h"
#include "lookup/UfRows.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using testsupport::copyBoxes;
using testsupport::settingsFor;
using testsupport::settle;
using testsupport::typeUf;

namespace {

// How often the event loop turns while it runs (a 2 ms timer's ticks), and the longest time
// between two turns.
class LoopGaps : public QObject {
public:
    LoopGaps()
    {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_since.isValid()) m_longest = std::max(m_longest, m_since.elapsed());
            m_since.start();
            ++m_turns;
        });
        m_timer.start();
    }
    qint64 longest() const { return m_longest; }
    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_turns = 0;
};

} // namespace

class TestLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        // The full demo set (SP: 300,000 rows); scripts/tsan.sh asks for less, as it runs far slower.
        dbbuild::DemoData demo(qEnvironmentVariableIsSet("CEPTARN_TEST_DEMO_SCALE")
                                   ? qEnvironmentVariable("CEPTARN_TEST_DEMO_SCALE").toDouble()
                                   : 1.0);
        m_file = m_db.path(QStringLiteral("CEPTARN.FDB"));
        dbbuild::buildDatabase(m_file.toStdString(), {},
                               [&](dbbuild::AddressRow& row) { return demo.next(row); });
    }
    void init() { m_errors.errors.clear(); }

    void theWindowKeepsAnsweringWhileRowsCome()
    {
        TCepTarnFor w(settingsFor(m_file));
        w.show();
        LoopGaps gaps;
        typeUf(w, QStringLiteral("SP"));
        QTest::keyClicks(w.EditCep, QStringLiteral("0"));
        QVERIFY(w.isWaitingForRows());
        // Meanwhile the grid says what it waits for, under the wait cursor, and nothing of another
        // UF can be copied.
        const auto* note = w.DBGridCep->viewport()->findChild<QLabel*>(QStringLiteral("LabelCarregando"));
        QVERIFY(note && note->isVisible());
        QVERIFY2(note->text().contains(QStringLiteral("SP")), qPrintable(note->text()));
        QVERIFY(QGuiApplication::overrideCursor() &&
                QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QCOMPARE(copyBoxes(w), (QStringList{"", "", "", "", ""}));

        QVERIFY(settle(w));
        // A load on the window's thread would let the loop turn once or twice; how long the
        // longest gap may be is bench_wait's to measure (BM_FirstDigit's longest_gap_ms).
        qInfo("event loop: %d turns during the load, longest gap %lld ms", gaps.turns(), gaps.longest());
        QVERIFY2(gaps.turns() >= 10, qPrintable(QStringLiteral("%1 turns").arg(gaps.turns())));
        QVERIFY(w.QCEP->recordCount() > 10000);
        QVERIFY(!note->isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(w.CepCop->text().left(1), QStringLiteral("0"));
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // Once every row is in, the note no longer counts them: from the moment the loader tells that
    // the rows are all in until they are shown (their file for the cache still to copy), it says
    // that the search is being made ready.
    void theNoteSaysWhatIsLeftOnceTheRowsAreIn()
    {
        addressdb::AppSettings settings = settingsFor(m_file);
        settings.forgivingSearch = true;
        TCepTarnFor w(settings);
        w.show();
        const auto* note = w.DBGridCep->viewport()->findChild<QLabel*>(QStringLiteral("LabelCarregando"));
        QVERIFY(note);
        QStringList shown; // the note's texts as the window showed them, turn by turn of the loop
        QTimer look;
        connect(&look, &QTimer::timeout, &w, [&] {
            if (note->isVisible() && (shown.isEmpty() || shown.last() != note->text())) shown << note->text();
        });
        // Made after the window's own: the note as the window's handler of the same signal left it.
        QString onceAllIn;
        int allIn = 0;
        connect(w.ConecCep, &lookup::UfRows::fetched, &w, [&] {
            ++allIn;
            onceAllIn = note->isVisible() ? note->text() : QString();
        });
        look.start(1);
        typeUf(w, QStringLiteral("SP"));
        QTest::keyClicks(w.EditCep, QStringLiteral("0"));
        QVERIFY(w.isWaitingForRows());
        QVERIFY(settle(w));
        look.stop();
        QVERIFY(!note->isVisible());
        const QString all =
            QLocale(QLocale::English, QLocale::UnitedStates).toString(w.QCEP->store().rowCount());
        QVERIFY2(!shown.isEmpty() && shown.first().startsWith(QStringLiteral("Loading the addresses of SP…")),
                 qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(allIn, 1);
        QCOMPARE(onceAllIn, QStringLiteral("Addresses of SP received (%1); preparing the search…").arg(all));
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // What the boxes hold when the rows come is what is searched: nothing typed is lost.
    void keysTypedDuringALoadAreSearched()
    {
        TCepTarnFor w(settingsFor(m_file));
        w.show();
        QApplication::setActiveWindow(&w);
        typeUf(w, QStringLiteral("SP"));
        QTest::keyClicks(w.EditCep, QStringLiteral("013"));
        QTest::keyClick(w.EditCep, Qt::Key_Backspace);
        QTest::keyClicks(w.EditCep, QStringLiteral("31"));
        QVERIFY(w.isWaitingForRows());
        QVERIFY(settle(w));
        QCOMPARE(w.EditCep->maskedText(), QStringLiteral("0131 -   "));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0131%')"));
        QVERIFY(w.DSCEP->rowCount() > 0);

        // The street box typed into last, during the next UF's load, decides.
        typeUf(w, QStringLiteral("RJ"));
        QTest::keyClicks(w.EditCep, QStringLiteral("2"));
        QTest::keyClicks(w.EditLogradouro, QStringLiteral("avenida"));
        QVERIFY(w.isWaitingForRows());
        QVERIFY(settle(w));
        QCOMPARE(w.EditLogradouro->text(), QStringLiteral("AVENIDA"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(LOGRADOURO like '%AVENIDA%')"));
        QCOMPARE(w.UfFil, QStringLiteral("RJ"));
        for (const QString& uf : testsupport::gridColumn(w, 4))
            QCOMPARE(uf, QStringLiteral("RJ"));
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // The UF's rows start loading when it is chosen: by the first digit they are often in.
    void rowsLoadAheadOfTheFirstDigit()
    {
        TCepTarnFor w(settingsFor(m_file));
        w.show();
        QSignalSpy loads(w.QCEP.get(), &addressdb::FilteredRows::loaded);
        typeUf(w, QStringLiteral("SP"));
        QTest::qWait(3000);
        QCOMPARE(loads.size(), 0); // the grid waits for a search
        QTest::keyClicks(w.EditCep, QStringLiteral("0"));
        QVERIFY(!w.isWaitingForRows());
        QCOMPARE(loads.size(), 1);
        QVERIFY(w.QCEP->recordCount() > 10000);
    }

    // The grid is told of every passing row at once; the keys reach every one, and the copy boxes
    // follow.
    void theGridReachesEveryRow()
    {
        TCepTarnFor w(settingsFor(m_file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(testsupport::typeIn(w, w.EditCep, QStringLiteral("0")));
        const int total = w.QCEP->recordCount();
        QVERIFY(total > 10000);
        QCOMPARE(w.DSCEP->rowCount(), total);
        w.DBGridCep->setFocus();
        QTest::keyClick(w.DBGridCep, Qt::Key_End);
        QCOMPARE(w.QCEP->currentRow(), total - 1);
        QCOMPARE(w.CepCop->text().remove(QLatin1Char('-')),
                 w.QCEP->fieldValue(QStringLiteral("CEP")).value_or(QString()));
        QTest::keyClick(w.DBGridCep, Qt::Key_Home);
        QCOMPARE(w.QCEP->currentRow(), 0);
        QVERIFY(testsupport::typeIn(w, w.EditCep, QStringLiteral("1")));
        QCOMPARE(w.DSCEP->rowCount(), w.QCEP->recordCount());
    }

    // Esc goes back a box while rows come, and from the UF box ends the program at once.
    void leavingDuringALoad()
    {
        const QString ini = m_db.writeIni(m_file);
        QElapsedTimer closing;
        bool waitingAfterEsc = false;
        QString focusAfterEsc;
        QTimer::singleShot(0, [&] {
            TCepTarnFor& w = *CepTarnFor;
            QApplication::setActiveWindow(&w);
            typeUf(w, QStringLiteral("SP"));
            w.EditCep->setFocus();
            QTest::keyClicks(w.EditCep, QStringLiteral("0"));
            QTest::keyClick(w.EditCep, Qt::Key_Escape);
            for (QWidget* f = QApplication::focusWidget(); f && focusAfterEsc.isEmpty();
                 f = f->parentWidget())
                focusAfterEsc = f->objectName();
            waitingAfterEsc = w.isWaitingForRows();
            closing.start();
            QTest::keyClick(w.UFTarn->lineEdit(), Qt::Key_Escape);
            if (CepTarnFor && CepTarnFor->isVisible()) CepTarnFor->close(); // whatever happened, end
        });
        QCOMPARE(lookup::runCepTarnCon(ini), 0);
        QVERIFY(waitingAfterEsc);
        QCOMPARE(focusAfterEsc, QStringLiteral("UFTarn"));
        if (!qEnvironmentVariableIsSet("CEPTARN_TEST_NO_TIMING"))
            QVERIFY2(closing.elapsed() < 1500, qPrintable(QString::number(closing.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(addressdb::UfLoader::running(), 0, 1000); // cancelled, not left behind
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // SIGTERM while rows come: the load is cancelled and its attachment let go of at once, and the
    // program ends with the signal's status.
    void aSignalDuringALoad()
    {
        const QString ini = m_db.writeIni(m_file);
        bool waiting = false;
        QTimer::singleShot(0, [&] {
            TCepTarnFor& w = *CepTarnFor;
            typeUf(w, QStringLiteral("SP"));
            QTest::keyClicks(w.EditCep, QStringLiteral("0"));
            waiting = w.isWaitingForRows();
            ::kill(::getpid(), SIGTERM);
        });
        QTimer::singleShot(20000, [] { QApplication::exit(2); }); // a safety net, never the path taken
        QCOMPARE(lookup::runCepTarnCon(ini), 128 + SIGTERM);
        QVERIFY(waiting);
        QTRY_COMPARE_WITH_TIMEOUT(addressdb::UfLoader::running(), 0, 1000); // cancelled, not left behind
        QCOMPARE(m_errors.errors.size(), 0u);
    }

private:
    testsupport::ErrorRecorder m_errors;
    testsupport::TestDatabase m_db;
    QString m_file;
};

QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
