/*
 * Reads the connection and web address settings from an INI file, fills in defaults for absent
 * keys and refuses values that can't be used. Paths are resolved as they are read and the checks
 * run at the end, so a caller gets either complete settings or a DatabaseError.
 */
#include "Settings.h"

#include "DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace addressdb {

namespace {

#ifdef Q_OS_WIN
const QString kDefaultDatabase = QStringLiteral("C:\\CepTarnCon\\Dados\\CEPTARN.FDB");
const QString kDefaultVendorLib = QStringLiteral("C:\\CepTarnCon\\Dados\\fbclient.dll");
#else
const QString kDefaultDatabase = QStringLiteral("Dados/CEPTARN.FDB");
const QString kDefaultVendorLib = QStringLiteral("libfbclient.so.2");
#endif
const QString kDefaultWebAddress = QStringLiteral("www.sistemastarn.com.br");

// A relative local path is taken from `base`; server paths (host:path) and bare library names
// the system resolves are left alone.
QString resolvePath(const QString& value, const QDir& base, bool bareNameAllowed)
{
    // The colon covers server paths as well as Windows drive letters. An empty value is returned
    // as it is, so that loadSettings can report it; joined to `base` it would become the folder
    // itself. With base /opt/app, "data/a.fdb" becomes /opt/app/data/a.fdb.
    if (value.isEmpty() || QDir::isAbsolutePath(value) || value.contains(QLatin1Char(':'))) return value;
    // Only the client library may be a bare name, such as libfbclient.so.2; a bare database name
    // is a file in `base`.
    if (bareNameAllowed && !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\')))
        return value;
    return QDir::cleanPath(base.absoluteFilePath(value));
}

[[noreturn]] void badSetting(const QString& iniPath, const char* key, const char* group, const char* why)
{
    // All four texts go in with one arg call, so a "%1" within the path is not taken for a
    // placeholder.
    throw DatabaseError(QStringLiteral("%1 in [%2] of %3 %4")
                            .arg(QLatin1String(key), QLatin1String(group), QDir::toNativeSeparators(iniPath),
                                 QLatin1String(why))
                            .toStdString());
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
    // The colon in "C:\x" is at index 1 and means a drive; in "srv:/x" it is at 3 and means a
    // server. Without a colon the index is -1. A host name of one letter therefore counts as a
    // drive.
    return database.indexOf(QLatin1Char(':')) > 1;
}

AppSettings loadSettings(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() == QSettings::AccessError)
        throw DatabaseError("The settings file \"" + iniPath.toStdString() + "\" cannot be read");
    if (ini.status() == QSettings::FormatError)
        throw DatabaseError("The settings file \"" + iniPath.toStdString() + "\" is not in the INI format");

    // The folder of the settings file, not the working directory, so the result does not depend on
    // where the program was started.
    const QDir base = QFileInfo(iniPath).absoluteDir();
    AppSettings s;
    ini.beginGroup(QStringLiteral("Database"));
    s.connection.database =
        resolvePath(ini.value(QStringLiteral("Database"), kDefaultDatabase).toString(), base, false);
    s.connection.userName = ini.value(QStringLiteral("User_Name"), QStringLiteral("SYSDBA")).toString();
    s.connection.password = ini.value(QStringLiteral("Password")).toString();
    s.connection.characterSet = ini.value(QStringLiteral("CharacterSet")).toString();
    s.connection.vendorLib =
        resolvePath(ini.value(QStringLiteral("VendorLib"), kDefaultVendorLib).toString(), base, true);
    ini.endGroup();
    // Read after endGroup, as the key would otherwise be looked up inside the Database group.
    s.webAddress = ini.value(QStringLiteral("Vendor/WebAddress"), kDefaultWebAddress).toString();

    // Keys this program does not know are left alone; the ones it uses must make sense.
    if (s.connection.database.trimmed().isEmpty()) badSetting(iniPath, "Database", "Database", "is empty");
    // A default replaces only an absent key; one that is present but blank arrives here as blank.
    if (s.connection.vendorLib.trimmed().isEmpty()) badSetting(iniPath, "VendorLib", "Database", "is empty");
    if (s.connection.userName.trimmed().isEmpty()) badSetting(iniPath, "User_Name", "Database", "is empty");
    if (!isHostName(s.webAddress))
        badSetting(iniPath, "WebAddress", "Vendor", "is not a host name (such as www.example.com)");
    return s;
}

} // namespace addressdb
