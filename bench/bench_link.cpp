// The first load of one UF from an office's server over a slower link than loopback, as the
// window's loader runs it: a private server, and between it and the loader a proxy that delays
// each way and caps the bandwidth (the tests' own LinkProxy, the cap shared by all connections),
// plain or with the link compressed. Each iteration loads the UF from the two databases the server
// holds, in turn (which goes first alternates): "old", a build without a load plan, which loads by
// the UF's one statement, and "new", a build with one, which loads in parts. The rows of the two
// are compared cell by cell; a difference fails the benchmark.
//
// CEPTARN_BENCH_DB: the old database (copied: the server opens its copy); CEPTARN_BENCH_PARTS_DB:
// the new one (the same rows built by this ceptarn-mkdb). Without them the demo set is built twice,
// writable (old) and read-only (new). CEPTARN_BENCH_UF (default SP); CEPTARN_BENCH_LINK_LOADS:
// iterations, each one old and one new load (default 3).
//
// BM_LinkLoad arguments: one-way delay in ms, Mbit/s (0: no cap), compressed (0/1). Its time is the
// new load's; counters (medians over the iterations): old_s, new_s, new_per_old; MB from the server
// (old_MB, new_MB); with a cap, floor_s (the new load's bytes over the bandwidth) and
// new_per_floor; the server's processor time per load (old_cpu_s, new_cpu_s) and how much its
// memory grew during the load at most (old_rss_MB, new_rss_MB), and the same for this process, the
// desk (old_desk_MB, new_desk_MB: the rows and what it took to fetch them). BM_EmbeddedLoad: the
// same two databases opened by the program's own engine.

#include "addressdb/database/UfLoader.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DemoData.h"
#include "support/LinkProxy.h"
#include "support/LoaderThreads.h"
#include "support/OfficeServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using addressdb::RowStore;
using addressdb::UfLoader;

struct LinkFixture {
    LinkFixture()
    {
        const char* given = std::getenv("CEPTARN_BENCH_UF");
        uf = QString::fromUtf8(given ? given : "SP");
        oldDatabase = dir.filePath(QStringLiteral("OLD.FDB"));
        newDatabase = dir.filePath(QStringLiteral("NEW.FDB"));
        const char* givenOld = std::getenv("CEPTARN_BENCH_DB");
        const char* givenNew = std::getenv("CEPTARN_BENCH_PARTS_DB");
        if (givenOld && givenNew) {
            if (!QFile::copy(QString::fromUtf8(givenOld), oldDatabase) ||
                !QFile::copy(QString::fromUtf8(givenNew), newDatabase))
                problem = QStringLiteral("cannot copy the databases");
        } else {
            for (const bool readOnly : {false, true}) {
                dbbuild::DemoData data;
                dbbuild::BuildOptions options;
                options.readOnly = readOnly;
                dbbuild::buildDatabase((readOnly ? newDatabase : oldDatabase).toStdString(), options,
                                       [&](dbbuild::AddressRow& row) { return data.next(row); });
            }
        }
        if (problem.isEmpty()) problem = server.start();
        if (problem.isEmpty() && !testsupport::waitUntilReady(params(server.remotePath(oldDatabase))))
            problem = QStringLiteral("the server did not answer");
    }

    // The loader with nothing kept: every load is a first load.
    addressdb::ConnectionParams params(const QString& path) const
    {
        addressdb::ConnectionParams p;
        p.database = path;
        p.userName = QStringLiteral("SYSDBA");
        p.password = server.password;
        p.vendorLib = QStringLiteral("libfbclient.so.2");
        p.attachTimeout = std::chrono::seconds(30);
        p.stallTimeout = std::chrono::seconds(30);
        p.cacheMemoryBytes = 0;
        p.cacheDiskBytes = 0;
        return p;
    }

    static LinkFixture& instance()
    {
        static LinkFixture f;
        return f;
    }

    QTemporaryDir dir;
    QString oldDatabase;
    QString newDatabase;
    QString uf;
    testsupport::OfficeServer server;
    QString problem;
};

// The server's processor time so far, in seconds, and its resident memory now, in bytes.
double serverCpuSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double serverRssBytes(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
    }
    return kb * 1024;
}

// This process's resident memory now and at its peak since the last resetPeak, in bytes.
double ownMemory(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    double kb = 0;
    while (status >> word) {
        if (word == key) {
            status >> kb;
            break;
        }
    }
    return kb * 1024;
}
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Load {
    std::optional<RowStore> rows;
    double seconds = 0;
    double cpuSeconds = 0;
    double rssGrowth = 0;  // the most the server's memory grew while it ran
    double deskGrowth = 0; // the same for this process (the desk)
};

// One load through a loader of its own, to its end; the server watched meanwhile.
Load loadOnce(const addressdb::ConnectionParams& params, const QString& uf, qint64 serverPid)
{
    UfLoader loader(params);
    QEventLoop loop;
    QString failure;
    std::optional<addressdb::LoadedRows> taken;
    QObject::connect(&loader, &UfLoader::loaded, &loop, [&] {
        taken = loader.takeLoaded();
        loop.quit();
    });
    QObject::connect(&loader, &UfLoader::failed, &loop, [&](const QString&, const QString& message) {
        failure = message;
        loop.quit();
    });
    std::atomic<bool> done{false};
    double rssBefore = serverPid ? serverRssBytes(serverPid) : 0, rssPeak = rssBefore;
    std::thread watcher([&] {
        while (serverPid && !done) {
            rssPeak = std::max(rssPeak, serverRssBytes(serverPid));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const double cpuBefore = serverPid ? serverCpuSeconds(serverPid) : 0;
    resetPeak();
    const double deskBefore = ownMemory("VmRSS:");
    QElapsedTimer t;
    t.start();
    loader.load(uf);
    loop.exec();
    Load load;
    load.seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    load.deskGrowth = ownMemory("VmHWM:") - deskBefore;
    done = true;
    watcher.join();
    if (serverPid) {
        load.cpuSeconds = serverCpuSeconds(serverPid) - cpuBefore;
        load.rssGrowth = rssPeak - rssBefore;
    }
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    else if (taken)
        load.rows = std::move(taken->rows);
    return load;
}

bool sameRows(const RowStore& a, const RowStore& b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount()) return false;
    for (int c = 0; c < a.columnCount(); ++c) {
        if (a.columnName(c) != b.columnName(c) || a.columnBytes(c) != b.columnBytes(c)) return false;
        if (!std::equal(a.columnEnds(c).begin(), a.columnEnds(c).end(), b.columnEnds(c).begin()))
            return false;
        if (!std::equal(a.columnNulls(c).begin(), a.columnNulls(c).end(), b.columnNulls(c).begin()))
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Old and new in turn, `iterations` times: medians of each as counters, the new load's times as
// the benchmark's own.
void compare(benchmark::State& state, const addressdb::ConnectionParams& oldParams,
             const addressdb::ConnectionParams& newParams, testsupport::LinkProxy* link, double mbit)
{
    LinkFixture& f = LinkFixture::instance();
    const qint64 pid = link || addressdb::isServerPath(oldParams.database) ? f.server.processId() : 0;
    std::vector<double> seconds[2], bytes[2], cpu[2], rss[2], desk[2];
    int rows = 0;
    int iteration = 0;
    for (auto _ : state) {
        std::optional<RowStore> got[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (iteration + turn) % 2; // 0 old, 1 new
            if (link) link->resetCounts();
            Load load = loadOnce(which ? newParams : oldParams, f.uf, pid);
            if (!load.rows) {
                state.SkipWithError(which ? "a new load failed" : "an old load failed");
                return;
            }
            seconds[which].push_back(load.seconds);
            bytes[which].push_back(link ? static_cast<double>(link->bytesToClient()) : 0);
            cpu[which].push_back(load.cpuSeconds);
            rss[which].push_back(load.rssGrowth);
            desk[which].push_back(load.deskGrowth);
            got[which] = std::move(load.rows);
        }
        if (!sameRows(*got[0], *got[1])) {
            state.SkipWithError("the new load's rows are not the old load's");
            return;
        }
        rows = got[1]->rowCount();
        state.SetIterationTime(seconds[1].back());
        ++iteration;
    }
    state.counters["rows"] = rows;
    state.counters["old_s"] = median(seconds[0]);
    state.counters["new_s"] = median(seconds[1]);
    state.counters["new_per_old"] = median(seconds[1]) / median(seconds[0]);
    state.counters["old_desk_MB"] = median(desk[0]) / 1e6;
    state.counters["new_desk_MB"] = median(desk[1]) / 1e6;
    if (link) {
        state.counters["old_MB"] = median(bytes[0]) / 1e6;
        state.counters["new_MB"] = median(bytes[1]) / 1e6;
        if (mbit > 0) {
            const double floor = median(bytes[1]) * 8 / (mbit * 1e6);
            state.counters["floor_s"] = floor;
            state.counters["new_per_floor"] = median(seconds[1]) / floor;
        }
    }
    if (pid) {
        state.counters["old_cpu_s"] = median(cpu[0]);
        state.counters["new_cpu_s"] = median(cpu[1]);
        state.counters["old_rss_MB"] = median(rss[0]) / 1e6;
        state.counters["new_rss_MB"] = median(rss[1]) / 1e6;
    }
}

void BM_LinkLoad(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    const double mbit = static_cast<double>(state.range(1));
    const testsupport::LinkProxy::Shape shape{std::chrono::milliseconds(state.range(0)), mbit * 1e6};
    testsupport::LinkProxy link(f.server.port, shape);
    addressdb::ConnectionParams oldParams = f.params(link.remotePath(f.oldDatabase));
    addressdb::ConnectionParams newParams = f.params(link.remotePath(f.newDatabase));
    oldParams.wireCompression = newParams.wireCompression = state.range(2) != 0;
    compare(state, oldParams, newParams, &link, mbit);
}

// Straight to the server's port, no proxy.
void BM_LoopbackLoad(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    compare(state, f.params(f.server.remotePath(f.oldDatabase)), f.params(f.server.remotePath(f.newDatabase)),
            nullptr, 0);
}

void BM_EmbeddedLoad(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    compare(state, f.params(f.oldDatabase), f.params(f.newDatabase), nullptr, 0);
}

void iterations(benchmark::internal::Benchmark* b)
{
    const char* loads = std::getenv("CEPTARN_BENCH_LINK_LOADS");
    b->Iterations(loads ? std::max(1, std::atoi(loads)) : 3)->UseManualTime()->Unit(benchmark::kSecond);
}

// The program's own bounds of the kept rows, which the fixture's loads have none of.
void withDefaultCache(addressdb::ConnectionParams& params)
{
    const addressdb::ConnectionParams defaults;
    params.cacheMemoryBytes = defaults.cacheMemoryBytes;
    params.cacheDiskBytes = defaults.cacheDiskBytes;
}

// Chooses `uf` on `loader` and waits for its rows, as the window gets them; false when it failed.
bool loadUf(addressdb::UfLoader& loader, const QString& uf)
{
    QEventLoop loop;
    bool failed = false;
    bool loaded = false;
    // The rows are kept as the window gives them back: left to the loader, which keeps them as shown.
    QObject::connect(&loader, &addressdb::UfLoader::loaded, &loop, [&] {
        loaded = true;
        loop.quit();
    });
    QObject::connect(&loader, &addressdb::UfLoader::failed, &loop, [&] {
        failed = true;
        loop.quit();
    });
    loader.load(uf);
    loop.exec();
    return !failed && loaded;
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
    addressdb::ConnectionParams params = f.params(link.remotePath(f.newDatabase));
    QTemporaryDir cache;
    params.cacheFolder = cache.path();
    if (state.range(1) != 0) withDefaultCache(params);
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
    addressdb::ConnectionParams params = f.params(link.remotePath(f.newDatabase));
    QTemporaryDir cache;
    params.cacheFolder = cache.path();
    withDefaultCache(params);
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

// Many desks loading one UF at once over one link (a branch office after the monthly swap): each
// a loader of its own with the program's own waits (5 s), all started together, the link's
// bandwidth shared by all of them. Each desk's rows are compared with the same UF loaded by the
// program's own engine from the same file. Arguments: desks, the link's sharing (0: fair, 1: a
// queue, as an ordinary router), the database (0: the build without a load plan, one statement per
// desk; 1: the one with it, in parts). Over 40 ms one way at 4 Mbit/s, compressed. Counters:
// failed and wrong (desks whose load failed, or whose rows differ), floor_s (all the bytes the link
// carried over its bandwidth: each desk's fair share when all share it from start to end),
// slowest_per_floor and fastest_per_floor (the desks' times over it), median_s, and the
// connections the link took.
void BM_LinkCrowd(benchmark::State& state)
{
    LinkFixture& f = LinkFixture::instance();
    if (!f.problem.isEmpty()) {
        state.SkipWithError(f.problem.toStdString().c_str());
        return;
    }
    const int desks = static_cast<int>(state.range(0));
    const QString database = state.range(2) ? f.newDatabase : f.oldDatabase;
    static std::optional<RowStore> expected[2];
    std::optional<RowStore>& reference = expected[state.range(2) ? 1 : 0];
    if (!reference) reference = loadOnce(f.params(database), f.uf, 0).rows;
    if (!reference) {
        state.SkipWithError("the embedded load failed");
        return;
    }
    constexpr double kMbit = 4;
    testsupport::LinkProxy::Shape shape{std::chrono::milliseconds(40), kMbit * 1e6};
    shape.queueing = state.range(1) != 0;
    for (auto _ : state) {
        testsupport::LinkProxy link(f.server.port, shape);
        addressdb::ConnectionParams params = f.params(link.remotePath(database));
        params.attachTimeout = params.stallTimeout = std::chrono::seconds(5); // the program's own
        params.wireCompression = true;
        std::vector<std::unique_ptr<UfLoader>> loaders;
        std::vector<double> seconds(static_cast<std::size_t>(desks), -1);
        int ended = 0, failed = 0, wrong = 0;
        QString firstFailure;
        QEventLoop loop;
        QElapsedTimer t;
        for (int d = 0; d < desks; ++d) {
            loaders.push_back(std::make_unique<UfLoader>(params));
            UfLoader* loader = loaders.back().get();
            QObject::connect(loader, &UfLoader::loaded, &loop, [&, d, loader] {
                seconds[d] = static_cast<double>(t.nsecsElapsed()) / 1e9;
                const std::optional<addressdb::LoadedRows> rows = loader->takeLoaded();
                if (!rows || !sameRows(rows->rows, *reference)) ++wrong;
                if (++ended == desks) loop.quit();
            });
            QObject::connect(loader, &UfLoader::failed, &loop, [&](const QString&, const QString& message) {
                if (firstFailure.isEmpty()) firstFailure = message;
                ++failed;
                if (++ended == desks) loop.quit();
            });
        }
        t.start();
        for (auto& loader : loaders)
            loader->load(f.uf);
        loop.exec();
        const double floor = static_cast<double>(link.bytesToClient()) * 8 / (kMbit * 1e6);
        std::vector<double> done;
        for (const double s : seconds)
            if (s >= 0) done.push_back(s);
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        state.counters["failed"] = failed;
        state.counters["wrong"] = wrong;
        state.counters["floor_s"] = floor;
        state.counters["connections"] = link.accepted();
        if (!done.empty()) {
            state.counters["median_s"] = median(done);
            state.counters["slowest_per_floor"] = *std::max_element(done.begin(), done.end()) / floor;
            state.counters["fastest_per_floor"] = *std::min_element(done.begin(), done.end()) / floor;
        }
        if (!firstFailure.isEmpty())
            qWarning("%d of %d desks failed, first: %s", failed, desks, qPrintable(firstFailure));
        loaders.clear();
        testsupport::allLoaderThreadsEnded(60000);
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
    ->Apply(iterations);
// A branch office: 30 desks over one 40 ms, 4 Mbit/s link, compressed, shared fairly and through a
// queue, in parts; the same desks by the one statement beside them.
BENCHMARK(BM_LinkCrowd)
    ->Args({30, 0, 1})
    ->Args({30, 1, 1})
    ->Args({30, 1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LoopbackLoad)->Apply(iterations);
BENCHMARK(BM_EmbeddedLoad)->Apply(iterations);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the loader reports through Qt's event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
