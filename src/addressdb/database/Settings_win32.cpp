#include "addressdb/database/Settings.h"

#include "addressdb/database/SettingsPlaces.h"

#include <QDir>
#include <QStandardPaths>

namespace addressdb {

namespace {
// The installer's default folder: installed there, the program keeps the paths as documented.
const QString kDefaultFolder = QStringLiteral("C:\\CepTarnCon");
} // namespace

QString userCacheFolder()
{
    // %LOCALAPPDATA%\CepTarnCon\cache, beside the user's settings; the uninstaller removes it.
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return local.isEmpty() ? QString() : local + QStringLiteral("/CepTarnCon/cache");
}

QString dadosFolder(const QString& programFolder)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(programFolder).absolutePath()));
    if (folder.compare(kDefaultFolder, Qt::CaseInsensitive) == 0)
        return kDefaultFolder + QStringLiteral("\\Dados");
    return folder + QStringLiteral("\\Dados");
}

QString programDataFolder(const QString& programFolder, bool settingsBeside)
{
    Q_UNUSED(settingsBeside);
    // Installed in any folder, the program's data (the database, the client library) is in its Dados.
    return dadosFolder(programFolder);
}

// CEPTARN.FDB and fbclient.dll in the program's own Dados (C:\CepTarnCon\Dados when installed there).
QString defaultDatabasePath(const QString& dataFolder)
{
    return QDir::toNativeSeparators(dataFolder) + QStringLiteral("\\CEPTARN.FDB");
}

QString defaultClientLibrary(const QString& dataFolder)
{
    return QDir::toNativeSeparators(dataFolder) + QStringLiteral("\\fbclient.dll");
}

} // namespace addressdb
