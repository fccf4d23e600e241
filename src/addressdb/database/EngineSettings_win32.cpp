#include "addressdb/database/EngineSettings.h"

#include "addressdb/database/EngineFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

namespace addressdb {

// The engine beside the client library, the user's own lock folder; the lock folder needs no check.

namespace {

// The user's own folder, %LOCALAPPDATA%\CepTarnCon.
QString userFolder()
{
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return local.isEmpty() ? QString() : local + QStringLiteral("/CepTarnCon");
}

// The engine looks for ICU (and its helper ib_util) in its settings folder, then by name, and reads
// ICU's data beside the library it found: loaded from the client's folder first, the names find these.
void preloadIcu(const QDir& clientFolder)
{
    for (const char* pattern : {"icudt*.dll", "icuuc*.dll", "icuin*.dll", "ib_util.dll"})
        for (const QString& name : clientFolder.entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name))
            (new QLibrary(clientFolder.absoluteFilePath(name)))
                ->load(); // never unloaded: the engine holds them
}

} // namespace

QString chooseLockFolder(const ConnectionParams& params)
{
    Q_UNUSED(params);
    return {};
}

QString lockFolderProblem(const ConnectionParams& params)
{
    Q_UNUSED(params);
    return {};
}

QString privateEngineSettings(const QString& clientLibrary)
{
    if (!engineBesideClient(clientLibrary)) return {};
    const QString base = userFolder();
    if (base.isEmpty()) return {};
    const QDir client = QFileInfo(clientLibrary).absoluteDir();
    const QString clientPath = QDir::toNativeSeparators(client.absolutePath());
    // One folder per client folder: its settings name that folder's files.
    const QByteArray key =
        QCryptographicHash::hash(clientPath.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString folder = base + QStringLiteral("/engine/") + QString::fromLatin1(key);
    const QString lock = base + QStringLiteral("/lock");
    if (!QDir().mkpath(folder + QStringLiteral("/intl")) || !QDir().mkpath(lock)) return {};

    // The engine reads its settings in the system's code page; the client's files are named whole.
    const QByteArray clientBytes = clientPath.toLocal8Bit();
    const QByteArray plugins = "# Written by CepTarnCon: the engine beside the client library.\r\n"
                               "Plugin = Engine12 {\r\n\tModule = " +
                               clientBytes + "\\plugins\\engine12\r\n}\r\n";
    QFile intl(client.absoluteFilePath(QStringLiteral("intl/fbintl.conf")));
    if (!intl.open(QIODevice::ReadOnly)) return {};
    const QByteArray charsets = intl.readAll().replace("$(this)", clientBytes + "\\intl");
    if (!writeIfChanged(folder + QStringLiteral("/firebird.conf"), kPrivateConf) ||
        !writeIfChanged(folder + QStringLiteral("/plugins.conf"), plugins) ||
        !writeIfChanged(folder + QStringLiteral("/intl/fbintl.conf"), charsets) ||
        !placeCopy(client.absoluteFilePath(QStringLiteral("firebird.msg")),
                   folder + QStringLiteral("/firebird.msg")))
        return {};
    preloadIcu(client);
    // Every copy of the program and the builder of this user keep their locks here.
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(lock).toLocal8Bit());
    return folder;
}

} // namespace addressdb
