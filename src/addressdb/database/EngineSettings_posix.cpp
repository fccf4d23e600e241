#include "addressdb/database/EngineSettings.h"

#include "addressdb/database/EngineFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace addressdb {

// The engine installed on the system, and the lock folder its group shares.

namespace {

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

} // namespace

QString chooseLockFolder(const ConnectionParams& params)
{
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
}

QString lockFolderProblem(const ConnectionParams& params)
{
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
}

QString privateEngineSettings(const QString& clientLibrary)
{
    Q_UNUSED(clientLibrary); // the engine installed on the system serves every client library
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

} // namespace addressdb
