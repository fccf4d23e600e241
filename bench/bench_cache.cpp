// The rows of a UF chosen again: the loader's whole way from the UF chosen to its rows in hand
// (attach, the build check, the rows), with the rows kept in memory, in the user's cache folder, or
// not kept (the first load), beside the same first load with nothing kept (no build check).
//
// The database must be read-only for anything to be kept: CEPTARN_BENCH_DB names one (a copy made
// read-only), otherwise the demo set is built read-only in a temporary folder. The UF is
// CEPTARN_BENCH_UF (default SP); the other UF of "there and back" is RJ.

#include "RatioReporter.h"
#include "addressdb/database/CacheFiles.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/database/UfCache.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace {

using addressdb::RowStore;
using addressdb::UfLoader;

struct Setup {
    static inline int argc = 1;
    static inline char arg0[] = "bench_cache";
    static inline char* argv[] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    addressdb::ConnectionParams params;
    QString uf;

    Setup()
    {
        const char* given = std::getenv("CEPTARN_BENCH_DB");
        const char* u = std::getenv("CEPTARN_BENCH_UF");
        uf = QString::fromUtf8(u ? u : "SP");
        params.database = given ? QString::fromUtf8(given) : dir.filePath(QStringLiteral("CEPTARN.FDB"));
        if (!given) {
            dbbuild::DemoData data;
            dbbuild::BuildOptions options;
            options.readOnly = true;
            dbbuild::buildDatabase(params.database.toStdString(), options,
                                   [&](dbbuild::AddressRow& row) { return data.next(row); });
        }
        params.userName = QStringLiteral("SYSDBA");
        params.vendorLib = QStringLiteral("libfbclient.so.2");
        params.cacheFolder = dir.filePath(QStringLiteral("cache"));
    }
    void clearFiles() { QDir(params.cacheFolder).removeRecursively(); }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Chooses `uf` and waits for its rows.
addressdb::LoadedRows load(UfLoader& loader, const QString& uf, benchmark::State& state)
{
    QEventLoop loop;
    bool failed = false;
    std::optional<addressdb::LoadedRows> rows;
    QObject::connect(&loader, &UfLoader::loaded, &loop, [&] {
        rows = loader.takeLoaded();
        loop.quit();
    });
    QObject::connect(&loader, &UfLoader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    loader.load(uf);
    loop.exec();
    if (failed || !rows) state.SkipWithError("the load failed");
    return rows ? std::move(*rows) : addressdb::LoadedRows();
}

const char* sourceName(UfLoader::Source s)
{
    return s == UfLoader::Source::Memory ? "memory" : s == UfLoader::Source::Disk ? "disk" : "database";
}

// The first load of a UF in a program just started: nothing kept, with the build check and the
// rows written to the cache folder (Cached) or with no cache at all (Plain, the loader as it was).
void firstLoad(benchmark::State& state, bool cached)
{
    Setup& s = setup();
    addressdb::ConnectionParams params = s.params;
    if (!cached) params.cacheMemoryBytes = params.cacheDiskBytes = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clearFiles();
        auto loader = std::make_unique<UfLoader>(params);
        state.ResumeTiming();
        rows = load(*loader, s.uf, state).rows.rowCount();
        if (cached && loader->lastSource() != UfLoader::Source::Database)
            state.SkipWithError("not a first load");
        state.PauseTiming();
        loader.reset();
        while (UfLoader::running() > 0) // the file is written after the hand-over
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
void BM_FirstLoadPlain(benchmark::State& state)
{
    firstLoad(state, false);
}
void BM_FirstLoadCached(benchmark::State& state)
{
    firstLoad(state, true);
}

// The UF chosen again while its rows are kept in memory: attach, build check, the rows handed back.
void BM_CachedFromMemory(benchmark::State& state)
{
    Setup& s = setup();
    UfLoader loader(s.params);
    addressdb::LoadedRows rows = load(loader, s.uf, state);
    for (auto _ : state) {
        loader.recycle(std::move(rows));
        rows = load(loader, s.uf, state);
        if (loader.lastSource() != UfLoader::Source::Memory)
            state.SkipWithError(sourceName(loader.lastSource()));
    }
    state.counters["rows"] = rows.rows.rowCount();
    state.counters["store_MB"] = static_cast<double>(rows.rows.memoryBytes()) / 1e6;
}

// A program started again: a new loader (nothing in memory) with the UF's file in the cache folder.
void BM_CachedFromDisk(benchmark::State& state)
{
    Setup& s = setup();
    {
        UfLoader first(s.params);
        load(first, s.uf, state);
    }
    const addressdb::CacheFiles::Disk disk =
        addressdb::UfCache(0, s.params.cacheDiskBytes, s.params.cacheFolder).disk(s.params);
    state.counters["file_MB"] =
        static_cast<double>(QFileInfo(addressdb::CacheFiles::fileName(disk, s.uf)).size()) / 1e6;
    int rows = 0;
    for (auto _ : state) {
        UfLoader loader(s.params);
        rows = load(loader, s.uf, state).rows.rowCount();
        if (loader.lastSource() != UfLoader::Source::Disk)
            state.SkipWithError(sourceName(loader.lastSource()));
    }
    state.counters["rows"] = rows;
}

// The same as the window shows the rows: from the cache folder to the rows given to the grid,
// with [Search] Forgiving=no and =yes (Shown: its forms then made on their own thread; Ready: until
// they are in too).
void cachedFromDiskShown(benchmark::State& state, bool forgiving, bool ready)
{
    Setup& s = setup();
    {
        UfLoader first(s.params);
        load(first, s.uf, state);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto loader = std::make_unique<UfLoader>(s.params);
        auto shown = std::make_unique<addressdb::FilteredRows>();
        shown->setForgiving(forgiving);
        state.ResumeTiming();
        shown->setRows(load(*loader, s.uf, state));
        if (loader->lastSource() != UfLoader::Source::Disk) state.SkipWithError(sourceName(loader->lastSource()));
        if (!ready) state.PauseTiming();
        if (forgiving && !shown->isSearchReady()) {
            QEventLoop loop;
            QObject::connect(shown.get(), &addressdb::FilteredRows::searchReady, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (ready) state.PauseTiming();
        shown.reset();
        loader.reset();
        state.ResumeTiming();
    }
}
void BM_CachedFromDiskShown(benchmark::State& state)
{
    cachedFromDiskShown(state, false, false);
}
void BM_CachedFromDiskShownForgiving(benchmark::State& state)
{
    cachedFromDiskShown(state, true, false);
}
void BM_CachedFromDiskReadyForgiving(benchmark::State& state)
{
    cachedFromDiskShown(state, true, true);
}

// What a first load spends writing the UF's file (part of BM_FirstLoadCached).
void BM_WriteFile(benchmark::State& state)
{
    Setup& s = setup();
    UfLoader loader(s.params);
    const RowStore rows = load(loader, s.uf, state).rows;
    const addressdb::CacheFiles::Disk disk =
        addressdb::UfCache(0, s.params.cacheDiskBytes, s.params.cacheFolder).disk(s.params);
    for (auto _ : state)
        addressdb::CacheFiles::write(disk, s.uf, "bench", rows);
}

// The parts of a cached load: reading the UF's file alone (into fresh memory, as after a start),
// and the attach with the build check alone.
void BM_ReadFile(benchmark::State& state)
{
    Setup& s = setup();
    UfLoader loader(s.params);
    const RowStore rows = load(loader, s.uf, state).rows;
    const addressdb::CacheFiles::Disk disk =
        addressdb::UfCache(0, s.params.cacheDiskBytes, s.params.cacheFolder).disk(s.params);
    addressdb::CacheFiles::write(disk, s.uf, "bench", rows);
    for (auto _ : state) {
        RowStore spare;
        if (!addressdb::CacheFiles::read(disk, s.uf, "bench", spare)) state.SkipWithError("no file");
    }
}
void BM_AttachAndCheck(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        addressdb::Connection c(s.params);
        c.open();
        benchmark::DoNotOptimize(addressdb::DatabaseBuild::of(c).key.size());
    }
}

// The UF, then RJ, then the UF again, as the window does it (the rows shown are given back when the
// next UF's come): once both have loaded, each choice comes from memory.
void BM_ThereAndBack(benchmark::State& state)
{
    Setup& s = setup();
    UfLoader loader(s.params);
    addressdb::LoadedRows shown = load(loader, s.uf, state);
    for (auto _ : state) {
        addressdb::LoadedRows rj = load(loader, QStringLiteral("RJ"), state);
        loader.recycle(std::move(shown));
        shown = load(loader, s.uf, state);
        loader.recycle(std::move(rj));
    }
    state.counters["from_memory"] = loader.lastSource() == UfLoader::Source::Memory ? 1 : 0;
}

} // namespace

BENCHMARK(BM_FirstLoadPlain)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_FirstLoadCached)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(1);
BENCHMARK(BM_CachedFromMemory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(10);
BENCHMARK(BM_CachedFromDisk)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_CachedFromDiskShown)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_CachedFromDiskShownForgiving)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_CachedFromDiskReadyForgiving)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_WriteFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_ReadFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);
BENCHMARK(BM_AttachAndCheck)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(10);
BENCHMARK(BM_ThereAndBack)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Iterations(5);

RATIO_BENCHMARK_MAIN({"BM_FirstLoadCached/", "BM_FirstLoadPlain/"},
                     {"BM_CachedFromMemory/", "BM_FirstLoadPlain/"},
                     {"BM_CachedFromDisk/", "BM_FirstLoadPlain/"},
                     {"BM_CachedFromDiskShownForgiving/", "BM_CachedFromDiskShown/"},
                     {"BM_CachedFromDiskReadyForgiving/", "BM_CachedFromDiskShown/"})
