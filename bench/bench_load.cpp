// Loading one UF: the query's open (fetch + row store) beside the client library's bare fetch
// loop over the same statement, which is the floor.
//

#include "BenchDatabase.h"
#include "ClientLibrary.h"
#include "Connection.h"
#include "FbStatus.h"
#include "Query.h"
#include "RatioReporter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
        auto* cursor = f.connection->attachment()->openCursor(&st, tra, static_cast<unsigned>(sql.size()),
                                                              sql.constData(), SQL_DIALECT_V6, nullptr,
                                                              nullptr, nullptr, nullptr, 0);
        auto* meta = cursor->getMetadata(&st);
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        rows = 0;
        while (cursor->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        benchmark::DoNotOptimize(buffer.data());
        cursor->close(&st);
        meta->release();
        f.transaction->commit();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The window's query is one object, closed and opened again for each new UF.
void BM_QueryOpen(benchmark::State& state)
{
    Fixture& f = fixture();
    static addressdb::Query q(*f.connection, *f.transaction);
    std::size_t bytes = 0;
    int rows = 0;
    for (auto _ : state) {
        q.close();
        q.clearSql();
        q.addSql(QStringLiteral("select * from CEPTARN "));
        q.addSql(f.ufLiteral);
        q.open();
        rows = q.recordCount();
        bytes = q.store().memoryBytes();
    }
    state.counters["rows"] = rows;
    state.counters["store_MB"] = static_cast<double>(bytes) / 1e6;
}

// The first load of a run: a new query, whose rows go into fresh memory.
void BM_QueryOpenFirst(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        addressdb::Query q(*f.connection, *f.transaction);
        q.addSql(QStringLiteral("select * from CEPTARN "));
        q.addSql(f.ufLiteral);
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}

} // namespace

BENCHMARK(BM_BareFetchLoop)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_QueryOpen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_QueryOpenFirst)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);

RATIO_BENCHMARK_MAIN({"BM_QueryOpen/", "BM_BareFetchLoop/"}, {"BM_QueryOpenFirst/", "BM_BareFetchLoop/"})
