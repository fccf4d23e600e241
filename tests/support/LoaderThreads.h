#pragma once

#include "addressdb/database/UfLoader.h"

#include <QElapsedTimer>
#include <QTest>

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

} // namespace testsupport
