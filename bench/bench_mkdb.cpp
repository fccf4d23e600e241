// Building the address database with ceptarn-mkdb, as a user runs it, from a national-size input
// in each form it reads: rows per second, the builder's peak memory (its own process) and the
// database's size; and a month's update of the directory applied to the database built from it.
//
// The inputs are made at start from the demo data set scaled to about 1.28 million rows (the size
// of the postal directory once flattened). Timing includes everything the command does: reading
// (inflating the zip), the text rules, the spool, the inserts and the index.

#include "RatioReporter.h"
#include "SyntheticSources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Inputs {
    Inputs() : sources(dir.path(), scale()) {}
    static double scale()
    {
        const char* given = std::getenv("CEPTARN_BENCH_SCALE");
        return given ? std::atof(given) : 1.81; // about 1.28 million rows with a CEP
    }
    QTemporaryDir dir;
    SyntheticSources sources;
};

Inputs& inputs()
{
    static Inputs in;
    return in;
}

struct Result {
    double seconds;
    double peakMb;
};

// Runs ceptarn-mkdb with `args` and waits for it; its own peak resident memory from the kernel.
Result runBuilder(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = CEPTARN_MKDB;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("ceptarn-mkdb failed");
    return {seconds, usage.ru_maxrss / 1024.0};
}

void build(benchmark::State& state, const std::vector<std::string>& from, const QString& input)
{
    Inputs& in = inputs();
    const std::string out = in.dir.filePath(QStringLiteral("out.FDB")).toStdString();
    double peak = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"--force"};
        args.insert(args.end(), from.begin(), from.end());
        args.push_back(input.toStdString());
        args.push_back(out);
        const Result r = runBuilder(args);
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMb);
    }
    state.counters["rows"] = static_cast<double>(in.sources.rows());
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(in.sources.rows()),
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peak;
    state.counters["db_MB"] = QFileInfo(QString::fromStdString(out)).size() / 1048576.0;
}

void BM_BuildTsv(benchmark::State& state)
{
    build(state, {}, inputs().sources.tsv());
}
void BM_BuildDirectoryZip(benchmark::State& state)
{
    build(state, {}, inputs().sources.directoryZip());
}
void BM_BuildDirectoryFolder(benchmark::State& state)
{
    build(state, {"--from", "directory"}, inputs().sources.directoryFolder());
}
void BM_BuildDump(benchmark::State& state)
{
    build(state, {}, inputs().sources.dump());
}

// A month's update as the postal service publishes one, in the shape of a real one (December 2012):
// 14,261 street lines (6,935 added, 6,411 changed, 915 removed), 10 localities (7, 3), 368
// districts (182, 71, 115), 100 large users (26, 74), 542 postal units (105, 429, 8), made from the
// synthetic directory's own rows; applied each time to a copy of the database built from it.
void BM_UpdateDirectory(benchmark::State& state)
{
    Inputs& in = inputs();
    const QString base = in.dir.filePath(QStringLiteral("base.FDB"));
    const QString delta = in.sources.directoryDelta(2501);
    if (!QFileInfo::exists(base)) runBuilder({in.sources.directoryZip().toStdString(), base.toStdString()});
    const QString out = in.dir.filePath(QStringLiteral("updated.FDB"));
    double peak = 0;
    for (auto _ : state) {
        QFile::remove(out);
        QFile::copy(base, out);
        const Result r = runBuilder({"--update", delta.toStdString(), out.toStdString()});
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMb);
    }
    state.counters["peak_MB"] = peak;
    state.counters["db_MB"] = QFileInfo(out).size() / 1048576.0;
}

} // namespace

BENCHMARK(BM_BuildTsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BuildDirectoryZip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_BuildDirectoryFolder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_BuildDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_UpdateDirectory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

RATIO_BENCHMARK_MAIN({"BM_BuildDirectoryZip", "BM_BuildTsv"}, {"BM_BuildDirectoryFolder", "BM_BuildTsv"},
                     {"BM_BuildDump", "BM_BuildTsv"}, {"BM_UpdateDirectory", "BM_BuildDirectoryZip"})
