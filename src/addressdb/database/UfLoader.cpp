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
#include <random>
#include <thread>
#include <vector>

namespace addressdb {

namespace {

using Clock = LoadClock;
using std::chrono::milliseconds;

// The first pause between a lost link and attaching again, about (see LostLinks), and the longest.
constexpr milliseconds kRetryPause{500};
constexpr milliseconds kLongestPause{2000};
// Links lost (each after an attach) that one fetch is given another attach for.
constexpr int kMaxLosses = 5;
// How often a running load is looked at: for its silence, and for the progress it reports.
constexpr milliseconds kWatchTick{250};
// The parts a UF's first load from a server is read in, side by side on attachments of their own
// (see UfParts.h), when the database says where to cut it. Measured with SP of the real data
// (bench_link): 4, 6 and 8 parts load it over a 15 ms link in 3.0, 2.4 and 1.8 s (one statement:
// 10 s), and over loopback in 0.92x, 0.97x and 1.02x of one statement's time; a link of 4 Mbit/s
// is at its bandwidth with 4 already.
constexpr int kLoadParts = 6;
constexpr int kMaxParts = 16;
// Loads in parts started again because a part reached another build than the plan's (an alias
// moved to a new file meanwhile); past them the UF is read by its one statement, whose rows come
// through one attachment, from one build, whatever is moved.
constexpr int kMaxEditions = 3;
// How long a loader being let go of waits for its last load's end, the kept rows' file included.
constexpr std::chrono::seconds kCloseWait{2};

std::atomic<int> s_running{0};

// A factor between 0.5 and 1.5, different for every thread and call: retries spread by it do not
// come back together, however many desks lost their links at once.
double jitter()
{
    thread_local std::minstd_rand random(static_cast<unsigned>(
        std::random_device{}() ^ std::hash<std::thread::id>{}(std::this_thread::get_id())));
    return std::uniform_real_distribution<double>(0.5, 1.5)(random);
}

// The retries of one fetch after lost links: a loss after an attach opens a window of the attach
// time (up to kMaxLosses of them); an attach that fails is tried again within the window of the
// loss before it. The pauses before each attach double from kRetryPause up to kLongestPause, each
// spread by jitter(), and the last one is made to fit the window.
class LostLinks {
public:
    struct Retry {
        milliseconds pause;
        bool newLoss; // a new window: the link was lost after an attach
    };
    // A link lost at `now`; `attached`: since the last loss the attach had succeeded. Nothing: give up.
    std::optional<Retry> lost(bool attached, milliseconds window, Clock::time_point now)
    {
        bool newLoss = false;
        if (m_losses == 0 || attached) {
            if (m_losses >= kMaxLosses) return std::nullopt;
            ++m_losses;
            m_until = now + window;
            m_tries = 0;
            newLoss = true;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(m_until - now);
        if (left <= kRetryPause) return std::nullopt;
        const milliseconds base = std::min(kLongestPause, kRetryPause * (1 << std::min(m_tries++, 4)));
        const auto pause =
            milliseconds(static_cast<milliseconds::rep>(static_cast<double>(base.count()) * jitter()));
        return Retry{std::min(pause, left - kRetryPause), newLoss};
    }

private:
    int m_losses = 0;
    int m_tries = 0; // attaches tried since the last loss
    Clock::time_point m_until;
};

// The server part of a server path ("host/port"), empty for a local file.
QString serverOf(const ConnectionParams& params)
{
    if (!isServerPath(params.database)) return {};
    return params.database.left(params.database.indexOf(QLatin1Char(':'), 2));
}

// What did not answer within `waited`: the attach or, once attached, the rows of `uf`. Each case is
// a whole sentence, as its translation needs.
QString silenceMessage(const ConnectionParams& params, bool attached, const QString& uf, milliseconds waited)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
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

DatabaseError cancelled()
{
    return DatabaseError("The load was cancelled", DatabaseError::Kind::Cancelled);
}

// A part of a load reached another build than the one its plan came from.
struct EditionChanged {};

} // namespace

// One load on threads of its own: the choice of how it is read (the kept rows, the UF's one
// statement, or its parts), the fetches that read it, and the join of the parts. It shares nothing
// else with whoever started it, who may watch how far it has come, wait for its end until a
// deadline, cancel it, or leave it behind; its end is told through `notify`, called on its thread.
//
// A load lives as a whole, with a bound of its own: the wait of what it waits for (the stall time
// for rows, the attach time for an attach) times the fetches it is read in. A part that waits its
// turn on a link the others keep busy is not silent until it has waited that long: over a link
// that queues what the parts of a crowd of desks are sent, one part's next rows wait behind all
// the others', its attach and first rows too (measured over 40 ms at 4 Mbit/s, 30 desks in six
// parts each: up to 4.6 s with no row on any part of a desk, 6.9 s on one part, where the same
// desks by one statement each waited at most 1.1 s).
class LoadRun {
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
        bool afterAttach = false; // the error came once the database was attached to
        RowsSource from = RowsSource::Database;
    };
    struct Watch {
        bool ended;
        bool allFetched;   // every row is in and the database let go of; what is left is the thread's own
        bool waitsForRows; // what the watch waits for: rows (attached), or an attach
        milliseconds wait; // how long it waits for it
        Clock::time_point silentAfter; // no sign of life by then: the database does not answer
        int rows;                      // in so far, counted again from nothing after a lost link
        int expected;                  // the rows the plan counts, -1: unknown
        int lostAtRows;                // the rows in when a link was last lost; -1: never
        QTime lostAt;
    };
    using Notify = std::function<void()>;

    LoadRun(ConnectionParams params, Work work, Notify notify, std::shared_ptr<const Clock> clock)
        : m_params(std::move(params)), m_clock(std::move(clock)), m_work(std::move(work)),
          m_notify(std::move(notify)), m_heardAt(now())
    {
    }

    static std::shared_ptr<LoadRun> start(ConnectionParams params, Work work, Notify notify = {},
                                          std::shared_ptr<const Clock> clock = std::make_shared<Clock>())
    {
        auto run = std::make_shared<LoadRun>(std::move(params), std::move(work), std::move(notify),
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
            run->end({std::nullopt, DatabaseError(e.what()), false, RowsSource::Database});
            run->finish();
        }
        return run;
    }

    // Stops every fetch at its next rows; a call the client library is in is cancelled there.
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        stopLocked();
    }
    // No `notify` from now on (its receiver may be going).
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_notify = nullptr;
    }
    // True when its outcome is in by `until` (real time).
    bool waitEnd(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, until, [this] { return m_outcome.has_value(); });
    }
    // True when all it does is done by `until`, the kept rows' file included.
    bool waitFinished(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, until, [this] { return m_finished; });
    }
    bool isFinished() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    Watch watch();
    Outcome takeOutcome()
    {
        std::lock_guard lock(m_mutex);
        Outcome outcome = std::move(m_outcome).value_or(Outcome{});
        m_outcome.reset();
        return outcome;
    }

private:
    friend class Fetch;

    // How a load goes on once its first attachment has told the build and the plan.
    struct Choice {
        QByteArray build;               // the build's key, when it was asked
        std::optional<LoadedRows> kept; // rows kept of it: nothing to fetch
        std::optional<RowStore> rows;   // fetched by the UF's own statement
        UfParts parts;                  // or to be fetched in these parts,
        std::unique_ptr<Connection> attachment; // once they have started, the plan's let go of
    };

    void body();
    std::optional<LoadedRows> load();
    Choice choose(bool inParts);
    std::optional<RowStore> fetchParts(const UfParts& parts, const QByteArray& build,
                                       std::unique_ptr<Connection> planAttachment);

    // What the fetches tell: each has a slot of its own among the `count` that run from now on.
    void begin(int count);
    void attaching(int slot);
    void attached(int slot, Connection& connection);
    void detached(int slot);
    void lost(int slot);
    void ended(int slot, bool failed);
    std::atomic<int>& rowsOf(int slot) { return m_rows[static_cast<std::size_t>(slot)]; }
    const std::atomic<bool>& stopping() const { return m_stopping; }
    bool pause(milliseconds pause);
    void stopLocked();

    void setExpected(int rows)
    {
        std::lock_guard lock(m_mutex);
        m_expected = rows;
    }
    // Told at once, so that whoever waits can say what is still being done.
    void allFetched()
    {
        std::lock_guard lock(m_mutex);
        m_allFetched = true;
        if (m_notify) m_notify();
    }
    void end(Outcome outcome)
    {
        std::lock_guard lock(m_mutex);
        m_outcome.emplace(std::move(outcome));
        m_changed.notify_all();
        if (m_notify) m_notify();
    }
    void finish()
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_changed.notify_all();
    }

    Clock::time_point now() const { return m_clock->now(); }

    const ConnectionParams m_params;
    const std::shared_ptr<const Clock> m_clock;
    Work m_work; // the run's thread's own, as is the flag below
    bool m_failedAttached = false;
    std::atomic<bool> m_stopping{false};              // every fetch stops: a cancel, or a part that failed
    std::array<std::atomic<int>, kMaxParts> m_rows{}; // each fetch's rows, written after each row

    // Each fetch's part of the watch.
    struct Slot {
        bool running = false;  // its fetch has started and not ended
        bool attached = false; // its connection is attached
        int seen = 0;          // its rows at the last look
        int rowsAtLoss = -1;   // its rows when its link was lost, until it is attached again
        Clock::time_point heardAt;
        Firebird::IAttachment* attachment = nullptr; // what a stop reaches
    };

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::condition_variable m_wake; // ends a retry's pause on a stop
    Notify m_notify;
    bool m_cancelled = false; // by cancel(): the stop is for good
    bool m_allFetched = false;
    bool m_finished = false;
    std::array<Slot, kMaxParts> m_slots{};
    int m_slotCount = 0;
    int m_firstFailure = -1;     // the fetch that failed first, on its own
    Clock::time_point m_heardAt; // the load's own last sign of life: a fetch begun or ended
    ClientLibrary* m_client = nullptr;
    int m_expected = -1;
    int m_lostAtRows = -1;
    QTime m_lostAt;
    std::optional<Outcome> m_outcome;
};

// One statement's rows on an attachment of its own, in one transaction: attached, the statement run,
// every row fetched, the attachment let go of. A link lost on the way is tried again by the rule of
// LostLinks, the rows fetched again from the first; a stop of its load ends it at its next rows, or
// in the call to the client library it is in. A load uses one for its UF's own statement and one
// for each of its parts; what is done on each attachment before the statement is its user's.
class Fetch {
public:
    // On each attachment, in the fetch's transaction, before the statement: false ends the fetch
    // without it (and with `keep`, leaves its attachment open for takeConnection).
    enum class Next { Fetch, End, EndAndKeep };
    using Prepare = std::function<Next(Connection&, Transaction&)>;

    Fetch(LoadRun& run, int slot) : m_run(run), m_slot(slot) {}

    // The rows of `statement` (none: attach and detach only, and no retry) in `spare`'s buffers, or
    // nullopt when `prepare` ended the fetch. `beforeAttach` runs before every attach. Throws
    // DatabaseError.
    std::optional<RowStore> run(const QByteArray& statement, RowStore& spare, const Prepare& prepare = {},
                                const std::function<void()>& beforeAttach = {})
    {
        // A link lost on the way (a server restarted, a network that dropped) is given another
        // attach: after a pause, tried again until the attach time since the loss is over (a server
        // restart takes a second or two). A link lost again once attached is a new loss with a
        // window of its own, up to kMaxLosses, so that a link that keeps dropping ends in an error
        // rather than in a load that never ends.
        LostLinks losses;
        for (;;) {
            m_attached = false;
            try {
                return attempt(statement, spare, prepare, beforeAttach);
            } catch (const DatabaseError& e) {
                if (statement.isEmpty() || e.kind() != DatabaseError::Kind::LostLink || m_run.stopping())
                    throw;
                const std::optional<LostLinks::Retry> retry =
                    losses.lost(m_attached, m_run.m_params.attachTimeout, m_run.now());
                if (!retry) throw;
                if (retry->newLoss) m_run.lost(m_slot);
                if (!m_run.pause(retry->pause)) throw cancelled();
            }
        }
    }

    // The attempt that ended last had attached.
    bool attached() const { return m_attached; }
    // The attachment that `prepare` kept, to be let go of by the caller.
    std::unique_ptr<Connection> takeConnection() { return std::move(m_kept); }

private:
    std::optional<RowStore> attempt(const QByteArray& statement, RowStore& spare, const Prepare& prepare,
                                    const std::function<void()>& beforeAttach)
    {
        if (beforeAttach) beforeAttach();
        m_run.attaching(m_slot);
        auto attachment = std::make_unique<Connection>(m_run.m_params);
        Connection& connection = *attachment;
        connection.open();
        const InReach reach(m_run, m_slot, connection);
        m_attached = true;
        if (statement.isEmpty()) return std::nullopt;
        // Given up while it attached (a server that answered late): nothing is fetched for nobody.
        if (m_run.stopping()) throw cancelled();
        Transaction transaction(connection);
        if (prepare) {
            const Next next = prepare(connection, transaction);
            if (next == Next::EndAndKeep) m_kept = std::move(attachment); // let go of by the caller
            if (next != Next::Fetch) return std::nullopt;
        }
        FetchControl control;
        control.cancelled = &m_run.stopping();
        control.fetched = &m_run.rowsOf(m_slot); // read by whoever watches, see LoadRun::watch
        return fetchRows(connection, transaction, statement, std::move(spare), control);
    }

    // While the connection is attached, a stop of the load reaches it through the client library.
    struct InReach {
        LoadRun& run;
        const int slot;
        InReach(LoadRun& r, int s, Connection& c) : run(r), slot(s) { run.attached(slot, c); }
        ~InReach() { run.detached(slot); }
    };

    LoadRun& m_run;
    const int m_slot;
    bool m_attached = false;
    std::unique_ptr<Connection> m_kept;
};

void LoadRun::body()
{
    Outcome outcome;
    try {
        if (m_work.statement.isEmpty()) {
            begin(1);
            Fetch probe(*this, 0);
            try {
                probe.run({}, m_work.spare);
            } catch (...) {
                m_failedAttached = probe.attached();
                throw;
            }
        } else {
            outcome.rows = load();
        }
        if (m_work.steps) outcome.from = m_work.steps->source();
    } catch (const DatabaseError& e) {
        outcome.error = e;
    } catch (const std::exception& e) {
        outcome.error = DatabaseError(e.what());
    }
    outcome.afterAttach = m_failedAttached;
    const bool handed = !outcome.error;
    end(std::move(outcome));
    if (m_work.steps) {
        m_work.steps->ended(handed);
        m_work.steps.reset(); // what it held for the file goes now, not with the last reference
    }
    finish();
}

std::optional<LoadedRows> LoadRun::load()
{
    // In parts only from a server, and only as long as every part reads the plan's build.
    bool inParts = isServerPath(m_params.database);
    for (int edition = 0;; ++edition) {
        Choice choice = choose(inParts && edition < kMaxEditions);
        if (choice.kept) return std::move(choice.kept);
        if (!choice.rows) {
            try {
                choice.rows = fetchParts(choice.parts, choice.build, std::move(choice.attachment));
            } catch (const EditionChanged&) {
                continue; // started again on the build the alias names now
            }
            // Parts that are not what the plan said: the UF's own statement after all.
            if (!choice.rows) {
                inParts = false;
                continue;
            }
        }
        allFetched();
        LoadedRows rows(std::move(*choice.rows));
        if (m_work.steps) m_work.steps->fetched(rows);
        return rows;
    }
}

LoadRun::Choice LoadRun::choose(bool inParts)
{
    begin(1);
    Choice choice;
    const bool fromServer = isServerPath(m_params.database);
    // The build is asked in the load's own transaction, with the plan: with a server, one exchange
    // each, and the steps' check costs nothing more.
    const Fetch::Prepare prepare = [&](Connection& connection, Transaction& transaction) {
        choice = Choice();
        DatabaseBuild build;
        if (m_work.steps || inParts) build = DatabaseBuild::of(connection, transaction);
        choice.build = build.key;
        if (m_work.steps) {
            if (std::optional<LoadedRows> kept = m_work.steps->instead(build, m_work.spare)) {
                choice.kept = std::move(kept);
                return Fetch::Next::End;
            }
        }
        if (fromServer) {
            UfParts parts = ufParts(connection, transaction, m_work.uf, inParts ? kLoadParts : 1);
            setExpected(parts.rows);
            if (parts.statements.size() > 1) {
                choice.parts = std::move(parts);
                // The parts read on attachments of their own; this one is let go of once they have
                // started, so that its detach does not hold them back.
                return Fetch::Next::EndAndKeep;
            }
        }
        return Fetch::Next::Fetch;
    };
    Fetch whole(*this, 0);
    try {
        std::optional<RowStore> rows = whole.run(m_work.statement, m_work.spare, prepare, [this] {
            if (m_work.steps) m_work.steps->beforeAttach(m_work.spare);
        });
        if (rows) choice.rows = std::move(rows);
    } catch (...) {
        m_failedAttached = whole.attached();
        throw;
    }
    choice.attachment = whole.takeConnection();
    ended(0, false);
    return choice;
}

// The parts side by side, each a fetch on a thread and an attachment of its own that first checks,
// in its own transaction, that it reads `build`; joined in order once all are in. The first to fail
// stops the others.
std::optional<RowStore> LoadRun::fetchParts(const UfParts& parts, const QByteArray& build,
                                            std::unique_ptr<Connection> planAttachment)
{
    const int count = std::min(static_cast<int>(parts.statements.size()), kMaxParts);
    struct Result {
        std::optional<RowStore> rows;
        std::optional<DatabaseError> error;
        bool attached = false;
        bool otherBuild = false;
    };
    std::vector<Result> results(static_cast<std::size_t>(count));
    begin(count);
    const Fetch::Prepare sameBuild = [&build](Connection& connection, Transaction& transaction) {
        if (DatabaseBuild::of(connection, transaction).key != build) throw EditionChanged();
        return Fetch::Next::Fetch;
    };
    auto fetchPart = [&](int part) {
        Result& result = results[static_cast<std::size_t>(part)];
        Fetch fetch(*this, part);
        RowStore spare;
        try {
            result.rows = fetch.run(parts.statements[static_cast<std::size_t>(part)], spare, sameBuild);
        } catch (const EditionChanged&) {
            result.otherBuild = true;
        } catch (const DatabaseError& e) {
            result.error = e;
        } catch (const std::exception& e) {
            result.error = DatabaseError(e.what());
        }
        result.attached = fetch.attached();
        ended(part, !result.rows);
    };
    std::vector<std::thread> threads;
    for (int part = 0; part < count; ++part) {
        try {
            threads.emplace_back(fetchPart, part);
        } catch (const std::system_error& e) {
            results[static_cast<std::size_t>(part)].error = DatabaseError(e.what());
            ended(part, true);
        }
    }
    planAttachment.reset();
    for (std::thread& thread : threads)
        thread.join();
    int first = -1;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled) throw cancelled();
        first = m_firstFailure;
    }
    // The part that failed first says why; the others were stopped for it (their connections
    // dropped, so they tell of a lost link).
    if (first >= 0) {
        const Result& failure = results[static_cast<std::size_t>(first)];
        if (failure.otherBuild) throw EditionChanged();
        // Refused with words of the server's own, where the load's own attach and the plan passed
        // with the same login: the UF's own statement after all, rather than no rows.
        if (failure.error && failure.error->kind() == DatabaseError::Kind::Other) return std::nullopt;
        m_failedAttached = failure.attached;
        throw failure.error.value_or(cancelled());
    }
    std::vector<RowStore> rows;
    for (Result& result : results)
        rows.push_back(std::move(*result.rows));
    return joinParts(rows, parts.runs, m_work.spare);
}

void LoadRun::begin(int count)
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point at = now();
    m_stopping = m_cancelled;
    m_firstFailure = -1;
    m_slotCount = count;
    for (int i = 0; i < count; ++i) {
        m_rows[static_cast<std::size_t>(i)].store(0, std::memory_order_relaxed);
        m_slots[static_cast<std::size_t>(i)] = Slot{true, false, 0, -1, at, nullptr};
    }
    m_heardAt = at;
}

void LoadRun::attaching(int slot)
{
    std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    s.attached = false;
    s.heardAt = now();
}

void LoadRun::attached(int slot, Connection& connection)
{
    std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    s.attached = true;
    s.rowsAtLoss = -1; // its rows are counted from its new start
    s.heardAt = now();
    s.attachment = connection.attachment();
    m_client = &connection.client();
}

void LoadRun::detached(int slot)
{
    std::lock_guard lock(m_mutex);
    m_slots[static_cast<std::size_t>(slot)].attachment = nullptr;
}

// The link of a fetch is lost: its rows are counted again from nothing, and the note is told the
// rows that were in when it was lost, those of fetches lost at the same moment included.
void LoadRun::lost(int slot)
{
    std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    std::atomic<int>& rows = rowsOf(slot);
    s.rowsAtLoss = rows.exchange(0, std::memory_order_relaxed);
    s.seen = 0;
    s.attached = false;
    s.heardAt = now();
    int in = 0;
    for (int i = 0; i < m_slotCount; ++i) {
        const int fetched = rowsOf(i).load(std::memory_order_relaxed);
        in += std::max(fetched, m_slots[static_cast<std::size_t>(i)].rowsAtLoss);
    }
    m_lostAtRows = in;
    m_lostAt = QTime::currentTime();
}

// A fetch that fails on its own (not stopped) fails the load: the others are stopped for it.
void LoadRun::ended(int slot, bool failed)
{
    std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    s.running = false;
    s.attached = false;
    m_heardAt = now();
    if (failed && m_firstFailure < 0 && !m_stopping) {
        m_firstFailure = slot;
        stopLocked();
    }
}

bool LoadRun::pause(milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, pause, [this] { return m_stopping.load(); });
}

void LoadRun::stopLocked()
{
    m_stopping = true;
    m_wake.notify_all();
    for (int i = 0; i < m_slotCount; ++i) {
        Firebird::IAttachment* attachment = m_slots[static_cast<std::size_t>(i)].attachment;
        if (!attachment || !m_client) continue;
        FbStatus st(*m_client);
        try {
            // The parts' connections are dropped rather than asked to stop: their rows are of no
            // more use, and the rows already on their way (a batch or two each) would otherwise hold
            // the link until they are in.
            attachment->cancelOperation(&st, m_slotCount > 1 ? fb_cancel_abort : fb_cancel_raise);
        } catch (const Firebird::FbException&) {
            // Nothing running to cancel, or the link is gone: the flag stops the fetch.
        }
    }
}

LoadRun::Watch LoadRun::watch()
{
    std::lock_guard lock(m_mutex);
    const Clock::time_point now = this->now();
    Watch watch{m_outcome.has_value(), m_allFetched, true, m_params.stallTimeout, {}, 0, m_expected,
                m_lostAtRows,          m_lostAt};
    bool running = false;
    for (int i = 0; i < m_slotCount; ++i) {
        Slot& s = m_slots[static_cast<std::size_t>(i)];
        const int rows = rowsOf(i).load(std::memory_order_relaxed);
        watch.rows += rows;
        if (!s.running) continue;
        if (rows != s.seen) s.heardAt = now;
        s.seen = rows;
        // The load's own bound: the wait of what the fetch waits for (rows once attached, else the
        // attach) times the fetches the load is read in.
        const milliseconds wait = (s.attached ? m_params.stallTimeout : m_params.attachTimeout) * m_slotCount;
        if (!running || s.heardAt + wait < watch.silentAfter) {
            watch.silentAfter = s.heardAt + wait;
            watch.waitsForRows = s.attached;
            watch.wait = wait;
        }
        running = true;
    }
    // With no fetch running, what is left (the join) is the run's own work.
    if (!running) watch.silentAfter = m_heardAt + m_params.stallTimeout;
    return watch;
}

UfLoader::UfLoader(ConnectionParams params, QObject* parent, std::shared_ptr<const LoadClock> clock)
    : QObject(parent), m_params(std::move(params)),
      m_clock(clock ? std::move(clock) : std::make_shared<const LoadClock>()),
      m_cache(
          std::make_unique<UfCache>(m_params.cacheMemoryBytes, m_params.cacheDiskBytes, m_params.cacheFolder))
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &UfLoader::checkSilence);
    // Emitted on a load's thread; the call carries nothing: what the load hands over is read under
    // its lock.
    connect(this, &UfLoader::runReported, this, &UfLoader::runEnded, Qt::QueuedConnection);
}

UfLoader::~UfLoader()
{
    const auto until = std::chrono::steady_clock::now() + kCloseWait;
    std::vector<std::shared_ptr<LoadRun>> runs = std::move(m_ending);
    if (m_run) {
        runs.push_back(m_run);
        cancel();
    }
    // A load that answers its cancel ends at once, and a file of kept rows being written is written
    // whole; one stuck on a silent server is left behind.
    for (const std::shared_ptr<LoadRun>& run : runs)
        run->waitFinished(until);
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
    LoadRun::Work work{addressdb::ufStatement(uf).toUtf8(), uf, std::exchange(m_spare, RowStore()),
                       m_cache->loadSteps(uf, m_params)};
    // Told on the load's thread while the loader still knows the run (see dropRun).
    m_run = LoadRun::start(
        m_params, std::move(work), [this] { Q_EMIT runReported(QPrivateSignal()); }, m_clock);
    m_loadingUf = uf;
    m_fetchedTold = false;
    m_rowsSeen = 0;
    m_lostSeen = QTime();
    m_silence.start(kWatchTick);
    if (const QString why = m_cache->takeRefusal(); !why.isEmpty()) Q_EMIT notKept(why);
}

bool UfLoader::isLoading(const QString& uf) const
{
    return m_run && m_loadingUf == uf;
}

void UfLoader::recycle(LoadedRows done)
{
    // Rows of a read-only build are kept for the next time their UF is chosen.
    if (!done.uf.isEmpty() && !done.build.isEmpty()) {
        for (RowStore& dropped : m_cache->keep(std::move(done)))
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
    // Waited for when the loader goes, for what it still writes.
    std::erase_if(m_ending, [](const std::shared_ptr<LoadRun>& run) { return run->isFinished(); });
    m_ending.push_back(std::move(m_run));
    m_loadingUf.clear();
    m_silence.stop();
}

void UfLoader::runEnded()
{
    // Told of a run let go of since, or of one already handled: the run now loading decides.
    if (!m_run) return;
    const LoadRun::Watch watch = m_run->watch();
    // Told before the rows even when the run ended meanwhile: whoever waits sees the same steps.
    if (watch.allFetched && !m_fetchedTold) {
        m_fetchedTold = true;
        Q_EMIT fetched(m_loadingUf, watch.rows);
        if (!m_run) return; // let go of by a receiver
    }
    if (!watch.ended) return;
    LoadRun::Outcome outcome = m_run->takeOutcome();
    const QString uf = m_loadingUf;
    dropRun();
    if (outcome.error) {
        // Cancelled by someone else than this loader: it ends without a signal, as a cancel does.
        if (outcome.error->kind() != DatabaseError::Kind::Cancelled)
            Q_EMIT failed(uf, failureMessage(m_params, outcome.afterAttach, uf, *outcome.error));
        return;
    }
    LoadedRows rows = std::move(outcome.rows).value_or(LoadedRows());
    std::optional<LoadedRows> kept = m_cache->take(uf);
    if (outcome.from == Source::Memory) {
        // The database is still the build the rows kept here came from: they are the load's rows.
        // Kept rows gone meanwhile (or kept again of another build) are loaded after all.
        if (!kept || kept->build != rows.build) {
            if (kept) recycle(std::move(*kept));
            load(uf);
            return;
        }
        rows = std::move(*kept);
    } else if (kept) {
        spare(std::move(kept->rows)); // of another build: the rows loaded take their place
    }
    rows.uf = uf;
    m_rowCounts.insert(uf, rows.rows.rowCount());
    m_lastSource = outcome.from;
    m_loaded = std::move(rows);
    Q_EMIT loaded();
    // Rows nobody took are kept as if they had been shown.
    if (std::optional<LoadedRows> left = takeLoaded(); left && left->rows.columnCount() > 0)
        recycle(std::move(*left));
}

// Fires every tick of a load: rows that came since the last tick are its sign of life (a slow
// link that keeps sending is never cut) and its progress; a load silent for its wait is given up.
void UfLoader::checkSilence()
{
    if (!m_run) return;
    const LoadRun::Watch watch = m_run->watch();
    if (watch.ended) {
        runEnded();
        return;
    }
    // The database has given every row: the rest is this process's work, not a database's silence.
    if (watch.allFetched) return;
    const Clock::time_point now = m_clock->now();
    if (watch.rows != m_rowsSeen || watch.lostAt != m_lostSeen) {
        m_rowsSeen = watch.rows;
        m_lostSeen = watch.lostAt;
        // The plan's count of the build being read, else that of the UF's last load in this run.
        const int expected = watch.expected > 0 ? watch.expected : m_rowCounts.value(m_loadingUf, -1);
        Q_EMIT progress(m_loadingUf, watch.rows, expected, watch.lostAtRows, watch.lostAt);
    }
    const Clock::time_point silentAfter = watch.silentAfter;
    if (now < silentAfter) {
        m_silence.start(
            std::min(kWatchTick, std::chrono::ceil<std::chrono::milliseconds>(silentAfter - now)));
        return;
    }
    const QString uf = m_loadingUf;
    const QString message = silenceMessage(m_params, watch.waitsForRows, uf, watch.wait);
    // The thread goes on waiting where it is: told to cancel, it stops when the server answers.
    cancel();
    Q_EMIT failed(uf, message);
}

void UfLoader::probe(const ConnectionParams& params)
{
    const auto until = std::chrono::steady_clock::now() + params.attachTimeout;
    const std::shared_ptr<LoadRun> run = LoadRun::start(params, {});
    if (!run->waitEnd(until))
        throw DatabaseError(silenceMessage(params, false, {}, params.attachTimeout).toStdString());
    const LoadRun::Outcome outcome = run->takeOutcome();
    if (outcome.error)
        throw DatabaseError(failureMessage(params, outcome.afterAttach, {}, *outcome.error).toStdString(),
                            outcome.error->kind());
}

} // namespace addressdb
