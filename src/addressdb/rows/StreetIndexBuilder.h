#pragma once

#include "addressdb/rows/RowStore.h"
#include "addressdb/rows/StreetIndex.h"

#include <QObject>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace addressdb {

class StreetIndexBuilder;

// The builder's object on its thread: runs what the builder posted when told to.
class StreetIndexWorker : public QObject {
    Q_OBJECT
public:
    explicit StreetIndexWorker(StreetIndexBuilder& builder) : m_builder(builder) {}
    void runJobs();

private:
    StreetIndexBuilder& m_builder;
};

// Makes the forgiving search's index of a UF's rows on a thread of its own, so that the rows are
// shown and searched exactly at once and the forgiving search joins when its index is in. Builds
// run one after the other; each result comes back through the owner's event loop. What goes
// either way is handed over under a lock; the queued signals that say so carry nothing, so that
// nothing of ours goes through Qt's queue, out of ThreadSanitizer's sight.
class StreetIndexBuilder : public QObject {
    Q_OBJECT
public:
    explicit StreetIndexBuilder(QObject* parent = nullptr);
    ~StreetIndexBuilder() override; // waits for the build that runs

    // Starts making the index of `columns`; built(ticket, ...) follows. Their buffers are read
    // until then: the store that holds them goes to release() if it is let go of before. `then`,
    // if any, is given the index on this builder's thread before, the buffers still whole.
    using Then = std::function<void(const StreetIndex& index)>;
    void build(quint64 ticket, const StreetIndex::Columns& columns, Then then = {});
    // Frees `rows` once the builds asked for before are done (they may still read its buffers).
    void release(RowStore rows);

Q_SIGNALS:
    // The index of build `ticket`; null when it could not be made (no memory).
    void built(quint64 ticket, std::shared_ptr<const StreetIndex> index);
    // Jobs were posted (to the builder's thread), and results are in (to the owner's).
    void jobsPosted(QPrivateSignal);
    void resultsReady(QPrivateSignal);

private:
    struct Job {
        quint64 ticket = 0;
        StreetIndex::Columns columns;
        std::optional<RowStore> release; // set: no build, these rows freed
        Then then;
    };
    struct Result {
        quint64 ticket;
        std::shared_ptr<const StreetIndex> index;
    };
    friend class StreetIndexWorker;
    void post(Job job);
    void runJobs(); // on m_thread
    void deliver(); // on the owner's thread

    std::mutex m_mutex;
    std::deque<Job> m_jobs;       // to run, under m_mutex
    std::deque<Result> m_results; // to deliver, under m_mutex
    QThread m_thread;
    StreetIndexWorker* m_worker; // lives on m_thread: the builds are its events
};

} // namespace addressdb
