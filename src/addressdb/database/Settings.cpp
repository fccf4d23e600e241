#include "addressdb/database/Settings.h"

#include "addressdb/database/IniFile.h"
#include "addressdb/database/SettingsPlaces.h"
#include "addressdb/rows/DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace addressdb {

namespace {

const QString kSettingsFileName = QStringLiteral("CepTarnCon.ini");
const QString kDefaultWebAddress = QStringLiteral("www.sistemastarn.com.br");

// A relative local path is taken from `base`; server paths (host:path) and bare library names
// the system resolves are left alone.
QString resolvePath(const QString& value, const QDir& base, bool bareNameAllowed)
{
    if (value.isEmpty() || QDir::isAbsolutePath(value) || value.contains(QLatin1Char(':'))) return value;
    if (bareNameAllowed && !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\')))
        return value;
    return QDir::cleanPath(base.absoluteFilePath(value));
}

// `why` is one of the texts marked QT_TRANSLATE_NOOP("Settings", ...) below.
[[noreturn]] void badSetting(const QString& iniPath, const char* key, const char* group, const char* why)
{
    throw DatabaseError(
        QCoreApplication::translate("Settings", "%1 in [%2] of %3 %4", "key, group, file, why")
            .arg(QLatin1String(key), QLatin1String(group), QDir::toNativeSeparators(iniPath),
                 QCoreApplication::translate("Settings", why))
            .toStdString(),
        DatabaseError::Kind::Settings);
}

// A host name, optionally with a port: what the banner link and the browser are given.
bool isHostName(const QString& value)
{
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    return host.match(value).hasMatch();
}

} // namespace

bool isServerPath(const QString& database)
{
    return database.indexOf(QLatin1Char(':')) > 1;
}

SettingsPlace findSettings(const QString& programFolder)
{
    SettingsPlace place;
    const QString beside = QDir(programFolder).absoluteFilePath(kSettingsFileName);
    place.searched << beside;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation)) {
        const QString file = QDir(folder).absoluteFilePath(kSettingsFileName);
        if (!place.searched.contains(file)) place.searched << file;
    }
    for (const QString& file : place.searched) {
        if (QFileInfo(file).isFile()) {
            place.file = file;
            break;
        }
    }
    place.dataFolder = programDataFolder(programFolder, place.file == beside);
    return place;
}

SettingsPlace settingsAt(const QString& iniPath)
{
    SettingsPlace place;
    place.file = iniPath;
    place.searched << iniPath;
    place.dataFolder = QFileInfo(iniPath).absoluteDir().absoluteFilePath(QStringLiteral("Dados"));
    return place;
}

AppSettings loadSettings(const QString& iniPath)
{
    return loadSettings(settingsAt(iniPath));
}

AppSettings loadSettings(const SettingsPlace& place)
{
    // Without a file the keys take their defaults; a message about one names the first place.
    const QString iniPath = place.file.isEmpty() ? place.searched.value(0) : place.file;
    const IniFile ini = place.file.isEmpty() ? IniFile() : IniFile::read(place.file);
    auto value = [&](const char* group, const char* key, const QString& fallback) {
        return ini.value(QLatin1String(group), QLatin1String(key)).value_or(fallback);
    };
    // A whole number from `low` to `high` (`problem` says so otherwise); none when not set.
    auto number = [&](const char* group, const char* key, int low, int high,
                      const char* problem) -> std::optional<int> {
        const auto text = ini.value(QLatin1String(group), QLatin1String(key));
        if (!text) return std::nullopt;
        bool ok = false;
        const int n = text->toInt(&ok);
        if (!ok || n < low || n > high) badSetting(iniPath, key, group, problem);
        return n;
    };
    // A wait in whole seconds, at least one.
    auto seconds = [&](const char* key, std::chrono::milliseconds fallback) {
        const auto n = number("Database", key, 1, 3600,
                              QT_TRANSLATE_NOOP("Settings", "is not a number of seconds (1 to 3600)"));
        return n ? std::chrono::milliseconds(*n * 1000) : fallback;
    };

    const QDir base = QFileInfo(iniPath).absoluteDir();
    AppSettings s;
    s.place = place;
    ConnectionParams& c = s.connection;
    const auto named = ini.value(QStringLiteral("Database"), QStringLiteral("Database"));
    s.databaseNamed = named.has_value();
    const QString defaultDatabase = defaultDatabasePath(place.dataFolder);
    const QString defaultVendorLib = defaultClientLibrary(place.dataFolder);
    c.database = resolvePath(named.value_or(defaultDatabase), base, false);
    c.userName = value("Database", "User_Name", QStringLiteral("SYSDBA"));
    c.password = value("Database", "Password", QString());
    c.characterSet = value("Database", "CharacterSet", QString());
    c.vendorLib = resolvePath(value("Database", "VendorLib", defaultVendorLib), base, true);
    c.attachTimeout = seconds("AttachTimeout", c.attachTimeout);
    c.stallTimeout = seconds("LoadTimeout", c.stallTimeout);
    // Megabytes of loaded rows kept, 0 for none.
    auto megabytes = [&](const char* key, std::size_t fallback) {
        const auto n = number("Cache", key, 0, 1048576,
                              QT_TRANSLATE_NOOP("Settings", "is not a number of megabytes (0 to 1048576)"));
        return n ? std::size_t(*n) << 20 : fallback;
    };
    c.cacheMemoryBytes = megabytes("MemoryMB", c.cacheMemoryBytes);
    c.cacheDiskBytes = megabytes("DiskMB", c.cacheDiskBytes);
    c.cacheFolder = userCacheFolder();
    s.webAddress = value("Vendor", "WebAddress", kDefaultWebAddress);
    // yes/true/1 or no/false/0, in any case.
    auto yesNo = [&](const char* group, const char* key) {
        const QString text = value(group, key, QStringLiteral("no")).toLower();
        if (text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text != QLatin1String("no") && text != QLatin1String("false") && text != QLatin1String("0"))
            badSetting(iniPath, key, group, QT_TRANSLATE_NOOP("Settings", "is not yes or no"));
        return false;
    };
    c.wireCompression = yesNo("Database", "WireCompression");
    s.forgivingSearch = yesNo("Search", "Forgiving");

    // Keys this program does not know are left alone; the ones it uses must make sense.
    if (c.database.trimmed().isEmpty())
        badSetting(iniPath, "Database", "Database", QT_TRANSLATE_NOOP("Settings", "is empty"));
    if (c.vendorLib.trimmed().isEmpty())
        badSetting(iniPath, "VendorLib", "Database", QT_TRANSLATE_NOOP("Settings", "is empty"));
    if (c.userName.trimmed().isEmpty())
        badSetting(iniPath, "User_Name", "Database", QT_TRANSLATE_NOOP("Settings", "is empty"));
    if (!isHostName(s.webAddress))
        badSetting(iniPath, "WebAddress", "Vendor",
                   QT_TRANSLATE_NOOP("Settings", "is not a host name (such as www.example.com)"));
    return s;
}

} // namespace addressdb
