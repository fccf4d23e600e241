#pragma once

#include <QString>

// Where the settings' defaults point on each platform (Settings_posix.cpp, Settings_win32.cpp).
namespace addressdb {

// The folder of the program's data for a program in `programFolder`; `settingsBeside` when the
// settings file found is the one beside the program.
QString programDataFolder(const QString& programFolder, bool settingsBeside);

// The database and the client library when the settings name none, for the data folder `dataFolder`.
QString defaultDatabasePath(const QString& dataFolder);
QString defaultClientLibrary(const QString& dataFolder);

} // namespace addressdb
