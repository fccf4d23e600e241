#include "addressdb/database/AttachAdvice.h"

#include "addressdb/database/EngineSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace addressdb {

namespace {

// The names of a user and a group, or their numbers; reentrant, as loads attach on threads of their own.
QString userNameOf(uid_t uid)
{
    passwd pw = {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupNameOf(gid_t gid)
{
    group gr = {};
    group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(gid, &gr, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

} // namespace

// A local file this user may not read: the engine's refusal names its lock folder, not the file.
// Empty when the file (or its absence) is the engine's to report.
QString fileAccessProblem(const QString& database)
{
    if (isServerPath(database)) return {};
    const QByteArray path = QFile::encodeName(database);
    if (::access(path.constData(), R_OK) == 0 || errno != EACCES) return {};
    const QString user = userNameOf(::geteuid());
    auto ownerAndMode = [](const QString& of) {
        struct stat info = {};
        if (::stat(QFile::encodeName(of).constData(), &info) != 0) return QStringLiteral("?");
        return QStringLiteral("%1:%2, %3")
            .arg(userNameOf(info.st_uid), groupNameOf(info.st_gid),
                 QString::number(info.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    };
    // A folder on the way that this user may not pass through, the nearest to the root first.
    const QStringList parts =
        QFileInfo(database).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts[i];
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return QCoreApplication::translate(
                       "Connection",
                       "The address database \"%1\" cannot be opened by the user \"%2\": the folder \"%3\" "
                       "(%4) does not let this user through (it lacks the search permission, x). A desk user "
                       "needs search permission on every folder above the file and read permission on the "
                       "file; as the folder's owner: chmod o+x \"%3\", or add %2 to the folder's group.")
                .arg(database, user, folder, ownerAndMode(folder));
    }
    return QCoreApplication::translate(
               "Connection",
               "The address database \"%1\" cannot be opened by the user \"%2\": the file (%3) does not "
               "let this user read it (it lacks the read permission, r). A desk user needs read permission "
               "on the file; a read-only build is readable by all who may read its folder (ceptarn-mkdb "
               "makes one unless given --writable); else, as the file's owner: chmod o+r \"%1\", or add "
               "%2 to the file's group.")
        .arg(database, user, ownerAndMode(database));
}

// A file the engine may not write (read-only media, its permissions) opens only when it is marked
// read-only; the engine's refusal does not say so. (On Windows the file is a server's to open.)
DatabaseError withAttachAdvice(DatabaseError error, Firebird::IStatus* status, const ConnectionParams& params)
{
    if (const QString advice = commonAttachAdvice(error, status, params); !advice.isEmpty())
        return adviceFirst(error, advice);
    const QString& database = params.database;
    if (isServerPath(database) || databaseFileMode(database) != FileMode::Writable ||
        QFileInfo(database).isWritable())
        return error;
    const QString advice = QCoreApplication::translate(
        "Connection",
        "The database \"%1\" cannot be written here (read-only media or its permissions) and is "
        "not marked read-only. Use a read-only build: ceptarn-mkdb makes one unless given "
        "--writable, and a writable copy is marked read-only with: gfix -user SYSDBA -mode "
        "read_only FILE");
    return DatabaseError(std::string(error.what()) + "\n\n" + advice.arg(database).toStdString(),
                         error.kind());
}

// The engine comes with the client library's package.
bool localFilesOpenWithoutServer(const ConnectionParams&)
{
    return true;
}

// Installed on the PATH.
QString builderCommandLine()
{
    return QStringLiteral("ceptarn-mkdb");
}

} // namespace addressdb
