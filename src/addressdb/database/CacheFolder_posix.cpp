/*
 * Makes the folder for kept rows, then checks its type, owner, mode and access in turn, the first
 * failure giving the message.
 */
#include "addressdb/database/CacheFolder.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace addressdb {

QString cacheOwnerTag()
{
    return QStringLiteral("uid=%1").arg(::geteuid());
}

QString cacheFolderProblem(const std::filesystem::path& folder)
{
    std::error_code ec;
    // A failure here shows in mkdir's errno below.
    std::filesystem::create_directories(folder.parent_path(), ec);
    // Made as 0700, so others cannot write in it even briefly; EEXIST goes on to the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return QCoreApplication::translate("UfCache", "the folder \"%1\" cannot be made (%2)")
            .arg(QString::fromStdString(folder.string()), QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st = {};
    // lstat does not follow a symbolic link, so a link is refused even when it leads to a folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QCoreApplication::translate("UfCache", "\"%1\" is not a folder")
            .arg(QString::fromStdString(folder.string()));
    if (st.st_uid != ::geteuid())
        return QCoreApplication::translate("UfCache", "the folder \"%1\" belongs to another user")
            .arg(QString::fromStdString(folder.string()));
    // Others may read but not write: 0755 passes, 0775 is refused.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QCoreApplication::translate("UfCache", "other users may write in the folder \"%1\"")
            .arg(QString::fromStdString(folder.string()));
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        return QCoreApplication::translate("UfCache", "the folder \"%1\" cannot be written")
            .arg(QString::fromStdString(folder.string()));
    return {};
}

} // namespace addressdb
