#include "Settings.h"

#include "DatabaseError.h"

#include <QDir>
#include <QFileInfo>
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
    if (value.isEmpty() || QDir::isAbsolutePath(value) || value.contains(QLatin1Char(':'))) return value;
    if (bareNameAllowed && !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('\\')))
        return value;
    return QDir::cleanPath(base.absoluteFilePath(value));
}

} // namespace

AppSettings loadSettings(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw DatabaseError("The settings file \"" + iniPath.toStdString() + "\" cannot be read");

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
    s.webAddress = ini.value(QStringLiteral("Vendor/WebAddress"), kDefaultWebAddress).toString();
    return s;
}

} // namespace addressdb
