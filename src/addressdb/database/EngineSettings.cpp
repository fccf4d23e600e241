/*
 * Decides which settings folder the engine gets, and holds the file helpers and header check that
 * go with it. A folder that already has a firebird.conf wins; failing that, a server path gets
 * none and a local database gets the private folder. The two writers skip files that are already
 * up to date and otherwise go through a temporary file.
 */
#include "addressdb/database/EngineSettings.h"

#include "addressdb/database/EngineFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdint>
#include <cstring>

namespace addressdb {

const QByteArray kPrivateConf =
    "# Written by CepTarnCon: several copies of the program may open one database file.\n"
    "ServerMode = SuperClassic\n";

namespace {

bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

} // namespace

// Puts a copy in place, whole or not at all; see EngineFiles.h.
bool placeCopy(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) && sameContents(source, target)) return true;
    // The process id in the name keeps two copies of the program from writing the same temporary
    // file.
    const QString temp = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) return false;
    QFile::remove(target);
    // QFile::rename does not overwrite, hence the removal before it. If another process puts its
    // file there in between, the rename fails, the temporary file is deleted and the existing
    // target counts as success.
    return QFile::rename(temp, target) || (QFile::remove(temp), QFileInfo::exists(target));
}

// Writes the file unless it holds the contents already; see EngineFiles.h.
bool writeIfChanged(const QString& path, const QByteArray& contents)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == contents) return true;
    current.close();
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size() && out.commit();
}

FileMode databaseFileMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileMode::Unknown;
    const QByteArray head = file.read(64);
    // The header page: page type 1; page size at 16, flags at 42 (0x20: read-only), little-endian.
    if (head.size() < 64 || head[0] != 1) return FileMode::Unknown;
    uint16_t pageSize = 0, flags = 0;
    std::memcpy(&pageSize, head.constData() + 16, sizeof pageSize);
    std::memcpy(&flags, head.constData() + 42, sizeof flags);
    // A power of two shares no bit with the number below it: 8192 & 8191 is 0 and passes, 5000 &
    // 4999 is not and gives Unknown.
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0) return FileMode::Unknown;
    return (flags & 0x20) != 0 ? FileMode::ReadOnly : FileMode::Writable;
}

bool engineBesideClient(const QString& clientLibrary)
{
    return QFileInfo::exists(QFileInfo(clientLibrary).absolutePath() +
                             QStringLiteral("/plugins/engine12.dll"));
}

QString engineSettingsFolder(const ConnectionParams& params)
{
    // Called for its effect on FIREBIRD_LOCK, so it comes before any return; the folder it gives
    // back is not needed here.
    chooseLockFolder(params);
    QStringList folders;
    // A bare library name says nothing about its folder, so it adds no candidate. The client's
    // folder is listed first and so wins over the database's.
    if (params.vendorLib.contains(QLatin1Char('/')) || params.vendorLib.contains(QLatin1Char('\\')))
        folders << QFileInfo(params.vendorLib).absolutePath();
    if (!isServerPath(params.database)) folders << QFileInfo(params.database).absolutePath();
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/firebird.conf"))) return folder;
    if (isServerPath(params.database)) return {};
    return privateEngineSettings(params.vendorLib);
}

} // namespace addressdb
