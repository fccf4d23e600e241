// Loading one UF: the fetch into the window's rows (row store) beside the client library's bare fetch
// loop over the same statement, which is the floor.
//

#include "BenchDatabase.h"
#include "RatioReporter.h"
#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/StreetIndex.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

using Fixture = BenchDatabase;
Fixture& fixture()
{
    return BenchDatabase::instance();
}

void BM_BareFetchLoop(benchmark::State& state)
{
    Fixture& f = fixture();
    addressdb::ClientLibrary& lib = f.connection->client();
    const QByteArray sql = (QStringLiteral("select * from CEPTARN \n") + f.ufLiteral).toUtf8();
    std::size_t rows = 0;
    for (auto _ : state) {
        addressdb::FbStatus st(lib);
        auto* tra = f.transaction->start();
        addressdb::FbRef<Firebird::IResultSet> cursor(f.connection->attachment()->openCursor(
            &st, tra, static_cast<unsigned>(sql.size()), sql.constData(), SQL_DIALECT_V6, nullptr, nullptr,
            nullptr, nullptr, 0));
        addressdb::FbRef<Firebird::IMessageMetadata> meta(cursor->getMetadata(&st));
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        rows = 0;
        while (cursor->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        benchmark::DoNotOptimize(buffer.data());
        cursor->close(&st);
        cursor.forget();
        meta.reset();
        f.transaction->commit();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The window's rows are one object, given new rows for each new UF: the fetch fills the buffers
// of the rows they replace.
void BM_RowsOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    static addressdb::FilteredRows q;
    std::size_t bytes = 0;
    int rows = 0;
    for (auto _ : state) {
        addressdb::RowStore spare = std::move(q.close().rows);
        q.setRows(f.fetchUf(std::move(spare)));
        rows = q.recordCount();
        bytes = q.store().memoryBytes();
    }
    state.counters["rows"] = rows;
    state.counters["store_MB"] = static_cast<double>(bytes) / 1e6;
}

// The same with [Search] Forgiving=yes: until the grid shows the rows and searches them exactly
// (Shown; the forgiving search's forms are then made on their own thread), and until those are in
// too (Ready). The forms of the last rows are in before each load, as when a user chooses a UF.
void rowsOpenForgiving(benchmark::State& state, bool ready)
{
    static int argc = 1;
    static char arg0[] = "bench_load";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication app(argc, argv);
    Fixture& f = fixture();
    static addressdb::FilteredRows q;
    q.setForgiving(true);
    const auto waitForForms = [] {
        QEventLoop loop;
        QObject::connect(&q, &addressdb::FilteredRows::searchReady, &loop, &QEventLoop::quit);
        if (!q.isSearchReady()) loop.exec();
    };
    for (auto _ : state) {
        addressdb::RowStore spare = std::move(q.close().rows);
        q.setRows(f.fetchUf(std::move(spare)));
        if (!ready) state.PauseTiming();
        waitForForms();
        if (!ready) state.ResumeTiming();
    }
    state.counters["rows"] = q.recordCount();
}
void BM_RowsOpenForgivingShown(benchmark::State& state)
{
    rowsOpenForgiving(state, false);
}
void BM_RowsOpenForgivingReady(benchmark::State& state)
{
    rowsOpenForgiving(state, true);
}

// The forgiving search's index alone, from rows in hand.
void BM_StreetIndexBuild(benchmark::State& state)
{
    addressdb::RowStore rows = fixture().fetchUf();
    const int street = rows.columnIndex("LOGRADOURO");
    for (auto _ : state) {
        const auto index = std::make_shared<const addressdb::StreetIndex>(
            addressdb::StreetIndex::addressColumnsOf(rows, street));
        benchmark::DoNotOptimize(index.get());
    }
}

// The first load of a run: rows into fresh memory.
void BM_RowsOpenFirst(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        addressdb::FilteredRows q;
        q.setRows(f.fetchUf());
        benchmark::DoNotOptimize(q.recordCount());
    }
}

// What attaching costs the window's loads, which attach for each load and detach after it: with
// no other attachment to the database (the engine opens the file each time), embedded.
void BM_Attach(benchmark::State& state)
{
    Fixture& f = fixture();
    const addressdb::ConnectionParams params = f.connection->params();
    f.connection->close();
    for (auto _ : state) {
        addressdb::Connection c(params);
        c.open();
    }
    f.connection->open();
}

// The same through a Firebird server: CEPTARN_BENCH_SERVER is the database as host/port:path,
// CEPTARN_BENCH_PASSWORD SYSDBA's password there.
void BM_AttachServer(benchmark::State& state)
{
    const char* server = std::getenv("CEPTARN_BENCH_SERVER");
    if (!server) {
        state.SkipWithError("CEPTARN_BENCH_SERVER is not set");
        return;
    }
    addressdb::ConnectionParams params = fixture().connection->params();
    params.database = QString::fromUtf8(server);
    params.password = QString::fromUtf8(std::getenv("CEPTARN_BENCH_PASSWORD"));
    for (auto _ : state) {
        addressdb::Connection c(params);
        c.open();
    }
}

// A load as the window's loader runs it: attach, fetch the UF, detach.
void BM_AttachLoadDetach(benchmark::State& state)
{
    Fixture& f = fixture();
    const addressdb::ConnectionParams params = f.connection->params();
    const QByteArray sql = (QStringLiteral("select * from CEPTARN \n") + f.ufLiteral).toUtf8();
    f.connection->close();
    for (auto _ : state) {
        addressdb::Connection c(params);
        c.open();
        addressdb::Transaction t(c);
        benchmark::DoNotOptimize(addressdb::fetchRows(c, t, sql, {}).rowCount());
    }
    f.connection->open();
}

// The same with the row count a load keeps for its progress and its stall time (written after each
// row), beside BM_AttachLoadDetach, which keeps none.
void BM_AttachLoadDetachCounted(benchmark::State& state)
{
    Fixture& f = fixture();
    const addressdb::ConnectionParams params = f.connection->params();
    const QByteArray sql = (QStringLiteral("select * from CEPTARN \n") + f.ufLiteral).toUtf8();
    f.connection->close();
    for (auto _ : state) {
        std::atomic<int> fetched{0};
        addressdb::FetchControl control;
        control.fetched = &fetched;
        addressdb::Connection c(params);
        c.open();
        addressdb::Transaction t(c);
        benchmark::DoNotOptimize(addressdb::fetchRows(c, t, sql, {}, control).rowCount());
    }
    f.connection->open();
}

} // namespace

BENCHMARK(BM_Attach)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(20);
BENCHMARK(BM_AttachServer)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(20);
BENCHMARK(BM_AttachLoadDetach)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_AttachLoadDetachCounted)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_BareFetchLoop)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_RowsOpen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_RowsOpenForgivingShown)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_RowsOpenForgivingReady)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_StreetIndexBuild)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_RowsOpenFirst)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

RATIO_BENCHMARK_MAIN({"BM_RowsOpen/", "BM_BareFetchLoop/"}, {"BM_RowsOpenForgivingShown/", "BM_RowsOpen/"},
                     {"BM_RowsOpenForgivingReady/", "BM_RowsOpen/"},
                     {"BM_RowsOpenFirst/", "BM_BareFetchLoop/"},
                     {"BM_AttachLoadDetach/", "BM_RowsOpenFirst/"},
                     {"BM_AttachLoadDetachCounted/", "BM_AttachLoadDetach/"})
