#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// For the tests that run ceptarn-mkdb itself (MKDB in tests/CMakeLists.txt, which tells them where
// it is).
#ifndef CEPTARN_MKDB
#error "MkdbRun.h is for tests registered with MKDB"
#endif

namespace testsupport {

struct MkdbRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs ceptarn-mkdb with `args` to its end (a minute at most): exit code -1 if it crashed or did
// not end.
inline MkdbRun mkdb(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(CEPTARN_MKDB), args);
    if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("ceptarn-mkdb did not finish")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace testsupport
