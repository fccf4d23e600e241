#pragma once

#include "RowStore.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QThread;

namespace addressdb {

// Loads the rows of one statement on a thread of its own, so that whoever waits for them (the
// lookup window) goes on answering, and hands them over whole when they are in.
//
// Each load attaches, fetches and detaches: the database is not held between loads, so a
// database rebuilt and moved into place, or a server restarted, is what the next load reads. A
// link lost on the way (network, server shut down) is attached again once before the load fails.
// Waits are bounded by the connection's settings: an attach that takes longer than the attach
// time, or a load that gets no further rows for the stall time, fails with an error naming the
// server and what did not answer; the thread left waiting on a silent server is abandoned and
// ends by itself when the server answers or the process ends.
class UfLoader : public QObject {
    Q_OBJECT
public:
    explicit UfLoader(ConnectionParams params, QObject* parent = nullptr);
    // Cancels the load that runs (the client library's cancel) and waits a moment for it.
    ~UfLoader() override;

    // Starts loading `sql` unless it is loading already or loaded and not yet taken; a load of
    // anything else is cancelled. `label` names the rows in messages ("the addresses of SP");
    // `spare` lends its buffers to the new rows.
    void load(const QString& sql, const QString& label, RowStore spare = {});
    bool isLoading(const QString& sql) const;
    bool isLoading() const { return m_job != nullptr; }
    // The rows of `sql` once they are in, handed over (once).
    std::optional<RowStore> take(const QString& sql);
    // Stops the load that runs; it ends without a signal.
    void cancel();
    // Loads to come also make the rows' street search forms (for the forgiving search), on the
    // load's thread.
    void setStreetForms(bool on) { m_streetForms = on; }

    // Attaches and detaches once, waiting at most the attach time. Throws DatabaseError.
    static void probe(const ConnectionParams& params);

    // Loads (and probes) still running on their threads, abandoned ones included: a process that
    // ends should not wait for them.
    static int running();

    // "The database server "host/port"" or "The address database "file"".
    static QString describe(const ConnectionParams& params);

Q_SIGNALS:
    void loaded(const QString& sql);
    void failed(const QString& sql, const QString& message);

private:
    struct Job;
    void watch();
    void finish(QString sql, std::optional<RowStore> rows, const QString& error);
    void giveUp(const QString& what);

    ConnectionParams m_params;
    std::unique_ptr<Job> m_job;
    std::optional<std::pair<QString, RowStore>> m_ready;
    QTimer m_watchdog;
    quint64 m_nextId = 1;
    bool m_streetForms = false;
};

} // namespace addressdb
