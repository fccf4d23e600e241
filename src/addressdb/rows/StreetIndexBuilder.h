#pragma once

#include "RowStore.h"
#include "StreetIndex.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace addressdb {

// Makes the forgiving search's index of a UF's rows on a thread of its own, so that the rows are
// shown and searched exactly at once and the forgiving search joins when its index is in. Builds
// run one after the other; each result comes back through the owner's event loop.
class StreetIndexBuilder : public QObject {
    Q_OBJECT
public:
    explicit StreetIndexBuilder(QObject* parent = nullptr);
    ~StreetIndexBuilder() override; // waits for the build that runs

    // Starts making the index of `columns`; built(ticket, ...) follows. Their buffers are read
    // until then: the store that holds them goes to release() if it is let go of before.
    void build(quint64 ticket, const StreetIndex::Columns& columns);
    // Frees `rows` once the builds asked for before are done (they may still read its buffers).
    void release(RowStore rows);

Q_SIGNALS:
    // The index of build `ticket`; null when it could not be made (no memory).
    void built(quint64 ticket, std::shared_ptr<const StreetIndex> index);

private:
    QThread m_thread;
    QObject* m_worker; // lives on m_thread: the builds are its events
};

} // namespace addressdb
