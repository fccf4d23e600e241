#include "UfLoader.h"

#include "ClientLibrary.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "FbStatus.h"
#include "RowFetch.h"
#include "StreetWords.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace addressdb {

namespace {

std::atomic<int> s_running{0};

struct RunningCount {
    RunningCount() { ++s_running; }
    ~RunningCount() { --s_running; }
};

// What a load shares with the thread that runs it: whether it is cancelled, the attachment the
// client library's cancel call is given while one is open, and the rows, handed over under the
// lock once they are in (the signal that tells of them carries nothing).
class LoadState {
public:
    bool cancelled() const { return m_cancelled.load(); }
    const std::atomic<bool>* flag() const { return &m_cancelled; }

    void cancel()
    {
        m_cancelled = true;
        std::lock_guard lock(m_mutex);
        if (!m_attachment) return;
        FbStatus st(*m_client);
        try {
            m_attachment->cancelOperation(&st, fb_cancel_raise);
        } catch (const Firebird::FbException&) {
            // Nothing running to cancel, or the link is gone: the flag stops the fetch.
        }
    }
    void attached(Connection& connection)
    {
        std::lock_guard lock(m_mutex);
        m_client = &connection.client();
        m_attachment = connection.attachment();
    }
    void detaching()
    {
        std::lock_guard lock(m_mutex);
        m_attachment = nullptr;
    }
    void deliver(RowStore rows)
    {
        std::lock_guard lock(m_mutex);
        m_rows.emplace(std::move(rows));
    }
    std::optional<RowStore> collect()
    {
        std::lock_guard lock(m_mutex);
        std::optional<RowStore> rows = std::move(m_rows);
        m_rows.reset();
        return rows;
    }

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    ClientLibrary* m_client = nullptr;
    Firebird::IAttachment* m_attachment = nullptr;
    std::optional<RowStore> m_rows;
};

// Forgets the attachment before the connection closes, however the load ends.
struct AttachmentShown {
    LoadState& state;
    AttachmentShown(LoadState& s, Connection& c) : state(s) { state.attached(c); }
    ~AttachmentShown() { state.detaching(); }
};

} // namespace

// One load, run on a thread of its own. It owns what it fetches until it hands the rows over
// (LoadState::deliver, then `done`); everything it tells goes out as signals, queued to the
// loader's thread.
class LoadWorker : public QObject {
    Q_OBJECT
public:
    LoadWorker(quint64 id, ConnectionParams params, QByteArray sql, RowStore spare, bool streetForms,
               std::shared_ptr<LoadState> state)
        : m_id(id), m_params(std::move(params)), m_sql(std::move(sql)), m_spare(std::move(spare)),
          m_streetForms(streetForms), m_state(std::move(state))
    {
    }

    void run()
    {
        RunningCount counted;
        // A link lost on the way (a server restarted, a network that dropped) is attached again once.
        for (int attempt = 1;; ++attempt) {
            try {
                RowStore rows = fetchAttached();
                // Made once the database is let go of: nothing is held open while they are written.
                if (const int street = rows.columnIndex("LOGRADOURO"); m_streetForms && street >= 0)
                    addStreetSearchForms(rows, street);
                m_state->deliver(std::move(rows));
                Q_EMIT done(m_id);
                break;
            } catch (const DatabaseError& e) {
                if (e.kind() == DatabaseError::Kind::LostLink && attempt == 1 && !m_state->cancelled())
                    continue;
                Q_EMIT failed(m_id, QString::fromUtf8(e.what()),
                              m_state->cancelled() || e.kind() == DatabaseError::Kind::Cancelled);
                break;
            } catch (const std::exception& e) {
                Q_EMIT failed(m_id, QString::fromUtf8(e.what()), m_state->cancelled());
                break;
            }
        }
        QThread::currentThread()->quit();
    }

Q_SIGNALS:
    void attaching(quint64 id);
    void attached(quint64 id);
    void progress(quint64 id);
    void done(quint64 id);
    void failed(quint64 id, const QString& message, bool cancelled);

private:
    // Attaches, fetches the rows and detaches.
    RowStore fetchAttached()
    {
        Q_EMIT attaching(m_id);
        Connection connection(m_params);
        connection.open();
        AttachmentShown shown(*m_state, connection);
        Q_EMIT attached(m_id);
        Transaction transaction(connection);
        FetchControl control;
        control.cancelled = m_state->flag();
        control.progress = [this](int) { Q_EMIT progress(m_id); };
        return fetchRows(connection, transaction, m_sql, std::move(m_spare), control);
    }

    quint64 m_id;
    ConnectionParams m_params;
    QByteArray m_sql;
    RowStore m_spare;
    bool m_streetForms;
    std::shared_ptr<LoadState> m_state;
};

struct UfLoader::Job {
    quint64 id;
    QString sql;
    QString label;
    std::shared_ptr<LoadState> state;
    QThread* thread;
    bool attached = false;
    QElapsedTimer sinceNews; // since the attach began, or the last rows came
};

UfLoader::UfLoader(ConnectionParams params, QObject* parent) : QObject(parent), m_params(std::move(params))
{
    m_watchdog.setInterval(100);
    connect(&m_watchdog, &QTimer::timeout, this, &UfLoader::watch);
}

UfLoader::~UfLoader()
{
    if (!m_job) return;
    QThread* thread = m_job->thread;
    m_job->state->cancel();
    m_job.reset();
    // A load that answers its cancel ends at once; one stuck on a silent server is left behind.
    thread->wait(QDeadlineTimer(2000));
}

QString UfLoader::describe(const ConnectionParams& params)
{
    if (isServerPath(params.database)) {
        const qsizetype colon = params.database.indexOf(QLatin1Char(':'), 2);
        return QStringLiteral("The database server \"%1\"").arg(params.database.left(colon));
    }
    return QStringLiteral("The address database \"%1\"").arg(params.database);
}

int UfLoader::running()
{
    return s_running.load();
}

void UfLoader::load(const QString& sql, const QString& label, RowStore spare)
{
    if ((m_ready && m_ready->first == sql) || isLoading(sql)) return;
    cancel();
    m_ready.reset();

    auto job = std::make_unique<Job>();
    job->id = m_nextId++;
    job->sql = sql;
    job->label = label;
    job->state = std::make_shared<LoadState>();
    job->thread = new QThread;
    auto* worker =
        new LoadWorker(job->id, m_params, sql.toUtf8(), std::move(spare), m_streetForms, job->state);
    worker->moveToThread(job->thread);
    connect(job->thread, &QThread::started, worker, &LoadWorker::run, Qt::DirectConnection);
    // Both go on this thread once the load's thread has ended, whether or not the loader is still
    // there: nothing of the load is freed on its own thread while this one may still use it.
    QThread* thread = job->thread;
    connect(thread, &QThread::finished, thread, [worker, thread] {
        delete worker;
        thread->deleteLater();
    });

    connect(worker, &LoadWorker::attaching, this, [this](quint64 from) {
        if (!m_job || m_job->id != from) return;
        m_job->attached = false;
        m_job->sinceNews.start();
    });
    connect(worker, &LoadWorker::attached, this, [this](quint64 from) {
        if (!m_job || m_job->id != from) return;
        m_job->attached = true;
        m_job->sinceNews.start();
    });
    connect(worker, &LoadWorker::progress, this, [this](quint64 from) {
        if (m_job && m_job->id == from) m_job->sinceNews.start();
    });
    connect(worker, &LoadWorker::done, this, [this](quint64 from) {
        if (m_job && m_job->id == from) finish(m_job->sql, m_job->state->collect(), {});
    });
    connect(worker, &LoadWorker::failed, this, [this](quint64 from, const QString& message, bool cancelled) {
        if (!m_job || m_job->id != from) return;
        if (cancelled) {
            m_job.reset();
            m_watchdog.stop();
            return;
        }
        finish(m_job->sql, std::nullopt, message);
    });

    job->sinceNews.start();
    m_job = std::move(job);
    m_job->thread->start();
    m_watchdog.start();
}

bool UfLoader::isLoading(const QString& sql) const
{
    return m_job && m_job->sql == sql;
}

std::optional<RowStore> UfLoader::take(const QString& sql)
{
    if (!m_ready || m_ready->first != sql) return std::nullopt;
    std::optional<RowStore> rows(std::move(m_ready->second));
    m_ready.reset();
    return rows;
}

void UfLoader::cancel()
{
    if (!m_job) return;
    m_job->state->cancel();
    m_job.reset();
    m_watchdog.stop();
}

void UfLoader::finish(QString sql, std::optional<RowStore> rows, const QString& error)
{
    m_job.reset();
    m_watchdog.stop();
    if (rows) {
        m_ready.emplace(sql, std::move(*rows));
        Q_EMIT loaded(sql);
    } else {
        Q_EMIT failed(sql, error);
    }
}

void UfLoader::watch()
{
    if (!m_job) return;
    const auto limit = m_job->attached ? m_params.stallTimeout : m_params.attachTimeout;
    if (m_job->sinceNews.elapsed() < limit.count()) return;
    giveUp(m_job->attached ? QStringLiteral("sending %1").arg(m_job->label)
                           : (isServerPath(m_params.database) ? QStringLiteral("connecting")
                                                              : QStringLiteral("opening it")));
}

// The thread goes on waiting where it is: told to cancel, it stops when the server answers.
void UfLoader::giveUp(const QString& what)
{
    const auto limit = m_job->attached ? m_params.stallTimeout : m_params.attachTimeout;
    const QString message = QStringLiteral("%1 did not answer within %2 s (%3).")
                                .arg(describe(m_params))
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
                                .arg(what);
    const QString sql = m_job->sql;
    m_job->state->cancel();
    finish(sql, std::nullopt, message);
}

void UfLoader::probe(const ConnectionParams& params)
{
    struct Outcome {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::optional<DatabaseError> error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread([params, outcome] {
        RunningCount counted;
        std::optional<DatabaseError> error;
        try {
            Connection connection(params);
            connection.open();
        } catch (const DatabaseError& e) {
            error = e;
        }
        std::lock_guard lock(outcome->mutex);
        outcome->done = true;
        outcome->error = std::move(error);
        outcome->doneChanged.notify_all();
    }).detach();

    std::unique_lock lock(outcome->mutex);
    if (!outcome->doneChanged.wait_for(lock, params.attachTimeout, [&] { return outcome->done; }))
        throw DatabaseError(
            QStringLiteral("%1 did not answer within %2 s (%3).")
                .arg(describe(params))
                .arg(std::chrono::duration_cast<std::chrono::seconds>(params.attachTimeout).count())
                .arg(isServerPath(params.database) ? QStringLiteral("connecting")
                                                   : QStringLiteral("opening it"))
                .toStdString());
    if (outcome->error) throw *outcome->error;
}

} // namespace addressdb

#include "UfLoader.moc"
