// The loader on its own: the rows of one UF loaded on a thread of their own and handed over once,
// a cancel, a UF changed mid-load, the waits on a server that stops answering (a private server on
// loopback, paused with SIGSTOP), and the buffers of rows no longer shown filled again.

#include "addressdb/database/Connection.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/database/UfParts.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/PageStretch.h"
#include "support/LoaderThreads.h"
#include "support/OfficeServer.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using addressdb::ConnectionParams;
using addressdb::LoadedRows;
using addressdb::RowStore;
using addressdb::UfLoader;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// One column of the rows, NULL as "<null>".
QStringList column(const RowStore& rows, const char* name)
{
    const int c = rows.columnIndex(name);
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values << (rows.isNull(r, c) ? QStringLiteral("<null>") : QString::fromUtf8(rows.text(r, c)));
    return values;
}

// The CEPs of `uf` in the sample rows, in the order they were stored.
QStringList sampleCeps(const QString& uf)
{
    QStringList ceps;
    for (const testsupport::Row& row : testsupport::sampleRows())
        if (row[4] && QString::fromStdString(*row[4]) == uf)
            ceps << (row[0] ? QString::fromStdString(*row[0]) : QStringLiteral("<null>"));
    return ceps;
}

} // namespace

class TestUfLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_file = m_db.build(testsupport::sampleRows()); }
    void cleanup() { QVERIFY(testsupport::allLoaderThreadsEnded()); }

    void theStatementOfAUf_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("statement");
        QTest::newRow("UF") << "SP"
                            << "select * from CEPTARN \n WHERE (UF = 'SP')";
        QTest::newRow("quote doubled") << "S'P"
                                       << "select * from CEPTARN \n WHERE (UF = 'S''P')";
    }
    void theStatementOfAUf()
    {
        QFETCH(QString, uf);
        QFETCH(QString, statement);
        QCOMPARE(UfLoader::ufStatement(uf), statement);
    }

    // Whatever the UF text holds, it is compared with the UF column and nothing else.
    void theRowsOfOneUf_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::newRow("SP") << "SP";
        QTest::newRow("RJ") << "RJ";
        QTest::newRow("none such") << "XX";
        QTest::newRow("quote") << "S'";
        QTest::newRow("SQL text") << "') OR ('1'='1";
    }
    void theRowsOfOneUf()
    {
        QFETCH(QString, uf);
        UfLoader loader(testsupport::embeddedParams(m_file));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(uf);
        QVERIFY(loader.isLoading(uf));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(loaded.ufs().at(0), uf);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!loader.isLoading());

        std::optional<LoadedRows> rows = loaded.take(uf);
        QVERIFY(rows);
        QCOMPARE(column(rows->rows, "CEP"), sampleCeps(uf));
        QVERIFY(!loaded.take(uf)); // handed over once

        // Nothing was changed or broken: the next load reads the other UF as ever.
        loader.load(QStringLiteral("RJ"));
        QVERIFY(loaded.wait(10000));
        QCOMPARE(column(loaded.take(QStringLiteral("RJ"))->rows, "CEP"), sampleCeps(QStringLiteral("RJ")));
        QCOMPARE(failed.size(), 0);
    }

    void aCancelledLoadSaysNothing()
    {
        UfLoader loader(testsupport::embeddedParams(m_file));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(QStringLiteral("SP"));
        loader.cancel();
        QVERIFY(!loader.isLoading());
        QVERIFY(testsupport::allLoaderThreadsEnded());
        QTest::qWait(100); // anything posted from the load's thread has arrived by now
        QCOMPARE(loaded.size(), 0);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!loaded.take(QStringLiteral("SP")));
    }

    // Only the UF asked for last is loaded; asking again for it while it loads starts nothing new.
    void aUfChangedMidLoad()
    {
        UfLoader loader(testsupport::embeddedParams(m_file));
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(QStringLiteral("SP"));
        loader.load(QStringLiteral("RJ"));
        loader.load(QStringLiteral("RJ"));
        QVERIFY(!loader.isLoading(QStringLiteral("SP")));
        QVERIFY(loaded.wait(10000));
        QVERIFY(testsupport::allLoaderThreadsEnded());
        QTest::qWait(100);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.ufs().at(0), QStringLiteral("RJ"));

        QVERIFY(!loaded.take(QStringLiteral("SP")));
        std::optional<LoadedRows> rows = loaded.take(QStringLiteral("RJ"));
        QVERIFY(rows);
        QCOMPARE(column(rows->rows, "CEP"), sampleCeps(QStringLiteral("RJ")));
        QCOMPARE(failed.size(), 0);
    }

    // Rows no longer shown lend their buffers to the next load, which gives the same rows.
    void recycledBuffersAreFilledAgain()
    {
        std::vector<testsupport::Row> many;
        for (int i = 0; i < 30000; ++i)
            many.push_back(
                {QStringLiteral("3%1").arg(i, 7, 10, QLatin1Char('0')).toStdString(),
                 QStringLiteral("RUA %1 DE UM NOME BEM COMPRIDO PARA OCUPAR ESPAÇO").arg(i).toStdString(),
                 "CENTRO", "BELO HORIZONTE", "MG"});
        const QString file = m_db.build(many, dbbuild::Charset::Win1252, QStringLiteral("many.FDB"));
        UfLoader loader(testsupport::embeddedParams(file));
        testsupport::Arrivals loaded(loader);
        const QString mg = QStringLiteral("MG");

        loader.load(mg);
        QVERIFY(loaded.wait(20000));
        RowStore first = std::move(loaded.take(mg)->rows);
        const int street = first.columnIndex("LOGRADOURO");
        const QStringList streets = column(first, "LOGRADOURO");
        const char* buffer = first.columnBytes(street).data();
        QCOMPARE(streets.size(), 30000);

        loader.recycle(std::move(first));
        loader.load(mg);
        QVERIFY(loaded.wait(20000));
        const RowStore second = std::move(loaded.take(mg)->rows);
        // A stretch refills in place; on the heap (Windows, the ThreadSanitizer build) a refilled
        // buffer may move, and only its rows say it was filled right.
        if (addressdb::makesStretches())
            QCOMPARE(static_cast<const void*>(second.columnBytes(street).data()),
                     static_cast<const void*>(buffer));
        QCOMPARE(column(second, "LOGRADOURO"), streets);
        QCOMPARE(column(second, "CEP").first(), QStringLiteral("30000000"));
    }

    // A server that stops answering, while attaching or once the rows are on their way: the load
    // fails when the wait is over (by the loader's clock, which the test moves past it), naming the
    // server and what did not answer; its thread, told to cancel, ends once the server answers
    // again, and nothing more is said.
    void aSilentServer_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("what");
        QTest::newRow("attaching") << false << "connecting";
        QTest::newRow("sending rows") << true << "sending the addresses of SP";
    }
    void aSilentServer()
    {
        QFETCH(bool, attached);
        QFETCH(QString, what);
        startServer();
        // Its first row comes after 20 s: time enough to pause the server once attached.
        ConnectionParams params = serverParams(attached ? slowFile() : m_file);
        auto clock = std::make_shared<addressdb::LoadClock>();
        UfLoader loader(params, nullptr, clock);
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        if (!attached) QVERIFY(m_server->pause());
        loader.load(QStringLiteral("SP"));
        if (attached) {
            QTest::qWait(1000);
            QVERIFY(m_server->pause());
        }
        QTest::qWait(300);
        QCOMPARE(failed.size(), 0);          // silent, but not for the whole wait yet
        clock->advance(params.stallTimeout); // as long as the attach wait
        QVERIFY(failed.wait(1000));          // at the next look, a few times a second
        m_server->resume();
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("SP"));
        QCOMPARE(failed.at(0).at(1).toString(),
                 QStringLiteral("The database server \"127.0.0.1/%1\" did not answer within 2 s (%2).")
                     .arg(m_server->port)
                     .arg(what));
        QVERIFY(!loader.isLoading());
        QVERIFY(testsupport::allLoaderThreadsEnded());
        QTest::qWait(100);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(loaded.size(), 0);
    }

    // A server down for longer than the stall wait while a load runs (attached, before its first
    // row): the attach is tried again until the attach wait is over, and the load ends in its rows.
    // The outage lasts 5 s by the loader's clock, which the test moves once the loss is seen.
    void aServerDownMidLoadIsWaitedForTheAttachWait()
    {
        startServer();
        ConnectionParams params = serverParams(trickleFile());
        params.attachTimeout = std::chrono::seconds(10);
        auto clock = std::make_shared<addressdb::LoadClock>();
        UfLoader loader(params, nullptr, clock);
        testsupport::Arrivals loaded(loader);
        QSignalSpy failed(&loader, &UfLoader::failed);
        QSignalSpy progress(&loader, &UfLoader::progress);
        loader.load(QStringLiteral("SP"));
        QTest::qWait(500);
        // Ended at once: a server asked to stop may first send the rows it is making.
        m_server->crash();
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(progress.begin(), progress.end(),
                        [](const QList<QVariant>& p) { return p.at(4).toTime().isValid(); }),
            5000);
        clock->advance(std::chrono::seconds(5));
        QTest::qWait(700);         // an attach tried again since
        QVERIFY(loaded.isEmpty()); // the server went down before the rows came
        QVERIFY(m_server->restart());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || !failed.isEmpty(), 20000);
        QCOMPARE(failed.isEmpty() ? QString() : failed.at(0).at(1).toString(), QString());
        QCOMPARE(column(loaded.take(QStringLiteral("SP"))->rows, "CEP"), sampleCeps(QStringLiteral("SP")));
    }

    // A load or the start-up check that the client library refuses: its words come after what was
    // being done and on which database, the server's port or the file included, never the password.
    void aRefusalSaysWhatWasDoneWhere_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("doing");
        QTest::addColumn<QString>("library");
        const QString nobody =
            QStringLiteral("127.0.0.1/%1:/srv/CEPTARN.FDB").arg(testsupport::freeLoopbackPort());
        QTest::newRow("nothing on the port") << nobody << "Connecting to"
                                             << "Unable to complete network request";
        QTest::newRow("no such file") << m_db.path(QStringLiteral("none/CEPTARN.FDB")) << "Opening"
                                      << "I/O error";
        const QString noTable =
            m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("notable.FDB"));
        m_db.execute(noTable, {"drop table CEPTARN"});
        QTest::newRow("no address table") << noTable << "Reading the addresses of SP from"
                                          << "CEPTARN";
    }
    void aRefusalSaysWhatWasDoneWhere()
    {
        QFETCH(QString, database);
        QFETCH(QString, doing);
        QFETCH(QString, library);
        ConnectionParams params = testsupport::embeddedParams(database);
        params.password = QStringLiteral("s3cr3t-pw");
        const QString prefix =
            QStringLiteral("%1 the address database \"%2\" failed:\n").arg(doing, database);

        UfLoader loader(params);
        QSignalSpy failed(&loader, &UfLoader::failed);
        loader.load(QStringLiteral("SP"));
        QVERIFY(failed.wait(15000));
        const QString message = failed.at(0).at(1).toString();
        QVERIFY2(message.startsWith(prefix) && message.contains(library), qPrintable(message));
        QVERIFY(!message.contains(params.password));

        if (doing.startsWith(QLatin1String("Reading"))) return; // the start-up check reads nothing
        QString refused;
        try {
            UfLoader::probe(params);
        } catch (const addressdb::DatabaseError& e) {
            refused = QString::fromUtf8(e.what());
        }
        QVERIFY2(refused.startsWith(prefix) && refused.contains(library), qPrintable(refused));
    }

    void theStartUpCheckOnASilentServer()
    {
        startServer();
        QVERIFY(m_server->pause());
        QElapsedTimer waited;
        waited.start();
        QString message;
        try {
            UfLoader::probe(serverParams(m_file));
        } catch (const addressdb::DatabaseError& e) {
            message = QString::fromUtf8(e.what());
        }
        const qint64 ms = waited.elapsed();
        m_server->resume();
        QVERIFY2(ms >= 1900 && ms < 10000, qPrintable(QString::number(ms)));
        QCOMPARE(message, QStringLiteral("The database server \"127.0.0.1/%1\" did not answer within 2 s "
                                         "(connecting).")
                              .arg(m_server->port));
        UfLoader::probe(serverParams(m_file)); // answering again
    }

    // Where the builder cuts a UF for a load in parts, from its CEPs in the order they are stored:
    // replaying the runs over the CEP ranges gives back that order, and the parts are about even.
    void thePlanOfALoadInParts_data()
    {
        QTest::addColumn<std::vector<std::string>>("ceps");
        QTest::addColumn<int>("parts"); // 0: loaded whole
        QTest::addColumn<int>("runs");
        const auto cep = [](int i) {
            return QStringLiteral("%1").arg(1000000 + i, 8, 10, QLatin1Char('0')).toStdString();
        };
        std::vector<std::string> sorted, files, repeated, alternating, small;
        for (int i = 0; i < 40000; ++i)
            sorted.push_back(cep(i));
        // Three files one after another, each in CEP order over the whole range, as the dump's are.
        for (int f = 0; f < 3; ++f)
            for (int i = 0; i < 16000; ++i)
                files.push_back(cep(i * 3 + f));
        // Long runs of one CEP (a large street): a cut never splits a CEP.
        for (int i = 0; i < 40000; ++i)
            repeated.push_back(cep(i / 5000));
        // Rows that take turns between the ends of the range all along.
        for (int i = 0; i < 40000; ++i)
            alternating.push_back(cep(i % 2 ? 40000 - i : i));
        for (int i = 0; i < 7999; ++i)
            small.push_back(cep(i));
        QTest::newRow("in CEP order") << sorted << 10 << 10;
        QTest::newRow("three files") << files << 12 << 36;
        QTest::newRow("long runs of one CEP") << repeated << 8 << 8;
        QTest::newRow("taking turns") << alternating << 0 << 0;
        QTest::newRow("too small for parts") << small << 0 << 0;
        QTest::newRow("one CEP") << std::vector<std::string>(40000, cep(7)) << 0 << 0;
    }
    void thePlanOfALoadInParts()
    {
        QFETCH(std::vector<std::string>, ceps);
        QFETCH(int, parts);
        QFETCH(int, runs);
        const dbbuild::LoadPlan plan = dbbuild::loadPlan(ceps);
        QCOMPARE(parts ? int(plan.cuts.size()) + 1 : 0, parts);
        QCOMPARE(int(plan.runs.size()), runs);
        if (!parts) return;
        QVERIFY(std::is_sorted(plan.cuts.begin(), plan.cuts.end()) &&
                std::adjacent_find(plan.cuts.begin(), plan.cuts.end()) == plan.cuts.end());
        std::vector<std::size_t> rows(plan.cuts.size() + 1, 0);
        std::size_t at = 0;
        for (const auto& [part, count] : plan.runs) {
            for (std::size_t i = 0; i < count; ++i, ++at) {
                QVERIFY(at < ceps.size());
                const std::size_t range =
                    std::upper_bound(plan.cuts.begin(), plan.cuts.end(), ceps[at]) - plan.cuts.begin();
                QCOMPARE(range, part);
            }
            rows[part] += count;
        }
        QCOMPARE(at, ceps.size());
        const auto [fewest, most] = std::minmax_element(rows.begin(), rows.end());
        QVERIFY2(*most <= *fewest * 3 / 2, qPrintable(QStringLiteral("%1 to %2").arg(*fewest).arg(*most)));
    }

    // A read-only build's plan read back: a UF stored in some parts, loaded in at most the parts
    // asked (neighbouring ranges taken together), gives the rows of the UF's own statement, in its
    // order, once its parts' rows are joined; a UF too small for parts has its rows counted.
    void aPlanReadBackInTheParts_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("asked");
        QTest::newRow("6 stored, 6 asked") << 6 << 6;
        QTest::newRow("7 stored, 6 asked") << 7 << 6;
        QTest::newRow("13 stored, 6 asked") << 13 << 6;
        QTest::newRow("7 stored, 4 asked") << 7 << 4;
    }
    void aPlanReadBackInTheParts()
    {
        QFETCH(int, stored);
        QFETCH(int, asked);
        // Three files one after another, each in CEP order over the whole range (as the dump's
        // are), so that the order of the rows is not CEP order; the builder cuts one part for each
        // 4,000 rows; and a few rows of RJ.
        const int rows = stored * int(dbbuild::kLoadPlanPartRows);
        std::vector<testsupport::Row> all;
        for (int f = 0; f < 3; ++f)
            for (int i = f; i < rows; i += 3)
                all.push_back(
                    {QStringLiteral("%1").arg(1000000 + i * 11, 8, 10, QLatin1Char('0')).toStdString(),
                     "RUA " + std::to_string(i), "CENTRO", "SÃO PAULO", "SP"});
        for (const char* cep : {"20000001", "20000002", "20000003"})
            all.push_back({cep, "RUA DO OUVIDOR", "CENTRO", "RIO DE JANEIRO", "RJ"});
        dbbuild::BuildOptions options;
        options.readOnly = true;
        const QString file = testsupport::buildDatabaseAt(
            m_db.path(QStringLiteral("plan-%1-%2.FDB").arg(stored).arg(asked)), all, options);

        addressdb::Connection connection(testsupport::embeddedParams(file));
        connection.open();
        addressdb::Transaction transaction(connection);
        const addressdb::UfParts parts =
            addressdb::ufParts(connection, transaction, QStringLiteral("SP"), asked);
        QCOMPARE(int(parts.statements.size()), std::min(stored, asked));
        QCOMPARE(parts.rows, rows);
        std::vector<RowStore> fetched;
        for (const QByteArray& statement : parts.statements) {
            addressdb::Transaction partTransaction(connection);
            fetched.push_back(addressdb::fetchRows(connection, partTransaction, statement, RowStore()));
        }
        RowStore spare;
        const std::optional<RowStore> joined = addressdb::joinParts(fetched, parts.runs, spare);
        QVERIFY(joined);
        addressdb::Transaction wholeTransaction(connection);
        const RowStore whole = addressdb::fetchRows(
            connection, wholeTransaction, UfLoader::ufStatement(QStringLiteral("SP")).toUtf8(), RowStore());
        QCOMPARE(column(*joined, "CEP"), column(whole, "CEP"));

        addressdb::Transaction rjTransaction(connection);
        const addressdb::UfParts rj =
            addressdb::ufParts(connection, rjTransaction, QStringLiteral("RJ"), asked);
        QVERIFY(rj.statements.empty());
        QCOMPARE(rj.rows, 3);
    }

    // The parts' rows joined run by run: cells, NULLs and their order as the runs say; parts that
    // are not the runs' rows join nothing.
    void partsJoinedRunByRun()
    {
        const auto part = [](const std::vector<std::pair<const char*, const char*>>& cells) {
            RowStore rows({"CEP", "BAIRRO"});
            for (const auto& [cep, district] : cells) {
                rows.appendCell(0, cep);
                if (district)
                    rows.appendCell(1, district);
                else
                    rows.appendNull(1);
                rows.endRow();
            }
            return rows;
        };
        const auto make = [&] {
            std::vector<RowStore> parts;
            parts.push_back(part({{"01000001", "SÉ"}, {"01000002", nullptr}, {"01000003", ""}}));
            parts.push_back(part({{"05000001", "LAPA"}, {"05000002", "BUTANTÃ"}, {"05000003", nullptr}}));
            return parts;
        };
        std::vector<RowStore> parts = make();
        RowStore spare = part({{"99999999", "OLD ROWS"}});
        const std::optional<RowStore> joined =
            addressdb::joinParts(parts, {{1, 2}, {0, 1}, {1, 1}, {0, 2}}, spare);
        QVERIFY(joined);
        QCOMPARE(column(*joined, "CEP"),
                 QStringList({"05000001", "05000002", "01000001", "05000003", "01000002", "01000003"}));
        QCOMPARE(column(*joined, "BAIRRO"), QStringList({"LAPA", "BUTANTÃ", "SÉ", "<null>", "<null>", ""}));

        for (const std::vector<addressdb::UfParts::Run>& runs :
             {std::vector<addressdb::UfParts::Run>{{0, 3}, {1, 2}}, {{0, 3}, {1, 4}}, {{0, 3}, {2, 3}}}) {
            parts = make();
            spare = part({{"99999999", "OLD ROWS"}});
            QVERIFY(!addressdb::joinParts(parts, runs, spare));
            QCOMPARE(column(spare, "CEP"), QStringList({"99999999"}));
        }
    }

private:
    void startServer()
    {
        // A test that failed while its server was down leaves it so: the next one starts it again.
        if (m_server && !m_server->isRunning()) {
            QVERIFY(m_server->restart());
            QVERIFY(testsupport::waitUntilReady(serverParams(m_file)));
        }
        if (m_server) return;
        m_server = std::make_unique<testsupport::OfficeServer>();
        const QString problem = m_server->start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(testsupport::waitUntilReady(serverParams(m_file)));
    }

    ConnectionParams serverParams(const QString& file) const
    {
        ConnectionParams params = testsupport::embeddedParams(m_server->remotePath(file));
        params.password = m_server->password;
        params.attachTimeout = std::chrono::seconds(2);
        params.stallTimeout = std::chrono::seconds(2);
        return params;
    }

    // A database whose CEPTARN keeps the server busy for 20 s before its first row.
    QString slowFile()
    {
        const QString file =
            m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("slow.FDB"));
        m_db.execute(file,
                     {"drop table CEPTARN",
                      "create procedure SLOW_ROWS returns (UF char(2)) as "
                      "declare started timestamp; declare turns bigint = 0; "
                      "begin started = cast('NOW' as timestamp); "
                      "while (datediff(millisecond from started to cast('NOW' as timestamp)) < 20000) do "
                      "turns = turns + 1; "
                      "UF = 'SP'; suspend; end",
                      "create view CEPTARN as select UF from SLOW_ROWS"});
        return file;
    }

    // The sample's CEPs and UFs behind a CEPTARN whose first row comes 1 s after it is asked for
    // (within the stall wait).
    QString trickleFile()
    {
        const QString file =
            m_db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("trickle.FDB"));
        m_db.execute(file,
                     {"create table ADDRESSES (CEP varchar(8), UF char(2))",
                      "insert into ADDRESSES select CEP, UF from CEPTARN", "drop table CEPTARN",
                      "create procedure LATE_ROWS returns (CEP varchar(8), UF char(2)) as "
                      "declare started timestamp; declare turns bigint = 0; "
                      "begin started = cast('NOW' as timestamp); "
                      "while (datediff(millisecond from started to cast('NOW' as timestamp)) < 1000) do "
                      "turns = turns + 1; "
                      "for select CEP, UF from ADDRESSES into :CEP, :UF do suspend; end",
                      "create view CEPTARN as select CEP, UF from LATE_ROWS"});
        return file;
    }

    testsupport::TestDatabase m_db;
    QString m_file;
    std::unique_ptr<testsupport::OfficeServer> m_server;
};

QTEST_GUILESS_MAIN(TestUfLoader)
#include "tst_ufloader.moc"
