#pragma once

#include "addressdb/database/UfLoader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <map>
#include <optional>

namespace testsupport {

// Every thread the loaders started has ended (an abandoned one once its server answers), within
// `ms`; the event loop runs meanwhile.
inline bool allLoaderThreadsEnded(int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (addressdb::UfLoader::running() > 0 && t.elapsed() < ms)
        QTest::qWait(20);
    return addressdb::UfLoader::running() == 0;
}

// The rows a loader hands over, caught as they come (as a receiver takes them), for a test to take:
// a signal spy of `loaded` that keeps the rows, which a spy cannot copy.
class Arrivals {
public:
    explicit Arrivals(addressdb::UfLoader& loader)
    {
        QObject::connect(&loader, &addressdb::UfLoader::loaded, &m_context, [this, &loader] {
            std::optional<addressdb::LoadedRows> rows = loader.takeLoaded();
            if (!rows) return;
            m_ufs << rows->uf;
            m_rows[rows->uf] = std::move(*rows);
        });
    }
    int size() const { return static_cast<int>(m_ufs.size()); }
    bool isEmpty() const { return m_ufs.isEmpty(); }
    // The UFs whose rows came, in order.
    const QStringList& ufs() const { return m_ufs; }
    // True once rows came since the call, within `ms`.
    bool wait(int ms = 5000)
    {
        const qsizetype before = m_ufs.size();
        return QTest::qWaitFor([&] { return m_ufs.size() > before; }, ms);
    }
    // The rows of `uf` that came, handed over once.
    std::optional<addressdb::LoadedRows> take(const QString& uf)
    {
        const auto it = m_rows.find(uf);
        if (it == m_rows.end()) return std::nullopt;
        std::optional<addressdb::LoadedRows> rows(std::move(it->second));
        m_rows.erase(it);
        return rows;
    }

private:
    QObject m_context;
    QStringList m_ufs;
    std::map<QString, addressdb::LoadedRows> m_rows;
};

} // namespace testsupport
