// What the user waits for after choosing a UF: the time from the first digit typed in the CEP box
// to the grid filled with the UF's rows, when that digit comes 0, 300 or 600 ms after the UF was
// chosen (BM_FirstDigit/DELAY), with the window loading ahead of the search. The reference is the
// wait before that (BM_WholeLoad): the whole load on the first digit, on an open connection,
// then the filter, the grid's reset and its painting. On the demo database's SP by default
// (CEPTARN_BENCH_DB, CEPTARN_BENCH_UF); the window runs on Qt's offscreen platform.

#include "BenchDatabase.h"
#include "RatioReporter.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/MaskEdit.h"
#include "lookup/WindowLook.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

struct App {
    static inline int argc = 1;
    static inline char arg0[] = "bench_wait";
    static inline char* argv[] = {arg0, nullptr};
    QApplication app{argc, argv};
    QImage canvas{lookup::kGridSize, QImage::Format_ARGB32};
};

App& app()
{
    static App a;
    return a;
}

QString benchUf()
{
    const char* uf = std::getenv("CEPTARN_BENCH_UF");
    return QString::fromUtf8(uf ? uf : "SP");
}

// Lets the event loop run for `ms` milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FirstDigit(benchmark::State& state)
{
    App& a = app();
    BenchDatabase& db = BenchDatabase::instance();
    addressdb::AppSettings settings;
    settings.connection = db.connection->params();
    settings.webAddress = QStringLiteral("example.invalid");
    int rows = 0;
    qint64 longestGap = 0; // between two turns of the event loop, from the UF to the rows shown
    for (auto _ : state) {
        TCepTarnFor w(settings);
        w.show();
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(2);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            if (sinceTurn.isValid()) longestGap = std::max(longestGap, sinceTurn.elapsed());
            sinceTurn.start();
        });
        turns.start();
        w.UFTarn->setEditText(benchUf());
        if (state.range(0) > 0) runFor(static_cast<int>(state.range(0)));
        QElapsedTimer waited;
        waited.start();
        w.EditCep->setText(QStringLiteral("0"));
        while (w.isWaitingForRows())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        w.DBGridCep->render(&a.canvas);
        state.SetIterationTime(waited.nsecsElapsed() / 1e9);
        rows = w.QCEP->recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}

void BM_WholeLoad(benchmark::State& state)
{
    App& a = app();
    BenchDatabase& db = BenchDatabase::instance();
    addressdb::FilteredRows query;
    lookup::AddressGridModel model(query);
    lookup::AddressGrid grid;
    grid.resize(lookup::kGridSize); // the window's grid, above its count strip
    grid.setModel(&model);
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer waited;
        waited.start();
        addressdb::RowStore spare = std::move(query.close().rows);
        query.setRows(db.fetchUf(std::move(spare)));
        query.setFilter(QStringLiteral("CEP"), QStringLiteral("%0%"));
        query.setFiltered(true);
        grid.render(&a.canvas);
        state.SetIterationTime(waited.nsecsElapsed() / 1e9);
        rows = query.recordCount();
    }
    state.counters["rows"] = rows;
}

// The loader alone, from its start to the rows in: what a load costs on its own thread.
void BM_LoaderAlone(benchmark::State& state)
{
    app();
    BenchDatabase& db = BenchDatabase::instance();
    for (auto _ : state) {
        addressdb::UfLoader loader(db.connection->params());
        QElapsedTimer waited;
        waited.start();
        loader.load(benchUf());
        while (loader.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(waited.nsecsElapsed() / 1e9);
    }
}

} // namespace

BENCHMARK(BM_LoaderAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_WholeLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_FirstDigit)
    ->Arg(0)
    ->Arg(300)
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5);

RATIO_BENCHMARK_MAIN({"BM_LoaderAlone", "BM_WholeLoad"}, {"BM_FirstDigit/0", "BM_WholeLoad"},
                     {"BM_FirstDigit/300", "BM_WholeLoad"}, {"BM_FirstDigit/600", "BM_WholeLoad"})
