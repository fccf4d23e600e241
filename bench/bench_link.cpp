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
#include "LoaderThreads.h"
#include "OfficeServer.h"
#include "RowFetch.h"
#include "UfLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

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
            dbbuild::BuildOptions options;
            options.readOnly = true; // what the desk cache keeps
            dbbuild::buildDatabase(database.toStdString(), options,
                                   [&](dbbuild::AddressRow& row) { return data.next(row); });
        }
        const char* named = std::getenv("CEPTARN_BENCH_UF");
        uf = QString::fromUtf8(named ? named : "SP");
        statement = addressdb::UfLoader::ufStatement(uf).toUtf8();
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
    QString uf;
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

// Chooses `uf` on `loader` and waits for its rows, as the window gets them; false when it failed.
bool loadUf(addressdb::UfLoader& loader, const QString& uf)
{
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&loader, &addressdb::UfLoader::loaded, &loop, &QEventLoop::quit);
    QObject::connect(&loader, &addressdb::UfLoader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    loader.load(uf);
    loop.exec();
    std::optional<addressdb::RowStore> rows = loader.take(uf);
    if (rows) loader.recycle(std::move(*rows));
    return !failed && rows;
}

// The loader's first load of a UF over the link, from the UF chosen to its rows in hand: with the
// desk cache on (the build checked, the UF's file written; the cache folder empty each time) or
// off. Arguments: one-way delay in ms, cache on (0/1).
void BM_LinkFirstLoad(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    testsupport::LinkProxy link(f.server.port, {std::chrono::milliseconds(state.range(0)), 0});
    addressdb::ConnectionParams params = f.params(link.remotePath(f.database));
    QTemporaryDir cache;
    params.cacheFolder = cache.path();
    if (state.range(1) == 0) params.cacheMemoryBytes = params.cacheDiskBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(cache.path()).removeRecursively();
        auto loader = std::make_unique<addressdb::UfLoader>(params);
        state.ResumeTiming();
        if (!loadUf(*loader, f.uf)) state.SkipWithError("the load failed");
        state.PauseTiming();
        loader.reset();
        testsupport::allLoaderThreadsEnded(); // the file written before the next first load
        state.ResumeTiming();
    }
}

// A UF chosen again over the link: kept in memory (the same loader), or in the cache folder (a
// loader just started, as a program started again). Arguments: one-way delay in ms, from the
// folder (0/1).
void BM_LinkChosenAgain(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    testsupport::LinkProxy link(f.server.port, {std::chrono::milliseconds(state.range(0)), 0});
    addressdb::ConnectionParams params = f.params(link.remotePath(f.database));
    QTemporaryDir cache;
    params.cacheFolder = cache.path();
    auto loader = std::make_unique<addressdb::UfLoader>(params);
    if (!loadUf(*loader, f.uf)) state.SkipWithError("the first load failed");
    testsupport::allLoaderThreadsEnded();
    for (auto _ : state) {
        if (state.range(1) != 0) {
            state.PauseTiming();
            loader = std::make_unique<addressdb::UfLoader>(params);
            state.ResumeTiming();
        }
        if (!loadUf(*loader, f.uf)) state.SkipWithError("the load failed");
        if (loader->lastSource() == addressdb::UfLoader::Source::Database) state.SkipWithError("not kept");
    }
}

} // namespace

// The desk cache over a 15 ms link: a first load with it and without it, a UF chosen again.
BENCHMARK(BM_LinkFirstLoad)
    ->Args({15, 0})
    ->Args({15, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_LinkChosenAgain)
    ->Args({15, 0})
    ->Args({15, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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
