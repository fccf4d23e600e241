#include "addressdb/rows/StreetIndexBuilder.h"

#include "addressdb/rows/PageStretch.h"

namespace addressdb {

void StreetIndexWorker::runJobs()
{
    m_builder.runJobs();
}

StreetIndexBuilder::StreetIndexBuilder(QObject* parent) : QObject(parent), m_worker(new StreetIndexWorker(*this))
{
    m_thread.setObjectName(QStringLiteral("street index"));
    m_worker->moveToThread(&m_thread);
    connect(this, &StreetIndexBuilder::jobsPosted, m_worker, &StreetIndexWorker::runJobs,
            Qt::QueuedConnection);
    connect(this, &StreetIndexBuilder::resultsReady, this, &StreetIndexBuilder::deliver,
            Qt::QueuedConnection);
    m_thread.start(QThread::LowPriority);
}

StreetIndexBuilder::~StreetIndexBuilder()
{
    m_thread.quit();
    m_thread.wait();
    // Under the lock the thread last handed over with, so that what it made is seen as its own
    // before it is freed here (the wait's order is Qt's, out of ThreadSanitizer's sight).
    std::lock_guard lock(m_mutex);
    m_jobs.clear(); // never run
    m_results.clear();
    delete m_worker;
}

void StreetIndexBuilder::build(quint64 ticket, const StreetIndex::Columns& columns, Then then)
{
    post({ticket, columns, std::nullopt, std::move(then)});
}

void StreetIndexBuilder::release(RowStore rows)
{
    post({0, {}, std::move(rows), {}});
}

void StreetIndexBuilder::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    Q_EMIT jobsPosted(QPrivateSignal());
}

void StreetIndexBuilder::runJobs()
{
    for (;;) {
        std::optional<Job> job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job->release) continue; // the rows are freed here, after the builds before them
        std::shared_ptr<const StreetIndex> index;
        try {
            index = std::make_shared<const StreetIndex>(job->columns);
        } catch (...) {
            // No memory for it: the rows are searched exactly.
        }
        if (index && job->then) {
            try {
                job->then(*index);
            } catch (...) {
                // Only ever a shortcut for a later time (the index kept with the rows).
            }
        }
        // What the build worked with is free now: the system's again, not the process's.
        returnFreeHeap();
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back({job->ticket, std::move(index)});
        }
        // This object outlives the thread (its destructor waits for it); the call is dropped if it
        // is gone before its event loop gets to it.
        Q_EMIT resultsReady(QPrivateSignal());
    }
}

void StreetIndexBuilder::deliver()
{
    std::deque<Result> results;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    for (Result& r : results)
        Q_EMIT built(r.ticket, std::move(r.index));
}

} // namespace addressdb
