/*
 * Makes the cache folder and reports only that it could not be made: owner and rights are not
 * looked at here.
 */
#include "addressdb/database/CacheFolder.h"

#include <QCoreApplication>

#include <system_error>

namespace addressdb {

// %LOCALAPPDATA% is every Windows user's own.
QString cacheOwnerTag()
{
    return {};
}

QString cacheFolderProblem(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder already there sets no error and passes.
    if (ec || !std::filesystem::is_directory(folder, ec))
        return QCoreApplication::translate("UfCache", "the folder \"%1\" cannot be made (%2)")
            .arg(QString::fromStdWString(folder.wstring()), QString::fromStdString(ec.message()));
    return {};
}

} // namespace addressdb
