#include "EngineSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdint>
#include <cstring>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace addressdb {

namespace {

const QByteArray kPrivateConf =
    "# Written by CepTarnCon: several copies of the program may open one database file.\n"
    "ServerMode = SuperClassic\n";

#ifndef Q_OS_WIN
// The engine's installation folder (with intl/ and firebird.msg) on this system.
QString engineRoot()
{
    QStringList candidates;
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << QStringLiteral("/usr/lib/%1/firebird/3.0").arg(arch);
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/usr/lib64/firebird")
               << QStringLiteral("/opt/firebird");
    for (const QString& root : candidates)
        if (QFileInfo::exists(root + QStringLiteral("/intl/libfbintl.so"))) return root;
    return {};
}
#endif

bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Puts a copy of `source` at `target` unless an equal one is there; another copy of the program
// may be doing the same, so the file appears whole or not at all.
bool placeCopy(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) && sameContents(source, target)) return true;
    const QString temp = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) return false;
    QFile::remove(target);
    return QFile::rename(temp, target) || (QFile::remove(temp), QFileInfo::exists(target));
}

// Writes `contents` to `path` unless it holds them already; whole or not at all.
bool writeIfChanged(const QString& path, const QByteArray& contents)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == contents) return true;
    current.close();
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size() && out.commit();
}

#ifdef Q_OS_WIN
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
#endif

#ifndef Q_OS_WIN
// The lock folder the engine would use by itself.
QString engineLockFolder()
{
    const QByteArray set = qgetenv("FIREBIRD_LOCK");
    return set.isEmpty() ? QStringLiteral("/tmp/firebird") : QFile::decodeName(set);
}

// The engine makes the folder when it is missing; one that is there must be open to this user.
bool lockFolderUsable(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), F_OK) != 0) return ::access("/tmp", W_OK | X_OK) == 0;
    return ::access(path.constData(), R_OK | W_OK | X_OK) == 0;
}

QString userName()
{
    if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

QString s_privateLockFolder; // set once, before the engine starts, on the thread that loads it
#endif

} // namespace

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
    if (pageSize < 1024 || pageSize > 32768 || (pageSize & (pageSize - 1)) != 0) return FileMode::Unknown;
    return (flags & 0x20) != 0 ? FileMode::ReadOnly : FileMode::Writable;
}

QString chooseLockFolder(const ConnectionParams& params)
{
#ifdef Q_OS_WIN
    Q_UNUSED(params);
    return {};
#else
    if (isServerPath(params.database) || lockFolderUsable(engineLockFolder())) return {};
    if (databaseFileMode(params.database) != FileMode::ReadOnly) return {};
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QString folder = runtime + QStringLiteral("/ceptarncon-lock");
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    s_privateLockFolder = folder;
    return folder;
#endif
}

QString lockFolderProblem(const ConnectionParams& params)
{
#ifdef Q_OS_WIN
    Q_UNUSED(params);
    return {};
#else
    if (isServerPath(params.database)) return {};
    const QString folder = s_privateLockFolder.isEmpty() ? engineLockFolder() : s_privateLockFolder;
    if (s_privateLockFolder.isEmpty() && lockFolderUsable(folder)) return {};
    // A read-only file the private folder serves; a missing or unreadable one the engine names.
    if (databaseFileMode(params.database) != FileMode::Writable) return {};
    const QString user = userName();
    const QString shared = engineLockFolder();
    return QCoreApplication::translate(
               "EngineSettings",
               "The address database \"%1\" is writable (not marked read-only), and the database engine's "
               "lock folder \"%2\" is not open to the user \"%3\", so this user cannot open it.\n\n"
               "Either add %3 to the engine's group (as root: adduser %3 firebird; then log out and in "
               "again), or use a read-only build of the database: ceptarn-mkdb builds one unless given "
               "--writable, and an existing file is made read-only (by its owner, with no one using it) "
               "with: gfix -user SYSDBA -mode read_only \"%1\"")
        .arg(params.database, shared, user);
#endif
}

bool engineBesideClient(const QString& clientLibrary)
{
    return QFileInfo::exists(QFileInfo(clientLibrary).absolutePath() +
                             QStringLiteral("/plugins/engine12.dll"));
}

#ifdef Q_OS_WIN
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
#else
QString privateEngineSettings()
{
    const QString root = engineRoot();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty() || runtime.isEmpty()) return {};
    const QString folder = runtime + QStringLiteral("/ceptarncon-engine");
    if (!QDir().mkpath(folder + QStringLiteral("/intl"))) return {};

    if (!writeIfChanged(folder + QStringLiteral("/firebird.conf"), kPrivateConf)) return {};
    // The character-set module must be a real file (the engine refuses a link), the messages too.
    if (!placeCopy(root + QStringLiteral("/intl/libfbintl.so"),
                   folder + QStringLiteral("/intl/libfbintl.so")))
        return {};
    const QString intlConf = QFileInfo::exists(root + QStringLiteral("/intl/fbintl.conf"))
                                 ? root + QStringLiteral("/intl/fbintl.conf")
                                 : QStringLiteral("/etc/firebird/3.0/fbintl.conf");
    if (QFileInfo::exists(intlConf)) placeCopy(intlConf, folder + QStringLiteral("/intl/fbintl.conf"));
    if (QFileInfo::exists(root + QStringLiteral("/firebird.msg")))
        placeCopy(root + QStringLiteral("/firebird.msg"), folder + QStringLiteral("/firebird.msg"));
    return folder;
}
#endif

QString engineSettingsFolder(const ConnectionParams& params)
{
    chooseLockFolder(params);
    QStringList folders;
    if (params.vendorLib.contains(QLatin1Char('/')) || params.vendorLib.contains(QLatin1Char('\\')))
        folders << QFileInfo(params.vendorLib).absolutePath();
    if (!isServerPath(params.database)) folders << QFileInfo(params.database).absolutePath();
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/firebird.conf"))) return folder;
    if (isServerPath(params.database)) return {};
#ifdef Q_OS_WIN
    return privateEngineSettings(params.vendorLib);
#else
    return privateEngineSettings();
#endif
}

} // namespace addressdb
