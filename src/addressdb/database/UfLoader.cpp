#include "addressdb/database/UfLoader.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/LoadSteps.h"
#include "addressdb/database/RowFetch.h"
#include "addressdb/database/UfCache.h"
#include "addressdb/database/UfParts.h"
#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/DatabaseError.h"

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace addressdb {

namespace {

using Clock = LoadClock;

// Between a lost link and attaching again, and between attaches that fail while it is retried.
constexpr std::chrono::milliseconds kRetryPause{500};
// Links lost (each after an attach) that one load is given another load for.
constexpr int kMaxLosses = 5;

// The retries of one load, or of one of its parts, after lost links: a loss after an attach opens
// a window of the attach time (up to kMaxLosses of them); an attach that fails is tried again
// within the window of the loss before it.
class LostLinks {
public:
    enum class Step { GiveUp, Retry, RetryNewLoss };
    // A link lost at `now`; `attached`: since the last loss the attach had succeeded.
    Step lost(bool attached, std::chrono::milliseconds window, Clock::time_point now)
    {
        bool newLoss = false;
        if (m_losses == 0 || attached) {
            if (m_losses >= kMaxLosses) return Step::GiveUp;
            ++m_losses;
            m_until = now + window;
            newLoss = true;
        }
        if (now + kRetryPause >= m_until) return Step::GiveUp;
        return newLoss ? Step::RetryNewLoss : Step::Retry;
    }

private:
    int m_losses = 0;
    Clock::time_point m_until;
};
// How often a running load is looked at: for its silence, and for the progress it reports.
constexpr std::chrono::milliseconds kWatchTick{250};
// The parts a UF's first load from a server is read in, side by side on attachments of their own
// (see UfParts.h), when the database says where to cut it. Measured with SP of the real data
// (bench_link): 4, 6 and 8 parts load it over a 15 ms link in 3.0, 2.4 and 1.8 s (one statement:
// 10 s), and over loopback in 0.92x, 0.97x and 1.02x of one statement's time; a link of 4 Mbit/s
// is at its bandwidth with 4 already.
constexpr int kLoadParts = 6;
constexpr int kMaxParts = 16;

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

// One piece of work on the database on a thread of its own: attach, run the statement (if any)
// with the steps around it, detach; a lost link tried again and a cancel around that. The thread
// shares nothing else with whoever started it, who may wait for its end until a deadline, ask
// until when it may stay silent, cancel it, or leave it behind; its end is told through `notify`,
// called on its thread.
class AttachedRun {
public:
    struct Work {
        QByteArray statement;             // none: attach and detach only
        QString uf;                       // whose rows the statement reads
        RowStore spare;                   // buffers for the rows
        std::unique_ptr<LoadSteps> steps; // none: the fetch alone
    };
    struct Outcome {
        std::optional<LoadedRows> rows;
        std::optional<DatabaseError> error;
        RowsSource from = RowsSource::Database;
    };
    struct Watch {
        bool ended;
        bool attached;
        bool fetched; // every row is in and the database let go of; what is left is the thread's own
        Clock::time_point silentAfter; // no sign of life by then: the database does not answer
        int rows;                      // fetched so far by the attempt that runs
        int lostAtRows;                // the rows in when the link was last lost; -1: never
        QTime lostAt;
    };
    using Notify = std::function<void()>;

    AttachedRun(ConnectionParams params, Work work, Notify notify, std::shared_ptr<const Clock> clock)
        : m_params(std::move(params)), m_clock(std::move(clock)), m_work(std::move(work)),
          m_notify(std::move(notify)), m_silentAfter(now() + m_params.attachTimeout)
    {
    }

    static std::shared_ptr<AttachedRun> start(ConnectionParams params, Work work, Notify notify = {},
                                              std::shared_ptr<const Clock> clock = std::make_shared<Clock>())
    {
        auto run = std::make_shared<AttachedRun>(std::move(params), std::move(work), std::move(notify),
                                                 std::move(clock));
        ++s_running;
        try {
            std::thread([run]() mutable {
                run->body();
                run.reset(); // what it fetched goes before the count says it has ended
                --s_running;
            }).detach();
        } catch (const std::system_error& e) {
            --s_running;
            run->end({std::nullopt, DatabaseError(e.what()), RowsSource::Database});
        }
        return run;
    }

    // Stops the fetch (each part's) at its next rows; a call the client library is in is cancelled
    // there.
    void cancel()
    {
        m_cancelled = true;
        stop();
    }
    // No `notify` from now on (its receiver may be going).
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_notify = nullptr;
    }
    // True when it has ended by `until` (real time).
    bool waitEnd(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_until(lock, until, [this] { return m_outcome.has_value(); });
    }
    // Rows that came since the last look are a sign of life: of the load, or of each of its parts,
    // which must each keep sending (a part silent for the stall time fails the load).
    Watch watch()
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = this->now();
        Watch watch{m_outcome.has_value(), m_attached, m_fetched, m_silentAfter, 0, m_lostAtRows, m_lostAt};
        if (m_partCount == 0) {
            watch.rows = m_rows.load(std::memory_order_relaxed);
            if (m_attached && watch.rows != m_rowsSeen)
                m_silentAfter = watch.silentAfter = now + m_params.stallTimeout;
            m_rowsSeen = watch.rows;
            return watch;
        }
        bool running = false;
        for (int i = 0; i < m_partCount; ++i) {
            PartWatch& part = m_partWatch[i];
            const int rows = m_partRows[i].load(std::memory_order_relaxed);
            watch.rows += rows;
            if (part.done) continue;
            if (rows != part.seen) part.heardAt = now;
            part.seen = rows;
            const Clock::time_point silentAfter =
                part.heardAt + (part.attached ? m_params.stallTimeout : m_params.attachTimeout);
            if (!running || silentAfter < watch.silentAfter) {
                watch.silentAfter = silentAfter;
                watch.attached = part.attached;
            }
            running = true;
        }
        return watch;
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
        // A link lost on the way of a load (a server restarted, a network that dropped) is given
        // another load: after a short pause, its attach tried again every pause until the attach
        // time since the loss is over (a server restart takes a second or two). A link lost again
        // once attached is a new loss with a window of its own, up to kMaxLosses in one load, so
        // that a link that keeps dropping ends in an error rather than in a load that never ends.
        const bool retries = !m_work.statement.isEmpty();
        LostLinks losses;
        Outcome outcome;
        heard(false);
        for (;;) {
            m_attachedNow = false;
            m_fetchNeedless = false;
            try {
                std::optional<LoadedRows> rows = fetchAttached();
                if (rows && !m_fetchNeedless) {
                    fetchedAll();
                    if (m_work.steps) m_work.steps->fetched(*rows);
                }
                outcome.rows = std::move(rows);
                if (m_work.steps) outcome.from = m_work.steps->source();
            } catch (const DatabaseError& e) {
                // A part that lost its link has had its own retries.
                if (retries && e.kind() == DatabaseError::Kind::LostLink && !m_cancelled && !m_partFailed) {
                    const LostLinks::Step step = losses.lost(m_attachedNow, m_params.attachTimeout, now());
                    if (step == LostLinks::Step::RetryNewLoss) lost();
                    if (step != LostLinks::Step::GiveUp && pause()) continue;
                }
                outcome.error = e;
            } catch (const std::exception& e) {
                outcome.error = DatabaseError(e.what());
            }
            break;
        }
        const bool handed = !outcome.error;
        end(std::move(outcome));
        if (m_work.steps) m_work.steps->ended(handed);
    }

    // Waits the retry's pause; false when the run is cancelled meanwhile.
    bool pause()
    {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, kRetryPause, [this] { return m_stopped.load(); });
    }

    std::optional<LoadedRows> fetchAttached()
    {
        m_rows.store(0, std::memory_order_relaxed);
        if (m_work.steps && !m_work.statement.isEmpty()) m_work.steps->beforeAttach(m_work.spare);
        Connection connection(m_params);
        connection.open();
        Attached shown(*this, connection);
        if (m_work.statement.isEmpty()) return std::nullopt;
        // Given up while it attached (a server that answered late): nothing is fetched for nobody.
        if (m_cancelled) throw DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
        // The steps before the fetch run in the load's own transaction: with a server, one exchange.
        Transaction transaction(connection);
        if (m_work.steps) {
            std::optional<LoadedRows> rows =
                m_work.steps->instead(DatabaseBuild::of(connection, transaction), m_work.spare);
            heard(true);
            if (rows) {
                m_fetchNeedless = true;
                return rows;
            }
        }
        if (isServerPath(m_params.database)) {
            const UfParts parts = ufParts(connection, transaction, m_work.uf, kLoadParts);
            if (parts.statements.size() > 1) {
                transaction.rollback(); // the parts read on attachments of their own
                if (std::optional<RowStore> rows = fetchParts(connection, parts)) return rows;
                // Parts that are not what the database's plan said: the UF's own statement after all.
                Connection whole(m_params);
                whole.open();
                Attached shownWhole(*this, whole);
                Transaction wholeTransaction(whole);
                return fetchWhole(whole, wholeTransaction);
            }
        }
        return fetchWhole(connection, transaction);
    }

    RowStore fetchWhole(Connection& connection, Transaction& transaction)
    {
        FetchControl control;
        control.cancelled = &m_cancelled;
        control.fetched = &m_rows; // read by whoever watches, see watch()
        return fetchRows(connection, transaction, m_work.statement, std::move(m_work.spare), control);
    }

    struct PartResult {
        std::optional<RowStore> rows;
        std::optional<DatabaseError> error;
    };

    // The parts of the load side by side, each on its thread and attachment of its own, joined in
    // order once all are in. The attachment the parts were asked on is let go of meanwhile.
    std::optional<RowStore> fetchParts(Connection& connection, const UfParts& parts)
    {
        const std::vector<QByteArray>& statements = parts.statements;
        const int count = std::min(static_cast<int>(statements.size()), kMaxParts);
        std::vector<PartResult> results(static_cast<std::size_t>(count));
        {
            std::lock_guard lock(m_mutex);
            const Clock::time_point now = this->now();
            for (int i = 0; i < count; ++i) {
                m_partRows[i].store(0, std::memory_order_relaxed);
                m_partWatch[i] = {false, false, 0, now};
            }
            m_partCount = count;
        }
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            try {
                threads.emplace_back(
                    [this, i, &statements, &results] { fetchPart(i, statements[i], results[i]); });
            } catch (const std::system_error& e) {
                results[i].error = DatabaseError(e.what());
                partEnded(i, true);
            }
        }
        {
            std::lock_guard lock(m_mutex);
            m_attachments[0] = nullptr;
        }
        connection.close();
        for (std::thread& thread : threads)
            thread.join();
        heard(true); // the parts are in: the join and what follows it have the stall time
        // The part that failed first says why; the others were stopped for it (their connections
        // dropped, so they tell of a lost link). With none, they were all stopped by a cancel.
        std::optional<DatabaseError> error;
        {
            std::lock_guard lock(m_mutex);
            if (m_firstFailure >= 0) error = results[static_cast<std::size_t>(m_firstFailure)].error;
        }
        if (!error &&
            std::any_of(results.begin(), results.end(), [](const PartResult& r) { return r.error; }))
            error = DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
        if (error) {
            if (error->kind() == DatabaseError::Kind::Other) {
                // Refused with words of the server's own, where the run's own attach and the plan
                // passed with the same login: the UF's own statement after all, rather than no rows.
                std::lock_guard lock(m_mutex);
                if (!m_cancelled) {
                    m_stopped = false;
                    m_firstFailure = -1;
                    m_partCount = 0;
                    return std::nullopt;
                }
            }
            m_partFailed = true;
            throw *error;
        }
        std::vector<RowStore> rows;
        for (PartResult& result : results)
            rows.push_back(std::move(*result.rows));
        std::optional<RowStore> joined = joinParts(rows, parts.runs, m_work.spare);
        if (!joined) {
            std::lock_guard lock(m_mutex);
            m_partCount = 0; // the rows to come are the run's own
        }
        return joined;
    }

    // One part, with the whole load's rule for a lost link (see body) kept for the part alone: its
    // rows fetched again on an attachment of its own, the others going on meanwhile.
    void fetchPart(int part, const QByteArray& statement, PartResult& result)
    {
        LostLinks losses;
        for (;;) {
            bool attached = false;
            try {
                m_partRows[part].store(0, std::memory_order_relaxed);
                Connection connection(m_params);
                connection.open();
                PartAttached shown(*this, part, connection);
                attached = true;
                if (m_stopped) throw DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
                Transaction transaction(connection);
                FetchControl control;
                control.cancelled = &m_stopped;
                control.fetched = &m_partRows[part];
                result.rows = fetchRows(connection, transaction, statement, RowStore(), control);
                partEnded(part, false);
                return;
            } catch (const DatabaseError& e) {
                if (e.kind() == DatabaseError::Kind::LostLink && !m_stopped) {
                    const LostLinks::Step step = losses.lost(attached, m_params.attachTimeout, now());
                    if (step == LostLinks::Step::RetryNewLoss) partLost(part);
                    partHeard(part, false);
                    if (step != LostLinks::Step::GiveUp && pause()) continue;
                }
                result.error = e;
            } catch (const std::exception& e) {
                result.error = DatabaseError(e.what());
            }
            partEnded(part, true);
            return;
        }
    }

    // What the note tells of a part's lost link: the rows of all parts then, and that part's
    // counted again from its start.
    void partLost(int part)
    {
        std::lock_guard lock(m_mutex);
        int rows = 0;
        for (int i = 0; i < m_partCount; ++i)
            rows += m_partRows[i].load(std::memory_order_relaxed);
        m_partRows[part].store(0, std::memory_order_relaxed);
        m_lostAtRows = rows;
        m_lostAt = QTime::currentTime();
    }

    void partHeard(int part, bool attached)
    {
        std::lock_guard lock(m_mutex);
        m_partWatch[part].attached = attached;
        m_partWatch[part].heardAt = now();
    }

    // A part that failed stops the others: the load fails with it.
    void partEnded(int part, bool failed)
    {
        {
            std::lock_guard lock(m_mutex);
            m_partWatch[part].done = true;
            if (failed && m_firstFailure < 0 && !m_stopped) m_firstFailure = part;
            // A sign of life of the run too: once no part runs, its own wait is the one watched.
            m_attached = true;
            m_silentAfter = now() + m_params.stallTimeout;
        }
        if (failed) stop();
    }

    // Stops every fetch of the run and wakes its pauses.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_wake.notify_all();
        for (std::size_t i = 0; i < m_attachments.size(); ++i) {
            Firebird::IAttachment* attachment = m_attachments[i];
            if (!attachment) continue;
            FbStatus st(*m_client);
            try {
                // A part's connection is dropped rather than asked to stop: its rows are of no more
                // use, and the rows already on their way (a batch or two per part) would otherwise
                // hold the link until they are in.
                attachment->cancelOperation(&st, i == 0 ? fb_cancel_raise : fb_cancel_abort);
            } catch (const Firebird::FbException&) {
                // Nothing running to cancel, or the link is gone: the flag stops the fetch.
            }
        }
    }

    // The link is lost: the wait for a sign of life starts again, and the watch is told how far the
    // load had come, and when.
    void lost()
    {
        const int rows = m_rows.exchange(0, std::memory_order_relaxed); // counted again from the start
        std::lock_guard lock(m_mutex);
        m_attached = false;
        m_silentAfter = now() + m_params.attachTimeout;
        m_lostAtRows = rows;
        m_lostAt = QTime::currentTime();
    }

    // A sign of life: the attach begins (false), or it is done or rows came (true).
    void heard(bool attached)
    {
        std::lock_guard lock(m_mutex);
        m_attached = attached;
        m_silentAfter = now() + (attached ? m_params.stallTimeout : m_params.attachTimeout);
    }

    // Told at once, so that whoever waits can say what is still being done.
    void fetchedAll()
    {
        std::lock_guard lock(m_mutex);
        m_fetched = true;
        if (m_notify) m_notify();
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
            run.m_attachments[0] = c.attachment();
        }
        ~Attached()
        {
            std::lock_guard lock(run.m_mutex);
            run.m_attachments[0] = nullptr;
        }
    };
    // The same for a part's connection.
    struct PartAttached {
        AttachedRun& run;
        const int part;
        PartAttached(AttachedRun& r, int p, Connection& c) : run(r), part(p)
        {
            std::lock_guard lock(run.m_mutex);
            run.m_partWatch[part].attached = true;
            run.m_partWatch[part].heardAt = run.now();
            run.m_client = &c.client();
            run.m_attachments[static_cast<std::size_t>(part) + 1] = c.attachment();
        }
        ~PartAttached()
        {
            std::lock_guard lock(run.m_mutex);
            run.m_attachments[static_cast<std::size_t>(part) + 1] = nullptr;
        }
    };
    struct PartWatch {
        bool done;
        bool attached;
        int seen; // its rows at the last look
        Clock::time_point heardAt;
    };

    Clock::time_point now() const { return m_clock->now(); }

    const ConnectionParams m_params;
    const std::shared_ptr<const Clock> m_clock;
    Work m_work;                          // the run's thread's own, as are the two below
    bool m_attachedNow = false;           // the attempt that runs has attached
    bool m_fetchNeedless = false;         // the attempt's rows came from its steps, not from the statement
    std::atomic<bool> m_cancelled{false}; // by cancel()
    std::atomic<bool> m_stopped{false};   // by cancel(), or a part that failed
    bool m_partFailed = false;            // the run's thread's: the parts' own retries are over
    std::atomic<int> m_rows{0};           // written by the fetch after each row, read by watch()
    std::array<std::atomic<int>, kMaxParts> m_partRows{}; // the same for each part

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_ended;
    std::condition_variable m_wake; // ends a retry's pause on cancel
    Notify m_notify;
    bool m_attached = false;
    bool m_fetched = false;
    Clock::time_point m_silentAfter;
    int m_lostAtRows = -1;
    QTime m_lostAt;
    ClientLibrary* m_client = nullptr;
    // The run's own attachment, then each part's: what cancel() reaches.
    std::array<Firebird::IAttachment*, kMaxParts + 1> m_attachments{};
    int m_rowsSeen = 0; // the rows at the last look, see watch()
    int m_partCount = 0;
    int m_firstFailure = -1; // the part that failed on its own first, if any
    std::array<PartWatch, kMaxParts> m_partWatch{};
    std::optional<Outcome> m_outcome;
};

UfLoader::UfLoader(ConnectionParams params, QObject* parent, std::shared_ptr<const LoadClock> clock)
    : QObject(parent), m_params(std::move(params)),
      m_clock(clock ? std::move(clock) : std::make_shared<const LoadClock>()),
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
    run->waitEnd(std::chrono::steady_clock::now() + std::chrono::seconds(2));
}

QString UfLoader::ufStatement(const QString& uf)
{
    return addressdb::ufStatement(uf);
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
    if (isLoading(uf)) return;
    cancel();
    AttachedRun::Work work{addressdb::ufStatement(uf).toUtf8(), uf, std::exchange(m_spare, RowStore()),
                           m_cache->loadSteps(uf, m_params)};
    // Posted to this thread while the loader still knows the run (see dropRun). The call carries
    // nothing: what the run hands over is read under its lock.
    m_run = AttachedRun::start(
        m_params, std::move(work),
        [this] { QMetaObject::invokeMethod(this, "runEnded", Qt::QueuedConnection); }, m_clock);
    m_loadingUf = uf;
    m_fetchedTold = false;
    m_rowsSeen = 0;
    m_lostSeen = QTime();
    m_silence.start(kWatchTick);
}

bool UfLoader::isLoading(const QString& uf) const
{
    return m_run && m_loadingUf == uf;
}

void UfLoader::recycle(const QString& uf, LoadedRows done)
{
    // Rows of a read-only build are kept for the next time their UF is chosen.
    if (!uf.isEmpty() && !done.build.isEmpty()) {
        for (RowStore& dropped : m_cache->keep(uf, std::move(done)))
            spare(std::move(dropped));
        return;
    }
    spare(std::move(done.rows));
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
    // Told before the rows even when the run ended meanwhile: whoever waits sees the same steps.
    if (watch.fetched && !m_fetchedTold) {
        m_fetchedTold = true;
        Q_EMIT fetched(m_loadingUf, watch.rows);
        if (!m_run) return; // let go of by a receiver
    }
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
    LoadedRows rows = std::move(outcome.rows).value_or(LoadedRows());
    m_rowCounts.insert(uf, rows.rows.rowCount());
    m_lastSource = outcome.from;
    Q_EMIT loaded(uf, rows);
    // Rows nobody took are kept as if they had been shown.
    if (rows.rows.columnCount() > 0) recycle(uf, std::move(rows));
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
    // The database has given every row: the rest is this process's work, not a database's silence.
    if (watch.fetched) return;
    const Clock::time_point now = m_clock->now();
    if (watch.rows != m_rowsSeen || watch.lostAt != m_lostSeen) {
        m_rowsSeen = watch.rows;
        m_lostSeen = watch.lostAt;
        Q_EMIT progress(m_loadingUf, watch.rows, m_rowCounts.value(m_loadingUf, -1), watch.lostAtRows,
                        watch.lostAt);
    }
    const Clock::time_point silentAfter = watch.silentAfter;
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
    const auto until = std::chrono::steady_clock::now() + params.attachTimeout;
    const std::shared_ptr<AttachedRun> run = AttachedRun::start(params, {});
    if (!run->waitEnd(until)) throw DatabaseError(silenceMessage(params, false, {}).toStdString());
    if (std::optional<DatabaseError> error = run->takeOutcome().error)
        throw DatabaseError(failureMessage(params, run->watch().attached, {}, *error).toStdString(),
                            error->kind());
}

} // namespace addressdb
