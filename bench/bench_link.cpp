// Loading one UF from an office's server over a slower link than loopback: a private server, and
// between it and the load a proxy that delays each way and caps the bandwidth (the tests' own
// LinkProxy), plain or with the link compressed. The load is the loader's: attach, fetch with its
// row count kept for the progress, detach.
//
// Arguments: one-way delay in ms, Mbit/s (0: no cap), compressed (0/1). Counters: MB from the
// server (MB_moved) and rows.

#include "Connection.h"
#include "DatabaseWriter.h"
#include "DemoData.h"
#include "LinkProxy.h"
#include "OfficeServer.h"
#include "RowFetch.h"
#include "UfLoader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The server and the database it serves: CEPTARN_BENCH_DB (a copy of its own: the server opens
// it) or the demo set built at start; CEPTARN_BENCH_UF (default SP).
struct LinkFixture {
    LinkFixture()
    {
        const char* given = std::getenv("CEPTARN_BENCH_DB");
        database = given ? QString::fromUtf8(given) : dir.filePath(QStringLiteral("CEPTARN.FDB"));
        if (!given) {
            dbbuild::DemoData data;
            dbbuild::buildDatabase(database.toStdString(), {},
                                   [&](dbbuild::AddressRow& row) { return data.next(row); });
        }
        const char* uf = std::getenv("CEPTARN_BENCH_UF");
        statement = addressdb::UfLoader::ufStatement(QString::fromUtf8(uf ? uf : "SP")).toUtf8();
        problem = server.start();
        if (problem.isEmpty() && !testsupport::waitUntilReady(params(server.remotePath(database))))
            problem = QStringLiteral("the server did not answer");
    }

    addressdb::ConnectionParams params(const QString& path) const
    {
        addressdb::ConnectionParams p;
        p.database = path;
        p.userName = QStringLiteral("SYSDBA");
        p.password = server.password;
        p.vendorLib = QStringLiteral("libfbclient.so.2");
        return p;
    }

    static LinkFixture& instance()
    {
        static LinkFixture f;
        return f;
    }

    QTemporaryDir dir;
    QString database;
    QByteArray statement;
    testsupport::OfficeServer server;
    QString problem;
};

void BM_LinkLoad(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    const testsupport::LinkProxy::Shape shape{std::chrono::milliseconds(state.range(0)),
                                              static_cast<double>(state.range(1)) * 1e6};
    testsupport::LinkProxy link(f.server.port, shape);
    addressdb::ConnectionParams params = f.params(link.remotePath(f.database));
    params.wireCompression = state.range(2) != 0;
    int rows = 0;
    for (auto _ : state) {
        link.resetCounts();
        std::atomic<int> fetched{0};
        std::atomic<bool> cancelled{false};
        addressdb::FetchControl control;
        control.fetched = &fetched;
        control.cancelled = &cancelled;
        addressdb::Connection c(params);
        c.open();
        addressdb::Transaction t(c);
        rows = addressdb::fetchRows(c, t, f.statement, {}, control).rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["MB_moved"] = static_cast<double>(link.bytesToClient()) / 1e6;
}

} // namespace

// A 15 ms (one-way) link at full speed, and 40 ms at 4 Mbit/s; each plain and compressed.
BENCHMARK(BM_LinkLoad)
    ->Args({15, 0, 0})
    ->Args({15, 0, 1})
    ->Args({40, 4, 0})
    ->Args({40, 4, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the fixture's server waits with Qt's event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
