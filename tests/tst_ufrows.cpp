// The rows of the UFs the window searches, on their way: loaded ahead, waited for and handed over
// with the signal that they are in, failures shown only to a search that waits. No window: the object the
// window drives, on its own.

#include "addressdb/database/UfLoader.h"
#include "dbbuild/DatabaseWriter.h"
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

    // The rows a search waited for come with the signal that they are in, once, and are shown.
    void aWaitingSearchIsHandedItsRows()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        QSignalSpy started(&rows, &UfRows::waitStarted);
        QSignalSpy ended(&rows, &UfRows::waitEnded);
        QStringList arrivals;
        std::optional<addressdb::LoadedRows> handed;
        connect(&rows, &UfRows::arrived, this, [&] {
            handed = rows.takeArrived();
            arrivals << (handed ? handed->uf : QStringLiteral("none"));
        });
        QVERIFY(!rows.take(QStringLiteral("SP"))); // not in yet: their load starts
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::Loading);
        rows.wait();
        rows.wait(); // one wait, however many searches wait
        QCOMPARE(started.size(), 1);
        QVERIFY(rows.isWaiting());
        QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), 1, 30000);
        QCOMPARE(arrivals, QStringList{QStringLiteral("SP")});
        QVERIFY(handed);
        QCOMPARE(handed->rows.rowCount(), 9);
        QVERIFY(!rows.takeArrived()); // handed over once
        QCOMPARE(ended.size(), 1);
        QVERIFY(!rows.isWaiting());
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::Shown);
        QTest::qWait(100);
        QCOMPARE(arrivals.size(), 1);
    }

    // Rows loaded ahead wait to be taken by a search; naming their UF again loads nothing new.
    void rowsLoadedAheadWaitToBeTaken()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        int arrived = 0;
        connect(&rows, &UfRows::arrived, this, [&] { ++arrived; });
        rows.ufNamed(QStringLiteral("RJ"), false);
        QCOMPARE(rows.state(QStringLiteral("RJ")), UfRows::State::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(QStringLiteral("RJ")), UfRows::State::Arrived, 30000);
        rows.ufNamed(QStringLiteral("RJ"), false);
        QCOMPARE(rows.state(QStringLiteral("RJ")), UfRows::State::Arrived);
        const std::optional<addressdb::LoadedRows> rj = rows.take(QStringLiteral("RJ"));
        QVERIFY(rj);
        QCOMPARE(rj->rows.rowCount(), 2);
        QCOMPARE(rows.state(QStringLiteral("RJ")), UfRows::State::Shown);
        QCOMPARE(arrived, 0); // no search waited
    }

    void aProposedUfLoadsOnlyIfItStays()
    {
        UfRows rows(testsupport::embeddedParams(m_file));
        QStringList arrivals;
        connect(&rows, &UfRows::arrived, this, [&] {
            const std::optional<addressdb::LoadedRows> in = rows.takeArrived();
            arrivals << (in ? in->uf : QStringLiteral("none"));
        });
        rows.ufNamed(QStringLiteral("SP"), true);
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::Asked);
        rows.ufNamed(QStringLiteral("RJ"), true); // the user typed on before SP's moment was up
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::None);
        QCOMPARE(rows.state(QStringLiteral("RJ")), UfRows::State::Asked);
        rows.wait();
        QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), 1, 30000);
        QCOMPARE(arrivals, QStringList{QStringLiteral("RJ")});
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::None);
    }

    void aFailureIsShownOnlyToAWaitingSearch()
    {
        UfRows rows(testsupport::embeddedParams(m_db->path(QStringLiteral("missing/CEPTARN.FDB"))));
        QSignalSpy failed(&rows, &UfRows::failed);
        QSignalSpy ended(&rows, &UfRows::waitEnded);
        QVERIFY(!rows.take(QStringLiteral("SP")));
        rows.wait();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
        QVERIFY2(failed[0][0].toString().contains(QStringLiteral("CEPTARN.FDB")),
                 qPrintable(failed[0][0].toString()));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(rows.state(QStringLiteral("SP")), UfRows::State::Failed);

        // Loaded ahead and failed: nobody is told; the search that comes tries again.
        rows.ufNamed(QStringLiteral("RJ"), false);
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(QStringLiteral("RJ")), UfRows::State::Failed, 30000);
        QTest::qWait(100);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!rows.take(QStringLiteral("RJ")));
        QCOMPARE(rows.state(QStringLiteral("RJ")), UfRows::State::Loading);
    }

    // Rows no longer shown, and rows loaded ahead for a UF that was never shown, are kept for
    // their UF (a read-only database's): named again, it comes from memory, the very buffers.
    void rowsGivenBackOrNeverShownAreKeptForTheirUf()
    {
        testsupport::TestDatabase db;
        dbbuild::BuildOptions options;
        options.readOnly = true;
        const QString file = testsupport::buildDatabaseAt(db.path(QStringLiteral("CEPTARN.FDB")),
                                                          testsupport::sampleRows(), options);
        UfRows rows(testsupport::embeddedParams(file)); // kept in memory only: no cache folder
        const auto* loader = rows.findChild<addressdb::UfLoader*>();
        QVERIFY(loader);
        const QString sp = QStringLiteral("SP"), rj = QStringLiteral("RJ");

        rows.ufNamed(sp, false);
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(sp), UfRows::State::Arrived, 30000);
        std::optional<addressdb::LoadedRows> shown = rows.take(sp);
        QVERIFY(shown);
        const char* spBytes = shown->rows.columnBytes(0).data();
        rows.ufNamed(rj, false); // loaded ahead, never shown
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(rj), UfRows::State::Arrived, 30000);
        rows.recycle(std::move(*shown));
        QCOMPARE(rows.state(sp), UfRows::State::None);

        rows.ufNamed(sp, false);
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(sp), UfRows::State::Arrived, 30000);
        QCOMPARE(loader->lastSource(), addressdb::UfLoader::Source::Memory);
        shown = rows.take(sp);
        QCOMPARE(static_cast<const void*>(shown->rows.columnBytes(0).data()),
                 static_cast<const void*>(spBytes));
        rows.ufNamed(rj, false);
        QTRY_COMPARE_WITH_TIMEOUT(rows.state(rj), UfRows::State::Arrived, 30000);
        QCOMPARE(loader->lastSource(), addressdb::UfLoader::Source::Memory);
        QCOMPARE(rows.take(rj)->rows.rowCount(), 2);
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
