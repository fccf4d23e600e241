#include "StreetIndexBuilder.h"

namespace addressdb {

StreetIndexBuilder::StreetIndexBuilder(QObject* parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("street index"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
}

StreetIndexBuilder::~StreetIndexBuilder()
{
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // with the builds never started, and what they were to release
}

void StreetIndexBuilder::build(quint64 ticket, const StreetIndex::Columns& columns)
{
    QMetaObject::invokeMethod(
        m_worker,
        [this, ticket, columns] {
            std::shared_ptr<const StreetIndex> index;
            try {
                index = std::make_shared<const StreetIndex>(columns);
            } catch (...) {
                // No memory for it: the rows are searched exactly.
            }
            // This object outlives the thread (its destructor waits for it); the event is dropped
            // if it is gone before the event loop gets to it.
            QMetaObject::invokeMethod(
                this, [this, ticket, index = std::move(index)] { Q_EMIT built(ticket, index); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void StreetIndexBuilder::release(RowStore rows)
{
    auto kept = std::make_shared<RowStore>(std::move(rows));
    // Freed with the event, on the thread, after the builds before it.
    QMetaObject::invokeMethod(
        m_worker, [kept = std::move(kept)] {}, Qt::QueuedConnection);
}

} // namespace addressdb
