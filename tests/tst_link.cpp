// The loader over a link to an office's server: a slow link that keeps sending, the link
// compressed, a server restarted mid-load, and a database replaced under an alias while an
// attachment holds the old file. The link is a proxy on loopback (LinkProxy) in front of a
// private server (OfficeServer).

#include "addressdb/database/Connection.h"
#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DemoData.h"
#include "support/LinkProxy.h"
#include "support/LoaderThreads.h"
#include "support/OfficeServer.h"
#include "support/OpenQuery.h"
#include "support/RowCells.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

#include <algorithm>

using addressdb::ConnectionParams;
using addressdb::RowStore;
using addressdb::UfLoader;
using testsupport::LinkProxy;
using testsupport::cells;

namespace {

constexpr double kMbit = 1e6;

// Loads `uf` to its end; the rows, or nullopt with the failure (or the lack of an answer) logged.
std::optional<RowStore> loadAll(UfLoader& loader, const QString& uf, int ms = 60000)
{
    testsupport::Arrivals loaded(loader);
    QSignalSpy failed(&loader, &UfLoader::failed);
    loader.load(uf);
    if (!QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, ms))
        qWarning("no answer in %d ms", ms);
    if (!failed.isEmpty()) qWarning("%s", qPrintable(failed.at(0).at(1).toString()));
    std::optional<addressdb::LoadedRows> rows = loaded.take(uf);
    if (!rows) return std::nullopt;
    return std::move(rows->rows);
}

// Every CEP of the rows, in order: the rows a load gave, compared whole.
QStringList ceps(const RowStore& rows)
{
    const int c = rows.columnIndex("CEP");
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values << QString::fromUtf8(rows.text(r, c));
    return values;
}


// SP as three files one after another, each in CEP order over the whole range (as the open
// dump's are), so that the order the rows are stored in is not CEP order; some NULLs and accents;
// a few rows of RJ between them, too few for parts.
std::vector<testsupport::Row> threeFiles()
{
    std::vector<testsupport::Row> rows;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 8000; ++i) {
            const int n = i * 3 + f;
            rows.push_back(
                {QStringLiteral("%1").arg(1000000 + n * 37, 8, 10, QLatin1Char('0')).toStdString(),
                 "RUA JOSÉ " + std::to_string(n % 701),
                 n % 11 ? std::optional<std::string>("VILA SÃO " + std::to_string(n % 97)) : std::nullopt,
                 "SÃO PAULO", "SP"});
        }
        rows.push_back({"2000000" + std::to_string(f), "RUA DO OUVIDOR", "CENTRO", "RIO DE JANEIRO", "RJ"});
    }
    return rows;
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The demo set at a tenth: rows like the real ones (names repeated street by street) for
        // what compression makes of them; SP some 30,000 rows, RJ some 2,000.
        m_demo = m_db.path(QStringLiteral("DEMO.FDB"));
        dbbuild::DemoData data(0.1);
        dbbuild::buildDatabase(m_demo.toStdString(), {},
                               [&](dbbuild::AddressRow& row) { return data.next(row); });
        const QString problem = m_server.start();
        if (problem.contains(QLatin1String("not installed"))) QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(testsupport::waitUntilReady(params(m_server.remotePath(m_demo))));
        UfLoader direct(params(m_server.remotePath(m_demo)));
        const std::optional<RowStore> sp = loadAll(direct, QStringLiteral("SP"));
        QVERIFY(sp);
        m_spCeps = ceps(*sp);
        QVERIFY2(m_spCeps.size() > 20000, qPrintable(QString::number(m_spCeps.size())));
    }
    void cleanup() { m_server.resume(); }

    // A read-only build's UF comes in parts, side by side on attachments of their own: the same
    // rows in the same order as the UF's one statement gives (the file opened by the program's own
    // engine); a writable build, a read-only one without the plan (built before it, or marked
    // read-only later) and a UF too small for parts come by that one statement.
    void aUfLoadedInParts_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<bool>("inParts");
        QTest::newRow("read-only") << int(Build::ReadOnly) << false << "SP" << true;
        QTest::newRow("read-only, compressed") << int(Build::ReadOnly) << true << "SP" << true;
        QTest::newRow("read-only, a small UF") << int(Build::ReadOnly) << false << "RJ" << false;
        QTest::newRow("writable") << int(Build::Writable) << false << "SP" << false;
        QTest::newRow("read-only, no plan") << int(Build::ReadOnlyWithoutPlan) << false << "SP" << false;
    }
    void aUfLoadedInParts()
    {
        QFETCH(int, build);
        QFETCH(bool, compressed);
        QFETCH(QString, uf);
        QFETCH(bool, inParts);
        const QString file = threeFilesDatabase(Build(build));
        if (file.isEmpty()) QSKIP("gfix is not installed (./test.sh installs it)");
        UfLoader embedded(testsupport::embeddedParams(file));
        const std::optional<RowStore> expected = loadAll(embedded, uf);
        QVERIFY(expected && expected->rowCount() > 0);

        LinkProxy link(m_server.port, {});
        ConnectionParams p = params(link.remotePath(file));
        p.wireCompression = compressed;
        UfLoader loader(p);
        const std::optional<RowStore> rows = loadAll(loader, uf);
        QVERIFY(rows);
        QCOMPARE(cells(*rows), cells(*expected));
        // Joined: the plan's attachment and one for each of its six parts, and no attachment more
        // for the UF's own statement, which parts that did not join would fall back to.
        QCOMPARE(link.accepted(), inParts ? 1 + 6 : 1);
    }

    // A part whose link is lost is fetched again on its own, once, while the others go on: the
    // load ends with all its rows, and nothing is said. From its first report the note knows how
    // many rows to expect: the plan counts them.
    void aLostPartIsRetriedAlone()
    {
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 8 * kMbit});
        UfLoader loader(params(link.remotePath(threeFilesDatabase(Build::ReadOnly))));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QVERIFY(progress.wait(10000));
        QCOMPARE(progress.first().at(2).toInt(), m_threeFilesSp->rowCount());
        QTRY_COMPARE_WITH_TIMEOUT(link.connections(), 1 + 6, 5000); // the plan's, then each part's
        link.cut(6);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(link.connections(), 1 + 6 + 1);
        QCOMPARE(cells(loaded.take(QStringLiteral("SP"))->rows), cells(*m_threeFilesSp));
    }

    // Every part cut at once (a network that dropped): each is fetched again, and the note says
    // how many rows were in when the link was lost, all the parts' together.
    void everyPartCutAtOnce()
    {
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 4 * kMbit});
        UfLoader loader(params(link.remotePath(threeFilesDatabase(Build::ReadOnly))));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QTRY_VERIFY_WITH_TIMEOUT(link.connections() == 1 + 6 && !progress.isEmpty() &&
                                     progress.last().at(1).toInt() > 3000,
                                 20000);
        const int in = progress.last().at(1).toInt();
        link.cut();
        // Every part has told its loss once it has attached again (a part tells its loss before
        // its next attach); the next report after that carries what they told.
        QTRY_VERIFY_WITH_TIMEOUT(link.accepted() >= 1 + 6 + 6, 10000);
        progress.clear();
        QVERIFY(progress.wait(10000));
        const QList<QVariant> told = progress.last();
        QVERIFY(told.at(4).toTime().isValid());
        QVERIFY2(told.at(3).toInt() >= in,
                 qPrintable(QStringLiteral("%1 of %2").arg(told.at(3).toInt()).arg(in)));
        QVERIFY(loaded.wait(60000));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        QCOMPARE(cells(loaded.take(QStringLiteral("SP"))->rows), cells(*m_threeFilesSp));
    }

    // A few desks on a narrow link that queues what it is sent: a part that waits its turn longer
    // than the stall time (here the first packets of one part's attach, held back) while the others
    // send is not silent; every desk ends in its rows.
    void aCrowdedLinkEndsInRows()
    {
        const QString file = threeFilesDatabase(Build::ReadOnly);
        LinkProxy::Shape narrow{std::chrono::milliseconds(10), 2 * kMbit};
        narrow.queueing = true;
        LinkProxy link(m_server.port, narrow);
        ConnectionParams p = params(link.remotePath(file));
        p.wireCompression = true;
        p.attachTimeout = p.stallTimeout = std::chrono::seconds(1);
        std::vector<std::unique_ptr<UfLoader>> desks;
        std::vector<std::unique_ptr<testsupport::Arrivals>> arrivals;
        std::vector<std::unique_ptr<QSignalSpy>> failures;
        link.holdAtStart(3, std::chrono::milliseconds(2500)); // a part of the first desk
        for (int d = 0; d < 3; ++d) {
            desks.push_back(std::make_unique<UfLoader>(p));
            arrivals.push_back(std::make_unique<testsupport::Arrivals>(*desks.back()));
            failures.push_back(std::make_unique<QSignalSpy>(desks.back().get(), &UfLoader::failed));
            desks.back()->load(QStringLiteral("SP"));
            if (d == 0) QTRY_VERIFY_WITH_TIMEOUT(link.accepted() >= 4, 5000);
        }
        for (int d = 0; d < 3; ++d) {
            QTRY_VERIFY_WITH_TIMEOUT(!arrivals[d]->isEmpty() || !failures[d]->isEmpty(), 60000);
            QVERIFY2(failures[d]->isEmpty(), qPrintable(failures[d]->value(0).value(1).toString()));
            QCOMPARE(cells(arrivals[d]->take(QStringLiteral("SP"))->rows), cells(*m_threeFilesSp));
        }
    }

    // The alias moved to a new build while a part's attach is held back (its first packets lost
    // on a far link): that part reaches the new build, and the load starts again on it. The desk
    // ends with the new edition whole, and keeps it as that edition's, in memory and in its folder.
    void aSwapDuringALoadInParts()
    {
        std::vector<testsupport::Row> rows = threeFiles();
        dbbuild::BuildOptions options;
        options.readOnly = true;
        const QString first =
            testsupport::buildDatabaseAt(m_db.path(QStringLiteral("EDITION-1.FDB")), rows, options);
        for (int i = 0; i < 500; ++i)
            rows.push_back({QStringLiteral("0%1").arg(1000000 + i * 7).toStdString(), "RUA DA SEGUNDA EDIÇÃO",
                            "CENTRO", "SÃO PAULO", "SP"});
        const QString second =
            testsupport::buildDatabaseAt(m_db.path(QStringLiteral("EDITION-2.FDB")), rows, options);
        UfLoader embedded(testsupport::embeddedParams(second));
        const std::optional<RowStore> expected = loadAll(embedded, QStringLiteral("SP"));
        QVERIFY(expected);
        QVERIFY(m_server.setAlias(QStringLiteral("edition"), first));

        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 0});
        ConnectionParams p = params(link.remotePath(QStringLiteral("edition")));
        QTemporaryDir cache;
        p.cacheFolder = cache.path();
        QString build;
        {
            UfLoader loader(p);
            std::optional<addressdb::LoadedRows> got;
            {
                testsupport::Arrivals loaded(loader);
                QSignalSpy failed(&loader, &UfLoader::failed);
                link.holdAtStart(3, std::chrono::milliseconds(3000));
                loader.load(QStringLiteral("SP"));
                QTRY_VERIFY_WITH_TIMEOUT(link.accepted() >= 4, 5000);
                QVERIFY(m_server.setAlias(QStringLiteral("edition"), second));
                QVERIFY(loaded.wait(30000));
                QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
                got = loaded.take(QStringLiteral("SP"));
            }
            QCOMPARE(cells(got->rows), cells(*expected));
            QVERIFY(link.accepted() > 1 + 6); // started again
            addressdb::Connection connection(p);
            connection.open();
            QCOMPARE(got->build, addressdb::DatabaseBuild::of(connection).key);
            build = QString::fromUtf8(got->build);
            loader.recycle(std::move(*got));
            // From memory, as the build it is.
            const std::optional<RowStore> kept = loadAll(loader, QStringLiteral("SP"));
            QCOMPARE(loader.lastSource(), UfLoader::Source::Memory);
            QCOMPARE(cells(*kept), cells(*expected));
        }
        // From the folder, in a desk started again.
        UfLoader restarted(p);
        const std::optional<RowStore> kept = loadAll(restarted, QStringLiteral("SP"));
        QCOMPARE(restarted.lastSource(), UfLoader::Source::Disk);
        QCOMPARE(cells(*kept), cells(*expected));
        QVERIFY(build.contains(second));
    }

    // A load that stops getting rows fails after the stall time (the attach time is longer); one in
    // parts when one of them gets none for its own bound, the stall time times the parts, however
    // busy the others keep the link; a cancel ends every part.
    void aSilentLinkOrACancelEndsTheLoad_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("withinMs");
        QTest::addColumn<QString>("says");
        QTest::newRow("one statement, silent") << int(Build::Writable) << true << 2500 << "within 1 s";
        QTest::newRow("a part silent") << int(Build::ReadOnly) << true << 9000 << "within 6 s";
        QTest::newRow("a cancel") << int(Build::ReadOnly) << false << 3000 << "";
    }
    void aSilentLinkOrACancelEndsTheLoad()
    {
        QFETCH(int, build);
        QFETCH(bool, silent);
        QFETCH(int, withinMs);
        QFETCH(QString, says);
        {
            // Slow enough that the other parts are still sending long after the stall time.
            LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 2 * kMbit});
            ConnectionParams p = params(link.remotePath(threeFilesDatabase(Build(build))));
            p.stallTimeout = std::chrono::seconds(1);
            UfLoader loader(p);
            testsupport::Arrivals loaded(loader);
            QSignalSpy failed(&loader, &UfLoader::failed);
            QSignalSpy progress(&loader, &UfLoader::progress);
            loader.load(QStringLiteral("SP"));
            const int connections = build == int(Build::ReadOnly) ? 1 + 6 : 1;
            QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && link.connections() == connections, 10000);
            QElapsedTimer t;
            t.start();
            if (silent) {
                link.hold(connections - 1);
                QVERIFY(failed.wait(15000));
                QVERIFY2(t.elapsed() < withinMs, qPrintable(QString::number(t.elapsed())));
                QVERIFY2(failed.at(0).at(1).toString().contains(
                             says + QLatin1String(" (sending the addresses of SP)")),
                         qPrintable(failed.at(0).at(1).toString()));
            } else {
                loader.cancel();
                QVERIFY(testsupport::allLoaderThreadsEnded(5000));
                QVERIFY2(t.elapsed() < withinMs, qPrintable(QString::number(t.elapsed())));
            }
            QCOMPARE(loaded.size(), 0);
        }
        // The held part's thread ends with the link.
        QVERIFY(testsupport::allLoaderThreadsEnded());
    }

    // Rows seen one by one: a link far slower than the rows of a second keeps the load going as
    // long as it sends, and the loader says how far it has come.
    void aSlowLinkThatKeepsSending()
    {
        LinkProxy link(m_server.port, {std::chrono::milliseconds(20), 0.5 * kMbit});
        ConnectionParams p = params(link.remotePath(m_demo));
        p.stallTimeout = std::chrono::seconds(1);
        UfLoader loader(p);
        QSignalSpy progress(&loader, &UfLoader::progress);
        QElapsedTimer t;
        t.start();
        const std::optional<RowStore> rj = loadAll(loader, QStringLiteral("RJ"));
        QVERIFY(rj);
        const int rows = rj->rowCount();
        QVERIFY2(t.elapsed() > 2 * 1000, qPrintable(QString::number(t.elapsed()))); // far past the wait
        QVERIFY2(progress.size() >= 3, qPrintable(QString::number(progress.size())));
        int last = 0;
        for (const QList<QVariant>& report : progress) {
            QCOMPARE(report.at(0).toString(), QStringLiteral("RJ"));
            QVERIFY(report.at(1).toInt() > last && report.at(1).toInt() <= rows);
            QCOMPARE(report.at(2).toInt(), -1); // a first load: its count is not known
            last = report.at(1).toInt();
        }
        // The next load of the UF knows how many rows to expect.
        progress.clear();
        QVERIFY(loadAll(loader, QStringLiteral("RJ")));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(2).toInt(), rows);
    }

    // The same rows, in some six times fewer bytes from the server (at most a fifth).
    void compressedLink()
    {
        quint64 bytes[2] = {};
        for (const bool compressed : {false, true}) {
            LinkProxy link(m_server.port, {});
            ConnectionParams p = params(link.remotePath(m_demo));
            p.wireCompression = compressed;
            UfLoader loader(p);
            const std::optional<RowStore> sp = loadAll(loader, QStringLiteral("SP"));
            QVERIFY(sp);
            QCOMPARE(ceps(*sp), m_spCeps);
            bytes[compressed] = link.bytesToClient();
        }
        qInfo("SP, %d rows: %llu bytes plain, %llu compressed", int(m_spCeps.size()), bytes[0], bytes[1]);
        QVERIFY2(bytes[1] * 5 <= bytes[0], qPrintable(QStringLiteral("%1 / %2").arg(bytes[1]).arg(bytes[0])));
    }

    // The server restarted while the rows come: the link lost, the load is run again once the server
    // is back, within the attach time, and nothing is said but the rows.
    void aServerRestartedMidLoad()
    {
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 4 * kMbit});
        ConnectionParams p = params(link.remotePath(m_demo));
        p.attachTimeout = std::chrono::seconds(5);
        UfLoader loader(p);
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QVERIFY(progress.wait(10000)); // rows are on their way
        QVERIFY(m_server.restart());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 60000);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(ceps(loaded.take(QStringLiteral("SP"))->rows), m_spCeps);
        QVERIFY2(link.accepted() >= 2, qPrintable(QString::number(link.accepted()))); // lost, then in again
    }

    // A server restarted behind a forwarder (an SSH tunnel, a published container port, this
    // proxy): while it is down the forwarder takes the attach and closes it, which the client calls
    // "connection rejected by remote interface"; that is a lost link too, tried again within the
    // attach time since the loss, and the note says the load started again.
    void aServerRestartedBehindTheLink_data()
    {
        QTest::addColumn<int>("downMs");
        QTest::newRow("down 1 s") << 1000;
        QTest::newRow("down 2.5 s") << 2500;
    }
    void aServerRestartedBehindTheLink()
    {
        QFETCH(int, downMs);
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 4 * kMbit});
        UfLoader loader(params(link.remotePath(m_demo)));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QVERIFY(progress.wait(10000));
        m_server.crash();
        // Down for downMs from when the loader has seen the link lost (it first takes in what the
        // link still carried), so that its first attach again, after its pause, meets it down.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(progress.begin(), progress.end(),
                                             [](const QList<QVariant>& p) { return p.at(3).toInt() >= 0; }),
                                 30000);
        QTest::qWait(downMs);
        QVERIFY(m_server.runAgain());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 60000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        QCOMPARE(ceps(loaded.take(QStringLiteral("SP"))->rows), m_spCeps);
        QVERIFY2(link.accepted() >= 3,
                 qPrintable(QString::number(link.accepted()))); // refused, then in
        QVERIFY(std::any_of(progress.begin(), progress.end(), [](const QList<QVariant>& p) {
            return p.at(3).toInt() > 0 && p.at(4).toTime().isValid();
        }));
    }

    // The link cut twice during one load (a network that drops): each loss is retried, and each
    // is told with how far the load had come.
    void aLinkCutTwice()
    {
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 4 * kMbit});
        UfLoader loader(params(link.remotePath(m_demo)));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QTime lastLoss;
        for (int cut = 0; cut < 2; ++cut) {
            // Rows of the attempt after the last loss, then the cut.
            QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(1).toInt() > 2000 &&
                                         progress.last().at(4).toTime() == lastLoss,
                                     20000);
            link.cut();
            QTRY_VERIFY_WITH_TIMEOUT(progress.last().at(4).toTime() != lastLoss, 5000);
            // Told at once, the count back at nothing, how far it had come kept.
            QCOMPARE(progress.last().at(1).toInt(), 0);
            QVERIFY(progress.last().at(3).toInt() > 2000);
            lastLoss = progress.last().at(4).toTime();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 60000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        QCOMPARE(ceps(loaded.take(QStringLiteral("SP"))->rows), m_spCeps);
        QCOMPARE(link.accepted(), 3);
    }

    // A link that keeps dropping ends in an error: five losses in one load are each given another
    // attach, the sixth is not.
    void theLossesOfOneLoadAreCapped_data()
    {
        QTest::addColumn<int>("cuts");
        QTest::addColumn<bool>("rows");
        QTest::newRow("five cuts") << 5 << true;
        QTest::newRow("six cuts") << 6 << false;
    }
    void theLossesOfOneLoadAreCapped()
    {
        QFETCH(int, cuts);
        QFETCH(bool, rows);
        LinkProxy link(m_server.port, {std::chrono::milliseconds(5), 8 * kMbit});
        UfLoader loader(params(link.remotePath(m_demo)));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QTime lastLoss;
        for (int cut = 0; cut < cuts; ++cut) {
            // Rows of the attempt after the last loss (the load attached anew), then the cut.
            QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(1).toInt() > 500 &&
                                         progress.last().at(4).toTime() == lastLoss,
                                     20000);
            link.cut();
            QTRY_VERIFY_WITH_TIMEOUT(progress.last().at(4).toTime() != lastLoss || !failed.isEmpty(), 5000);
            lastLoss = progress.last().at(4).toTime();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 60000);
        QCOMPARE(!loaded.isEmpty(), rows);
        if (!rows)
            QVERIFY2(failed.at(0).at(1).toString().startsWith(QLatin1String("Reading the addresses of SP")),
                     qPrintable(failed.at(0).at(1).toString()));
        QTest::qWait(800); // past a retry's pause: nothing attaches again
        QCOMPARE(link.accepted(), rows ? cuts + 1 : cuts);
    }

    // A server that cannot log anyone in for a moment (as while it shuts down, or while the users'
    // database of an alias cannot be opened) says "Error occurred during login": the load tries
    // again, as after a lost link, and ends in its rows once logins work again.
    void aLoginRefusedForAMomentIsTriedAgain()
    {
        dbbuild::BuildOptions options;
        options.readOnly = true;
        options.readers = {"CEPLEITOR"};
        const QString file = testsupport::buildDatabaseAt(m_db.path(QStringLiteral("LATER.FDB")),
                                                          testsupport::sampleRows(), options);
        QVERIFY(m_server.setAlias(QStringLiteral("later"), file));
        const QString problem = m_server.giveOwnUsers(QStringLiteral("later"), QStringLiteral("CEPLEITOR"),
                                                      QStringLiteral("leitura"));
        if (problem.contains(QLatin1String("gfix"))) QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The alias's users, which the server has not opened yet, out of its reach for a moment.
        const QString users =
            QFileInfo(m_server.securityDatabase()).path() + QStringLiteral("/later-users.fdb");
        const QString away = users + QStringLiteral(".away");
        QVERIFY(QFile::rename(users, away));
        LinkProxy link(m_server.port, {});
        ConnectionParams reader = params(link.remotePath(QStringLiteral("later")));
        reader.userName = QStringLiteral("CEPLEITOR");
        reader.password = QStringLiteral("leitura");
        UfLoader loader(reader);
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(QStringLiteral("SP"));
        QTRY_VERIFY_WITH_TIMEOUT(link.accepted() >= 2, 5000); // refused, and tried again
        QVERIFY(QFile::rename(away, users));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 20000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
        QCOMPARE(loaded.take(QStringLiteral("SP"))->rows.rowCount(), 9);
    }

    // Errors that are not about the link end the load at once, with the server's words: one
    // attach, no retry.
    void errorsNotAboutTheLinkAreNotRetried_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("statementOn");
        QTest::addColumn<QString>("says");
        QTest::newRow("wrong password") << "SYSDBA"
                                        << "not it"
                                        << "demo"
                                        << "user name and password";
        QTest::newRow("no such table") << "SYSDBA"
                                       << ""
                                       << "empty"
                                       << "Table unknown";
        QTest::newRow("no rights") << "SEMDIREITO"
                                   << "x1y2z3"
                                   << "demo"
                                   << "no permission for SELECT";
    }
    void errorsNotAboutTheLinkAreNotRetried()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, statementOn);
        QFETCH(QString, says);
        QVERIFY(m_server.execute(m_demo,
                                 "create or alter user SEMDIREITO password 'x1y2z3' using plugin Srp;\n"
                                 "commit;\n"));
        QString file = m_demo;
        if (statementOn == QLatin1String("empty")) {
            file = m_db.path(QStringLiteral("EMPTY.FDB"));
            if (!QFile::exists(file)) {
                const QString built = m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252,
                                                 QStringLiteral("EMPTY.FDB"));
                m_db.execute(built, {"drop table CEPTARN"});
            }
        }
        LinkProxy link(m_server.port, {});
        ConnectionParams p = params(link.remotePath(file));
        p.userName = user;
        if (!password.isEmpty()) p.password = password;
        UfLoader loader(p);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(QStringLiteral("SP"));
        QVERIFY(failed.wait(10000));
        QVERIFY2(failed.at(0).at(1).toString().contains(says), qPrintable(failed.at(0).at(1).toString()));
        QTest::qWait(800); // past the retry's pause: nothing attaches again
        QCOMPARE(link.accepted(), 1);
    }

    // On a server a month's update goes to a new file, which the alias is then pointed at: the file
    // the desks read is never replaced under them, and an update in its place is refused.
    void aMonthlyUpdateOnTheServerGoesToANewFile()
    {
        const auto write = [](const QString& folder, const std::map<QString, QStringList>& tables) {
            QDir().mkpath(folder);
            for (const auto& [name, lines] : tables) {
                QByteArray bytes;
                for (const QString& line : lines)
                    bytes += line.toLatin1() + "\r\n";
                QVERIFY(testsupport::writeFile(folder + QLatin1Char('/') + name, bytes));
            }
        };
        const QString edition = m_db.path(QStringLiteral("eDNE_Basico_2411"));
        write(edition, {{"LOG_LOCALIDADE.TXT", {"1@SP@São Paulo@@1@M@@S PAULO@3550308"}},
                        {"LOG_BAIRRO.TXT", {"10@SP@1@Bela Vista@B VISTA"}},
                        {"LOG_LOGRADOURO_SP.TXT", {"100@SP@1@10@@Paulista@@01310100@Avenida@S@Av Paulista"}},
                        {"LOG_GRANDE_USUARIO.TXT", {}},
                        {"LOG_UNID_OPER.TXT", {}},
                        {"LOG_CPC.TXT", {}}});
        const QString delta = m_db.path(QStringLiteral("eDNE_Delta_Basico_2412"));
        write(delta, {{"DELTA_LOG_LOGRADOURO.TXT", {"101@SP@1@10@@Augusta@@01305000@Rua@S@R Augusta@INS@"}},
                      {"DELTA_LOG_BAIRRO.TXT", {"10@SP@1@Bela Vista Nova@B V NOVA@UPD"}}});
        const QString old = m_server.remotePath(m_db.path(QStringLiteral("CEPTARN-2411.FDB")));
        const QString updated = m_server.remotePath(m_db.path(QStringLiteral("CEPTARN-2412.FDB")));
        const auto mkdb = [this](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ISC_PASSWORD"), m_server.password);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(CEPTARN_MKDB), args);
            p.waitForFinished(120000);
            return std::make_pair(p.exitCode(),
                                  QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
        };
        auto [status, out] = mkdb({QStringLiteral("--from"), QStringLiteral("directory"), edition, old});
        QVERIFY2(status == 0, qPrintable(out));
        std::tie(status, out) = mkdb({QStringLiteral("--update"), delta, old});
        QCOMPARE(status, 2);
        QVERIFY2(out.contains(QStringLiteral("is not updated in place")), qPrintable(out));
        std::tie(status, out) = mkdb({QStringLiteral("--update"), delta, old, updated});
        QVERIFY2(status == 0 && out.contains(QStringLiteral("with the update of 12/2024")), qPrintable(out));
        const auto rows = [this](const QString& database) {
            addressdb::Connection connection(params(database));
            connection.open();
            addressdb::Transaction transaction(connection);
            addressdb::FilteredRows query;
            query.setRows(
                addressdb::fetchRows(connection, transaction, "select CEP, BAIRRO from CEPTARN", {}));
            return testsupport::OpenQuery::columnOf(query, QStringLiteral("CEP")) +
                   testsupport::OpenQuery::columnOf(query, QStringLiteral("BAIRRO"));
        };
        QCOMPARE(rows(old), (QStringList{"01310100", "BELA VISTA"}));
        QCOMPARE(rows(updated), (QStringList{"01310100", "01305000", "BELA VISTA NOVA", "BELA VISTA NOVA"}));
    }

    // The office's set-up as the README gives it: the desks' reader kept in a security database of
    // the address database's alias (marked read-only once the reader is made), each build made
    // read-only with the reader granted. The reader loads, and cannot change its password however
    // it tries (on the alias, on its users' database, on any other database of the server); across
    // the monthly swap (the alias pointed at the new build while desks hold attachments on the old)
    // it keeps its access and loads the new rows.
    void theReaderOfAnOfficeSetUp()
    {
        dbbuild::BuildOptions options;
        options.readOnly = true;
        options.readers = {"CEPLEITOR"};
        std::vector<testsupport::Row> rows = testsupport::sampleRows();
        const QString first =
            testsupport::buildDatabaseAt(m_db.path(QStringLiteral("CEPTARN-2026-12.FDB")), rows, options);
        rows.push_back({"01999000", "RUA NOVA DA SEGUNDA EDIÇÃO", "CENTRO", "SÃO PAULO", "SP"});
        const QString second =
            testsupport::buildDatabaseAt(m_db.path(QStringLiteral("CEPTARN-2027-01.FDB")), rows, options);

        QVERIFY(m_server.setAlias(QStringLiteral("ceptarn-ro"), first));
        const QString problem = m_server.giveOwnUsers(QStringLiteral("ceptarn-ro"),
                                                      QStringLiteral("CEPLEITOR"), QStringLiteral("leitura"));
        if (problem.contains(QLatin1String("gfix"))) QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        ConnectionParams reader = params(m_server.remotePath(QStringLiteral("ceptarn-ro")));
        reader.userName = QStringLiteral("CEPLEITOR");
        reader.password = QStringLiteral("leitura");
        QVERIFY(testsupport::waitUntilReady(reader));

        // A writable database of the server, as an office has others: its users are the server's.
        const QString other =
            m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("OTHER.FDB"));
        for (const QString& database :
             {QStringLiteral("ceptarn-ro"), QStringLiteral("ceptarn-ro-users"), other}) {
            QProcess isql;
            isql.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
                       {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("CEPLEITOR"),
                        QStringLiteral("-password"), QStringLiteral("leitura"),
                        m_server.remotePath(database)});
            QVERIFY(isql.waitForStarted());
            isql.write("alter current user set password 'mudada';\ncommit;\n");
            isql.closeWriteChannel();
            QVERIFY(isql.waitForFinished(30000));
            const QByteArray said = isql.readAllStandardError();
            QVERIFY2(said.contains("Statement failed"),
                     qPrintable(database + QLatin1Char(':') + QString::fromUtf8(said)));
        }
        swapUnderDesks(QStringLiteral("ceptarn-ro"), first, second, reader);
        ConnectionParams changed = reader;
        changed.password = QStringLiteral("mudada");
        QVERIFY_THROWS_EXCEPTION(addressdb::DatabaseError, UfLoader::probe(changed));
    }

    // The procedure for replacing the database on a server with desks attached: an alias in the
    // server's databases.conf, pointed at a new file. An attachment held on the old file (a desk
    // mid-load, an administrator's isql) keeps it; every new load reads the new one.
    void aDatabaseReplacedUnderItsAlias()
    {
        const QString first =
            m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("CEPTARN-1.FDB"));
        std::vector<testsupport::Row> rows = testsupport::sampleRows();
        rows.push_back({"01999000", "RUA NOVA DA SEGUNDA EDIÇÃO", "CENTRO", "SÃO PAULO", "SP"});
        const QString second = m_db.build(rows, dbbuild::Charset::Win1252, QStringLiteral("CEPTARN-2.FDB"));

        QVERIFY(m_server.setAlias(QStringLiteral("ceptarn"), first));
        swapUnderDesks(QStringLiteral("ceptarn"), first, second,
                       params(m_server.remotePath(QStringLiteral("ceptarn"))));
    }

private:
    // Desks on `alias`, which names `first`: one loads SP, and an attachment holds the file as a
    // desk mid-load does while the alias is pointed at `second` (`first`'s rows and 01999000). The
    // desk and one started now load the new rows, the held attachment staying; once it lets go of
    // `first`, the file can be removed.
    void swapUnderDesks(const QString& alias, const QString& first, const QString& second,
                        const ConnectionParams& desk)
    {
        UfLoader loader(desk);
        const int before = loadAll(loader, QStringLiteral("SP")).value_or(RowStore()).rowCount();
        QVERIFY(before > 0);
        addressdb::Connection held(desk);
        held.open();
        addressdb::Transaction open(held);
        open.start();

        QTest::qWait(1100); // the server tells a changed databases.conf by its time, in whole seconds
        QVERIFY(m_server.setAlias(alias, second));
        UfLoader newDesk(desk);
        for (UfLoader* l : {&loader, &newDesk}) {
            const std::optional<RowStore> after = loadAll(*l, QStringLiteral("SP"));
            QVERIFY(after);
            QCOMPARE(after->rowCount(), before + 1);
            QVERIFY(ceps(*after).contains(QStringLiteral("01999000")));
        }
        QVERIFY(held.isConnected());
        open.commit();
        held.close();
        QVERIFY(QFile::remove(first));
        QCOMPARE(loadAll(loader, QStringLiteral("SP")).value_or(RowStore()).rowCount(), before + 1);
    }

    // The rows of threeFiles(), built once for each kind; empty when it cannot be made.
    enum class Build { Writable, ReadOnly, ReadOnlyWithoutPlan };
    QString threeFilesDatabase(Build build)
    {
        QString& file = m_threeFiles[int(build)];
        if (!file.isEmpty()) return file;
        dbbuild::BuildOptions options;
        options.readOnly = build == Build::ReadOnly;
        const QString path = m_db.path(QStringLiteral("PARTS-%1.FDB").arg(int(build)));
        testsupport::buildDatabaseAt(path, threeFiles(), options);
        if (build == Build::ReadOnlyWithoutPlan) {
            // A writable build marked read-only by the administrator's tool.
            const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
            if (gfix.isEmpty() ||
                QProcess::execute(gfix, {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                         QStringLiteral("-mode"), QStringLiteral("read_only"), path}) != 0)
                return {};
        }
        file = path;
        if (build == Build::ReadOnly) {
            UfLoader embedded(testsupport::embeddedParams(file));
            m_threeFilesSp = loadAll(embedded, QStringLiteral("SP"));
        }
        return file;
    }

    ConnectionParams params(const QString& database) const
    {
        ConnectionParams p = testsupport::embeddedParams(database);
        p.password = m_server.password;
        p.attachTimeout = std::chrono::seconds(5);
        p.stallTimeout = std::chrono::seconds(2);
        return p;
    }

    testsupport::TestDatabase m_db;
    testsupport::OfficeServer m_server;
    QString m_demo;
    QStringList m_spCeps;
    QString m_threeFiles[3];
    std::optional<RowStore> m_threeFilesSp; // SP of either, loaded whole
};

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
