// The rows of the UFs the window searches, on their way: loaded ahead, waited for, failures shown
// only to a search that waits. No window: the object the window drives, on its own.

#include "lookup/UfRows.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using lookup::UfRows;

class TestUfRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<testsupport::TestDatabase>();
        m_file = m_db->build(testsupport::sampleRows());
    }

    void aWaitingSearchIsToldWhenItsRowsAreIn()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        QSignalSpy started(&rows, &UfRows::waitStarted);
        QSignalSpy ended(&rows, &UfRows::waitEnded);
        QSignalSpy arrived(&rows, &UfRows::arrived);
        QVERIFY(!rows.take(QStringLiteral("SP"))); // not in yet: their load starts
        rows.wait(QStringLiteral("CEP"));
        rows.wait(QStringLiteral("LOGRADOURO")); // the box typed in last is the one that searches again
        QCOMPARE(started.size(), 1);
        QVERIFY(rows.isWaiting());
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 30000);
        QCOMPARE(arrived[0][0].toString(), QStringLiteral("LOGRADOURO"));
        QCOMPARE(ended.size(), 1);
        QVERIFY(!rows.isWaiting());
        const std::optional<addressdb::LoadedRows> sp = rows.take(QStringLiteral("SP"));
        QVERIFY(sp);
        QCOMPARE(sp->rows.rowCount(), 9);
        QVERIFY(!rows.take(QStringLiteral("SP"))); // handed over once
    }

    void rowsLoadedAheadWaitToBeTaken()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        QSignalSpy arrived(&rows, &UfRows::arrived);
        rows.ufNamed(QStringLiteral("RJ"), false);
        std::optional<addressdb::LoadedRows> rj;
        QTRY_VERIFY_WITH_TIMEOUT(rj || (rj = rows.take(QStringLiteral("RJ"))).has_value(), 30000);
        QCOMPARE(rj->rows.rowCount(), 2);
        QCOMPARE(arrived.size(), 0); // no search waited
    }

    void aProposedUfLoadsOnlyIfItStays()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        QSignalSpy arrived(&rows, &UfRows::arrived);
        rows.ufNamed(QStringLiteral("SP"), true);
        rows.ufNamed(QStringLiteral("RJ"), true); // the user typed on before SP's moment was up
        rows.wait(QStringLiteral("CEP"));
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 30000);
        QVERIFY(rows.take(QStringLiteral("RJ")));
        QVERIFY(!rows.take(QStringLiteral("SP")));
    }

    void aFailureIsShownOnlyToAWaitingSearch()
    {
        UfRows rows(testsupport::embeddedParams(m_db->path(QStringLiteral("missing/CEPTARN.FDB"))));
        QSignalSpy failed(&rows, &UfRows::failed);
        QSignalSpy ended(&rows, &UfRows::waitEnded);
        QVERIFY(!rows.take(QStringLiteral("SP")));
        rows.wait(QStringLiteral("CEP"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QVERIFY2(failed[0][0].toString().contains(QStringLiteral("CEPTARN.FDB")),
                 qPrintable(failed[0][0].toString()));
        QCOMPARE(ended.size(), 1);

        // Loaded ahead and failed: nobody is told; the search that comes tries again.
        rows.ufNamed(QStringLiteral("RJ"), false);
        QTest::qWait(1000);
        QCOMPARE(failed.size(), 1);
    }

    // The grid's note while a load runs: rows in, and the share of the UF's last count when known.
    void theLoadingNoteSaysHowFar_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("lostAtRows");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing in yet") << 0 << 300000 << -1 << "Loading the addresses of SP…";
        QTest::newRow("count unknown") << 12288 << -1 << -1 << "Loading the addresses of SP… 12,288 received";
        QTest::newRow("share of the last count")
            << 123456 << 300000 << -1 << "Loading the addresses of SP… 123,456 of 300,000 (41%)";
        QTest::newRow("more than last time")
            << 300100 << 300000 << -1 << "Loading the addresses of SP… 300,100 of 300,000 (99%)";
        QTest::newRow("link lost, started again")
            << 0 << -1 << 149000
            << "Loading the addresses of SP… The connection dropped at 14:03:27 with 149,000 received; "
               "starting again…";
        QTest::newRow("link lost, coming again")
            << 12288 << 300000 << 149000
            << "Loading the addresses of SP… The connection dropped at 14:03:27 with 149,000 received; "
               "starting again: 12,288 of 300,000 (4%)";
    }
    void theLoadingNoteSaysHowFar()
    {
        QFETCH(int, rows);
        QFETCH(int, expected);
        QFETCH(int, lostAtRows);
        QFETCH(QString, note);
        QCOMPARE(UfRows::loadingNote(QStringLiteral("SP"), rows, expected, lostAtRows, QTime(14, 3, 27)),
                 note);
    }

private:
    std::unique_ptr<testsupport::TestDatabase> m_db;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestUfRows)
#include "tst_ufrows.moc"
