#include "UfLoader.h"

#include "ClientLibrary.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "FbStatus.h"
#include "LikeFilter.h"
#include "RowFetch.h"
#include "StreetWords.h"
#include "UfCache.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace addressdb {

namespace {

using Clock = std::chrono::steady_clock;

// Between a lost link and attaching again, and between attaches that fail while it is retried.
constexpr std::chrono::milliseconds kRetryPause{500};
// How often a running load is looked at: for its silence, and for the progress it reports.
constexpr std::chrono::milliseconds kWatchTick{250};

std::atomic<int> s_running{0};

// The server part of a server path ("host/port"), empty for a local file.
QString serverOf(const ConnectionParams& params)
{
    if (!isServerPath(params.database)) return {};
    return params.database.left(params.database.indexOf(QLatin1Char(':'), 2));
}

// What did not answer in time: the attach (attach time) or, once attached, the rows of `uf`
// (stall time). Each case is a whole sentence, as its translation needs.
QString silenceMessage(const ConnectionParams& params, bool attached, const QString& uf)
{
    const auto limit = attached ? params.stallTimeout : params.attachTimeout;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const QString server = serverOf(params);
    const char* text = nullptr;
    if (attached)
        text = server.isEmpty() ? QT_TRANSLATE_NOOP("UfLoader", "The address database \"%1\" did not answer "
                                                                "within %2 s (sending the addresses of %3).")
                                : QT_TRANSLATE_NOOP("UfLoader", "The database server \"%1\" did not answer "
                                                                "within %2 s (sending the addresses of %3).");
    else
        text = server.isEmpty()
                   ? QT_TRANSLATE_NOOP("UfLoader", "The address database \"%1\" did not answer within %2 s "
                                                   "(opening it).")
                   : QT_TRANSLATE_NOOP("UfLoader", "The database server \"%1\" did not answer within %2 s "
                                                   "(connecting).");
    const QString translated = QCoreApplication::translate("UfLoader", text);
    const QString where = server.isEmpty() ? params.database : server;
    return attached ? translated.arg(where, QString::number(seconds), uf)
                    : translated.arg(where, QString::number(seconds));
}

// The client library's own words name neither the server's port nor the file: what the program
// was doing, and on which database, go first (the database as set, which holds no password).
QString failureMessage(const ConnectionParams& params, bool attached, const QString& uf,
                       const DatabaseError& error)
{
    const QString why = QString::fromUtf8(error.what());
    if (attached && !uf.isEmpty())
        return QCoreApplication::translate(
                   "UfLoader", "Reading the addresses of %1 from the address database \"%2\" failed:\n%3")
            .arg(uf, params.database, why);
    const char* text =
        attached ? QT_TRANSLATE_NOOP("UfLoader", "Reading the address database \"%1\" failed:\n%2")
        : isServerPath(params.database)
            ? QT_TRANSLATE_NOOP("UfLoader", "Connecting to the address database \"%1\" failed:\n%2")
            : QT_TRANSLATE_NOOP("UfLoader", "Opening the address database \"%1\" failed:\n%2");
    return QCoreApplication::translate("UfLoader", text).arg(params.database, why);
}

} // namespace

// One piece of work on the database on a thread of its own: attach, run the statement (if any),
// detach. The thread shares nothing else with whoever started it, who may wait for its end until
// a deadline, ask until when it may stay silent, cancel it, or leave it behind; its end is told
// through `notify`, called on its thread.
class AttachedRun {
public:
    struct Work {
        QByteArray statement; // none: attach and detach only
        RowStore spare;       // buffers for the rows
        bool streetForms = false;
        // The rows kept of this UF: checked against the database's build before anything is fetched.
        struct Cached {
            bool check = false;
            QString uf;
            UfCache::Disk disk;
            std::optional<UfCache::Kept> kept; // from memory
        } cached;
    };
    struct Outcome {
        std::optional<RowStore> rows;
        std::optional<DatabaseError> error;
        QByteArray build; // the read-only build they came from; empty: not to be kept
        UfLoader::Source from = UfLoader::Source::Database;
    };
    struct Watch {
        bool ended;
        bool attached;
        Clock::time_point silentAfter; // no sign of life by then: the database does not answer
        int rows;                      // fetched so far by the attempt that runs
    };
    using Notify = std::function<void()>;

    AttachedRun(ConnectionParams params, Work work, Notify notify)
        : m_params(std::move(params)), m_work(std::move(work)), m_notify(std::move(notify)),
          m_silentAfter(Clock::now() + m_params.attachTimeout)
    {
    }

    static std::shared_ptr<AttachedRun> start(ConnectionParams params, Work work, Notify notify = {})
    {
        auto run = std::make_shared<AttachedRun>(std::move(params), std::move(work), std::move(notify));
        ++s_running;
        try {
            std::thread([run]() mutable {
                run->body();
                run.reset(); // what it fetched goes before the count says it has ended
                --s_running;
            }).detach();
        } catch (const std::system_error& e) {
            --s_running;
            run->end({std::nullopt, DatabaseError(e.what()), {}, UfLoader::Source::Database});
        }
        return run;
    }

    // Stops the fetch at its next rows; a call the client library is in is cancelled there.
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_wake.notify_all();
        if (!m_attachment) return;
        FbStatus st(*m_client);
        try {
            m_attachment->cancelOperation(&st, fb_cancel_raise);
        } catch (const Firebird::FbException&) {
            // Nothing running to cancel, or the link is gone: the flag stops the fetch.
        }
    }
    // No `notify` from now on (its receiver may be going).
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_notify = nullptr;
    }
    // True when it has ended by `until`.
    bool waitEnd(Clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_until(lock, until, [this] { return m_outcome.has_value(); });
    }
    Watch watch() const
    {
        std::lock_guard lock(m_mutex);
        return {m_outcome.has_value(), m_attached, m_silentAfter, m_rows.load(std::memory_order_relaxed)};
    }
    Outcome takeOutcome()
    {
        std::lock_guard lock(m_mutex);
        Outcome outcome = std::move(m_outcome).value_or(Outcome{});
        m_outcome.reset();
        return outcome;
    }

private:
    void body()
    {
        // A link lost on the way of a load (a server restarted, a network that dropped) is given a
        // second load, once: after a short pause, its attach tried again every pause until the attach
        // time since the loss is over (a server restart takes a second or two).
        const bool retries = !m_work.statement.isEmpty();
        bool retried = false;
        Clock::time_point retryUntil;
        Outcome outcome;
        heard(false);
        for (;;) {
            m_attachedNow = false;
            try {
                std::optional<RowStore> rows = fetchAttached();
                if (m_from == UfLoader::Source::Database) {
                    // Made once the database is let go of: nothing is held open while they are written.
                    if (const int street = rows ? rows->columnIndex("LOGRADOURO") : -1;
                        m_work.streetForms && street >= 0)
                        addStreetSearchForms(*rows, street);
                    if (rows && !m_build.isEmpty())
                        UfCache::write(m_work.cached.disk, m_work.cached.uf, m_build, m_work.streetForms,
                                       *rows);
                }
                outcome.rows = std::move(rows);
                outcome.build = m_build;
                outcome.from = m_from;
            } catch (const DatabaseError& e) {
                if (retries && e.kind() == DatabaseError::Kind::LostLink && !m_cancelled) {
                    // The first loss starts the retry; after it, only an attach that fails is tried
                    // again (a link lost once more, attached, ends the load).
                    const bool first = !retried;
                    if (first) {
                        retried = true;
                        retryUntil = Clock::now() + m_params.attachTimeout;
                        heard(false);
                    }
                    if ((first || !m_attachedNow) && Clock::now() + kRetryPause < retryUntil && pause())
                        continue;
                }
                outcome.error = e;
            } catch (const std::exception& e) {
                outcome.error = DatabaseError(e.what());
            }
            break;
        }
        end(std::move(outcome));
    }

    // Waits the retry's pause; false when the run is cancelled meanwhile.
    bool pause()
    {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, kRetryPause, [this] { return m_cancelled.load(); });
    }

    std::optional<RowStore> fetchAttached()
    {
        m_rows.store(0, std::memory_order_relaxed);
        readKeptFileEarly();
        Connection connection(m_params);
        connection.open();
        Attached shown(*this, connection);
        if (m_work.statement.isEmpty()) return std::nullopt;
        // Given up while it attached (a server that answered late): nothing is fetched for nobody.
        if (m_cancelled) throw DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
        if (std::optional<RowStore> rows = cachedRows(connection)) return rows;
        Transaction transaction(connection);
        FetchControl control;
        control.cancelled = &m_cancelled;
        control.fetched = &m_rows; // read by whoever watches, see UfLoader::checkSilence
        return fetchRows(connection, transaction, m_work.statement, std::move(m_work.spare), control);
    }

    // With nothing of the UF in memory, its file (if any) is read while the database is attached
    // to, on a thread of its own that holds the spare buffers meanwhile; which build it is for is
    // compared once the database has told its own (see cachedRows).
    struct FileRead {
        std::optional<RowStore> rows;
        QByteArray build;
        RowStore spare;
    };
    void readKeptFileEarly()
    {
        const Work::Cached& cached = m_work.cached;
        // Read already for an attach that failed: the retry's attach has it.
        if (!cached.check || cached.kept || !cached.disk.enabled() || m_fileRead.valid()) return;
        try {
            m_fileRead = std::async(std::launch::async,
                                    [disk = cached.disk, uf = cached.uf, forms = m_work.streetForms,
                                     spare = std::move(m_work.spare)]() mutable {
                                        FileRead read;
                                        read.rows = UfCache::read(disk, uf, {}, forms, spare, &read.build);
                                        read.spare = std::move(spare);
                                        return read;
                                    });
        } catch (const std::system_error&) {
            // No thread to spare: the file is read after the check instead.
        }
    }

    // The rows kept of the UF when the database is the read-only build they came from: one small
    // query instead of the load. Kept rows of another build lend their buffers to the load.
    std::optional<RowStore> cachedRows(Connection& connection)
    {
        Work::Cached& cached = m_work.cached;
        m_build.clear();
        m_from = UfLoader::Source::Database;
        if (!cached.check) return std::nullopt;
        const DatabaseBuild build = DatabaseBuild::of(connection);
        heard(true);
        std::optional<FileRead> read;
        if (m_fileRead.valid()) {
            read = m_fileRead.get();
            m_work.spare = std::move(read->spare);
        }
        if (build.cacheable()) {
            m_build = build.key;
            if (cached.kept && cached.kept->build == build.key) {
                m_from = UfLoader::Source::Memory;
                return std::move(cached.kept->rows);
            }
            if (read && read->rows && read->build == build.key) {
                m_from = UfLoader::Source::Disk;
                return std::move(read->rows);
            }
            if (!read) {
                if (std::optional<RowStore> rows =
                        UfCache::read(cached.disk, cached.uf, build.key, m_work.streetForms, m_work.spare)) {
                    m_from = UfLoader::Source::Disk;
                    return rows;
                }
            }
        }
        if (read && read->rows && read->rows->memoryBytes() > m_work.spare.memoryBytes())
            m_work.spare = std::move(*read->rows);
        if (cached.kept && cached.kept->rows.memoryBytes() > m_work.spare.memoryBytes())
            m_work.spare = std::move(cached.kept->rows);
        cached.kept.reset();
        return std::nullopt;
    }

    // A sign of life: the attach begins (false), or it is done or rows came (true).
    void heard(bool attached)
    {
        std::lock_guard lock(m_mutex);
        m_attached = attached;
        m_silentAfter = Clock::now() + (attached ? m_params.stallTimeout : m_params.attachTimeout);
    }

    void end(Outcome outcome)
    {
        std::lock_guard lock(m_mutex);
        m_outcome.emplace(std::move(outcome));
        m_ended.notify_all();
        if (m_notify) m_notify();
    }

    // While the connection is attached, cancel() reaches it through the client library.
    struct Attached {
        AttachedRun& run;
        Attached(AttachedRun& r, Connection& c) : run(r)
        {
            run.heard(true);
            run.m_attachedNow = true;
            std::lock_guard lock(run.m_mutex);
            run.m_client = &c.client();
            run.m_attachment = c.attachment();
        }
        ~Attached()
        {
            std::lock_guard lock(run.m_mutex);
            run.m_attachment = nullptr;
        }
    };

    const ConnectionParams m_params;
    Work m_work;                // the run's thread's own, as are the four below
    bool m_attachedNow = false; // the attempt that runs has attached
    QByteArray m_build;
    UfLoader::Source m_from = UfLoader::Source::Database;
    std::future<FileRead> m_fileRead;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_rows{0}; // written by the fetch after each row, read by watch()

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_ended;
    std::condition_variable m_wake; // ends a retry's pause on cancel
    Notify m_notify;
    bool m_attached = false;
    Clock::time_point m_silentAfter;
    ClientLibrary* m_client = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
    std::optional<Outcome> m_outcome;
};

UfLoader::UfLoader(ConnectionParams params, QObject* parent)
    : QObject(parent), m_params(std::move(params)),
      m_cache(
          std::make_unique<UfCache>(m_params.cacheMemoryBytes, m_params.cacheDiskBytes, m_params.cacheFolder))
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &UfLoader::checkSilence);
}

UfLoader::~UfLoader()
{
    if (!m_run) return;
    const std::shared_ptr<AttachedRun> run = m_run;
    cancel();
    // A load that answers its cancel ends at once; one stuck on a silent server is left behind.
    run->waitEnd(Clock::now() + std::chrono::seconds(2));
}

QString UfLoader::ufStatement(const QString& uf)
{
    return QStringLiteral("select * from CEPTARN \n WHERE (UF = ") +
           QString::fromStdString(quotedSql(uf.toStdString())) + QStringLiteral(")");
}

int UfLoader::running()
{
    return s_running.load();
}

void UfLoader::exitNowIfStuck(int status)
{
    if (s_running.load() > 0) std::_Exit(status);
}

void UfLoader::load(const QString& uf)
{
    if ((m_ready && m_ready->first == uf) || isLoading(uf)) return;
    cancel();
    if (m_ready) {
        m_shownBuild[m_ready->first] = m_readyBuild; // another UF's rows, never taken: kept as if shown
        recycle(std::move(m_ready->second));
        m_ready.reset();
    }

    AttachedRun::Work work{ufStatement(uf).toUtf8(), std::exchange(m_spare, RowStore()), m_streetForms, {}};
    const UfCache::Disk disk = m_cache->disk(m_params);
    work.cached.check = m_cache->memoryBound() > 0 || disk.enabled();
    work.cached.uf = uf;
    work.cached.disk = disk;
    if (std::optional<UfCache::Kept> kept = m_cache->take(uf)) {
        // Rows kept with the forgiving search's forms (the window's rows make them) serve a load
        // that makes none as well.
        if (kept->streetForms || !m_streetForms)
            work.cached.kept = std::move(kept);
        else
            recycle(std::move(kept->rows));
    }
    // Posted to this thread while the loader still knows the run (see dropRun). The call carries
    // nothing: what the run hands over is read under its lock.
    m_run = AttachedRun::start(m_params, std::move(work),
                               [this] { QMetaObject::invokeMethod(this, "runEnded", Qt::QueuedConnection); });
    m_loadingUf = uf;
    m_rowsSeen = 0;
    m_rowsSeenAt = Clock::now();
    m_silence.start(kWatchTick);
}

bool UfLoader::isLoading(const QString& uf) const
{
    return m_run && m_loadingUf == uf;
}

std::optional<RowStore> UfLoader::take(const QString& uf)
{
    if (!m_ready || m_ready->first != uf) return std::nullopt;
    std::optional<RowStore> rows(std::move(m_ready->second));
    m_ready.reset();
    m_shownBuild[uf] = m_readyBuild;
    return rows;
}

void UfLoader::recycle(RowStore done)
{
    // Rows of a read-only build are kept for the next time their UF is chosen; they tell their UF.
    const int ufColumn = done.columnIndex("UF");
    if (done.rowCount() > 0 && ufColumn >= 0 && !done.isNull(0, ufColumn)) {
        const QString uf = QString::fromUtf8(done.text(0, ufColumn));
        const auto shown = m_shownBuild.find(uf);
        if (shown != m_shownBuild.end() && !shown->second.isEmpty()) {
            const bool forms = done.searchForms().index != nullptr;
            UfCache::Kept kept{std::move(done), shown->second, forms};
            m_shownBuild.erase(shown);
            for (RowStore& dropped : m_cache->keep(uf, std::move(kept)))
                spare(std::move(dropped));
            return;
        }
    }
    spare(std::move(done));
}

void UfLoader::spare(RowStore done)
{
    // One set of buffers is kept, the larger: at most a UF's worth of memory waits here.
    if (done.memoryBytes() >= m_spare.memoryBytes()) m_spare = std::move(done);
}

void UfLoader::cancel()
{
    if (!m_run) return;
    m_run->cancel();
    dropRun();
}

void UfLoader::dropRun()
{
    m_run->forget();
    m_run.reset();
    m_loadingUf.clear();
    m_silence.stop();
}

void UfLoader::runEnded()
{
    // Told of a run let go of since, or of one already handled: the run now loading decides.
    if (!m_run) return;
    const AttachedRun::Watch watch = m_run->watch();
    if (!watch.ended) return;
    AttachedRun::Outcome outcome = m_run->takeOutcome();
    const QString uf = m_loadingUf;
    dropRun();
    if (outcome.error) {
        // Cancelled by someone else than this loader: it ends without a signal, as a cancel does.
        if (outcome.error->kind() != DatabaseError::Kind::Cancelled)
            Q_EMIT failed(uf, failureMessage(m_params, watch.attached, uf, *outcome.error));
        return;
    }
    m_ready.emplace(uf, std::move(outcome.rows).value_or(RowStore()));
    m_rowCounts.insert(uf, m_ready->second.rowCount());
    m_readyBuild = outcome.build;
    m_lastSource = outcome.from;
    Q_EMIT loaded(uf);
}

// Fires every tick of a load: rows that came since the last tick are its sign of life (a slow
// link that keeps sending is never cut) and its progress; a run silent for its wait is given up.
void UfLoader::checkSilence()
{
    if (!m_run) return;
    const AttachedRun::Watch watch = m_run->watch();
    if (watch.ended) {
        runEnded();
        return;
    }
    const Clock::time_point now = Clock::now();
    if (watch.rows != m_rowsSeen) {
        m_rowsSeen = watch.rows;
        m_rowsSeenAt = now;
        Q_EMIT progress(m_loadingUf, watch.rows, m_rowCounts.value(m_loadingUf, -1));
    }
    Clock::time_point silentAfter = watch.silentAfter;
    if (watch.attached) silentAfter = std::max(silentAfter, m_rowsSeenAt + m_params.stallTimeout);
    if (now < silentAfter) {
        m_silence.start(
            std::min(kWatchTick, std::chrono::ceil<std::chrono::milliseconds>(silentAfter - now)));
        return;
    }
    const QString uf = m_loadingUf;
    const QString message = silenceMessage(m_params, watch.attached, uf);
    // The thread goes on waiting where it is: told to cancel, it stops when the server answers.
    cancel();
    Q_EMIT failed(uf, message);
}

void UfLoader::probe(const ConnectionParams& params)
{
    const Clock::time_point until = Clock::now() + params.attachTimeout;
    const std::shared_ptr<AttachedRun> run = AttachedRun::start(params, {});
    if (!run->waitEnd(until)) throw DatabaseError(silenceMessage(params, false, {}).toStdString());
    if (std::optional<DatabaseError> error = run->takeOutcome().error)
        throw DatabaseError(failureMessage(params, run->watch().attached, {}, *error).toStdString(),
                            error->kind());
}

} // namespace addressdb
