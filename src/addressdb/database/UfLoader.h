#pragma once

#include "addressdb/database/LoadClock.h"
#include "addressdb/database/LoadSteps.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/LoadedRows.h"
#include "addressdb/rows/RowStore.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace addressdb {

class LoadRun;
class UfCache;

// Loads the rows of one UF on a thread of its own, so that whoever waits for them (the lookup
// window) goes on answering, and hands them over whole with the signal that they are in.
//
// Each load attaches, fetches and detaches: the database is not held between loads, so a
// database rebuilt and moved into place, or a server restarted, is what the next load reads. A
// link lost on the way (network, server restarted, a server that cannot log anyone in while it
// shuts down) is given another attach, after a pause that grows and is spread at random (so that
// the desks of an office that lost their links together do not come back together), tried until
// the attach time since the loss is over, before the load fails. Waits are bounded by the
// connection's settings: an attach that takes longer than the attach time, or a load that gets no
// new row for the stall time (looked at row by row, so a slow link that keeps sending is never
// cut), fails with an error naming the server and what did not answer; the thread left waiting on
// a silent server is abandoned and ends by itself when the server answers or the process ends (see
// exitNowIfStuck).
//
// From a server, a UF that the database's plan cuts into parts (see UfParts.h) is read over
// several attachments at once, each a CEP range, and joined in the order of the UF's own statement:
// over a far link the client library waits for each batch of rows, and the parts keep the link
// busy meanwhile. The load is watched as a whole: rows on any part are its sign of life, so a part
// that waits its turn on a link the others keep busy is not silent, up to the load's own bound
// (the wait times the parts). Each part is retried alone after a lost link; a part that fails
// fails the load, and a cancel ends every part. Every part reads, in its own transaction, the
// build the plan came from; a part that reaches another (an alias moved to a new file mid-load)
// starts the load again on the new build, so that the rows handed over are one build's, and kept
// as that build's.
//
// The rows of a read-only database are kept once shown (see UfCache): a UF chosen again is checked
// against the database's build (one attach, one small query) and given from memory or from the
// user's cache folder instead of loaded again. The rows kept in memory stay on this thread: the
// load is given only their build to check, and a load that fails leaves them kept. The load runs the cache's steps (UfCache::loadSteps)
// without knowing what they do.
class UfLoader : public QObject {
    Q_OBJECT
public:
    // `clock`: what the waits are measured by (none: the steady clock).
    explicit UfLoader(ConnectionParams params, QObject* parent = nullptr,
                      std::shared_ptr<const LoadClock> clock = nullptr);
    // Cancels the load that runs (the client library's cancel) and waits a moment (at most 2 s) for
    // it, and for the file of the rows last handed over being written.
    ~UfLoader() override;

    // Starts loading the rows of `uf` unless they are loading already; a load of another UF is
    // cancelled.
    void load(const QString& uf);
    bool isLoading(const QString& uf) const;
    bool isLoading() const { return m_run != nullptr; }
    // Rows no longer shown: kept for the next time their UF is chosen (a read-only database's), or
    // their buffers filled by the next load instead of fresh memory.
    void recycle(LoadedRows done);
    // The rows `loaded` tells of, while it is told: handed over once (nullopt after).
    std::optional<LoadedRows> takeLoaded() { return std::exchange(m_loaded, std::nullopt); }
    // Where the rows of the last load came from.
    using Source = RowsSource;
    Source lastSource() const { return m_lastSource; }
    // Stops the load that runs; it ends without a signal.
    void cancel();

    // Attaches and detaches once, waiting at most the attach time. Throws DatabaseError.
    static void probe(const ConnectionParams& params);

    // The statement that loads a UF (see AddressSql.h).
    static QString ufStatement(const QString& uf);

    // Loads (and probes) still running on their threads, abandoned ones included.
    static int running();

    // Ends the process at once with `status` when a load or probe is still running, and returns
    // otherwise. A thread waiting inside the client library on a silent server cannot be stopped
    // or joined, and the ordinary way out (static destructors, the library's own clean-up at exit)
    // would wait for it, so a program closed by its user would hang until the server answers.
    // The program only reads the database: ending this way (std::_Exit) loses nothing of the user's.
    static void exitNowIfStuck(int status);

Q_SIGNALS:
    // The rows of a UF are in (they say whose, and of which build): a receiver takes them with
    // takeLoaded while this is told (rows kept from before come with the street index made for
    // them); rows nobody takes are kept as if shown.
    void loaded();
    void failed(const QString& uf, const QString& message);
    // A few times a second while rows come: how many are in, and how many to expect: what the
    // database's load plan counts, else what the last load of `uf` in this run had (-1: neither). After a
    // lost link the load starts again from its first row: `lostAtRows` is how many were in when the link was
    // last lost, at `lostAt` (-1 and null: never).
    void progress(const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt);
    // Every row of `uf` is in from the database, and the database let go of; the rows are still
    // being made ready (their file in the cache) before `loaded`.
    void fetched(const QString& uf, int rows);
    // The rows loaded are not kept in the user's cache folder for the next start, and why (a
    // sentence): told once, with the first load that finds it so.
    void notKept(const QString& why);
    // A load's thread has news for this one (see runEnded).
    void runReported(QPrivateSignal);

private:
    void runEnded();
    void checkSilence();
    void dropRun();
    void spare(RowStore done);

    ConnectionParams m_params;
    std::shared_ptr<const LoadClock> m_clock;
    std::shared_ptr<LoadRun> m_run;
    std::vector<std::shared_ptr<LoadRun>> m_ending; // let go of, and maybe still writing their file
    QString m_loadingUf;
    RowStore m_spare;   // the buffers the next load fills
    QTimer m_silence;   // ticks while a load runs, see checkSilence
    int m_rowsSeen = 0; // the running load's rows at the tick they last changed
    QTime m_lostSeen;   // the running load's last lost link told
    QHash<QString, int> m_rowCounts; // the rows of each UF's last load
    bool m_fetchedTold = false; // `fetched` sent for the running load
    std::unique_ptr<UfCache> m_cache; // the rows kept of UFs loaded before
    Source m_lastSource = Source::Database;
    std::optional<LoadedRows> m_loaded; // while `loaded` is told
};

} // namespace addressdb
