#include "addressdb/database/Settings.h"

#include "addressdb/database/SettingsPlaces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace addressdb {

QString userCacheFolder()
{
    const QString userCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return userCache.isEmpty() ? QString() : userCache + QStringLiteral("/ceptarncon");
}

QString dadosFolder(const QString& programFolder)
{
    return QDir(programFolder).absoluteFilePath(QStringLiteral("Dados"));
}

// The Dados beside the program when its settings are there too or the folder is; else the user's
// data folder, as for a program installed among the system's.
QString programDataFolder(const QString& programFolder, bool settingsBeside)
{
    const QString dados = dadosFolder(programFolder);
    if (settingsBeside || QFileInfo(dados).isDir()) return dados;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultDatabasePath(const QString& dataFolder)
{
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("CEPTARN.FDB"));
}

// The system's client library, found by name.
QString defaultClientLibrary(const QString& dataFolder)
{
    Q_UNUSED(dataFolder);
    return QStringLiteral("libfbclient.so.2");
}

} // namespace addressdb
