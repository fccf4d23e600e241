#include "addressdb/database/Settings.h"

#include "addressdb/database/IniFile.h"
#include "addressdb/database/SettingsPlaces.h"
#include "addressdb/rows/DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace addressdb {

namespace {

const QString kSettingsFileName = QStringLiteral("CepTarnCon.ini");
const QString kDefaultWebAddress = QStringLiteral("www.sistemastarn.com.br");

// Every group and key the program reads, in the order the README gives them. A group or key of
// the settings file that is not here is a mistake (a typo, a key under the wrong group), named as
// one rather than silently ignored; a key read below must be listed here.
struct KnownGroup {
    const char* name;
    std::vector<const char*> keys;
};
const std::vector<KnownGroup>& knownGroups()
{
    static const std::vector<KnownGroup> groups = {
        {"Database",
         {"Database", "User_Name", "Password", "CharacterSet", "VendorLib", "AttachTimeout", "LoadTimeout",
          "WireCompression"}},
        {"Vendor", {"WebAddress"}},
        {"Search", {"Forgiving"}},
        {"Cache", {"MemoryMB", "DiskMB"}},
    };
    return groups;
}

// Names saved with an extension Windows hides (Notepad's .txt), where the program looks for its file.
const QStringList kMisnamedFileNames = {QStringLiteral("CepTarnCon.ini.txt"),
                                        QStringLiteral("CepTarnCon.ini.ini")};

// The edits (a letter wrong, missing, extra, or two swapped) that make `a` into `b`, in any case.
int editDistance(const QString& a, const QString& b)
{
    const QString x = a.toLower(), y = b.toLower();
    const qsizetype n = x.size(), m = y.size();
    std::vector<std::vector<int>> d(static_cast<std::size_t>(n + 1),
                                    std::vector<int>(static_cast<std::size_t>(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

// The name of `names` that `typed` is likely a typo of (two edits at most, fewer than half its
// letters); empty when none is.
QString nearestName(const QString& typed, const QStringList& names)
{
    QString best;
    int bestDistance = 3;
    for (const QString& name : names) {
        const int distance = editDistance(typed, name);
        if (distance < bestDistance && distance * 2 < std::max(typed.size(), name.size())) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

QStringList keysOf(const KnownGroup& group)
{
    QStringList keys;
    for (const char* key : group.keys)
        keys << QLatin1String(key);
    return keys;
}

const KnownGroup* knownGroup(const QString& name)
{
    for (const KnownGroup& group : knownGroups())
        if (name.compare(QLatin1String(group.name), Qt::CaseInsensitive) == 0) return &group;
    return nullptr;
}

// The first group or key of `ini` the program does not know, as a settings error naming the file,
// the line, what the group has and, for a likely typo or a key under another group, the name meant.
void checkKnownNames(const IniFile& ini, const QString& iniPath)
{
    const QString shown = QDir::toNativeSeparators(iniPath);
    auto fail = [](const QString& message) {
        throw DatabaseError(message.toStdString(), DatabaseError::Kind::Settings);
    };
    QStringList groupNames;
    for (const KnownGroup& group : knownGroups())
        groupNames << QLatin1Char('[') + QLatin1String(group.name) + QLatin1Char(']');
    for (const IniFile::Line& line : ini.lines()) {
        const KnownGroup* group = knownGroup(line.group);
        if (line.key.isEmpty()) {
            if (group) continue;
            QString message =
                QCoreApplication::translate(
                    "Settings", "[%1] on line %2 of %3 is not a section of the settings, which are: %4.")
                    .arg(line.group)
                    .arg(line.number)
                    .arg(shown, groupNames.join(QStringLiteral(", ")));
            QStringList plain;
            for (const KnownGroup& known : knownGroups())
                plain << QLatin1String(known.name);
            const QString meant = nearestName(line.group, plain);
            if (!meant.isEmpty())
                message += QLatin1Char(' ') +
                           QCoreApplication::translate("Settings", "Did you mean [%1]?").arg(meant);
            fail(message);
        }
        if (group && keysOf(*group).contains(line.key, Qt::CaseInsensitive)) continue;
        // Not a key of its group: the group it belongs in, or the name it is likely a typo of.
        QString belongs, meant, meantGroup;
        for (const KnownGroup& other : knownGroups()) {
            const QStringList keys = keysOf(other);
            for (const QString& key : keys)
                if (key.compare(line.key, Qt::CaseInsensitive) == 0) belongs = QLatin1String(other.name);
        }
        if (belongs.isEmpty() && group) meant = nearestName(line.key, keysOf(*group));
        if (belongs.isEmpty() && meant.isEmpty()) {
            for (const KnownGroup& other : knownGroups()) {
                const QString near = nearestName(line.key, keysOf(other));
                if (!near.isEmpty() && meant.isEmpty()) {
                    meant = near;
                    meantGroup = QLatin1String(other.name);
                }
            }
        }
        QString message;
        if (group)
            message = QCoreApplication::translate("Settings",
                                                  "%1 in [%2] of %3 (line %4) is not a setting of [%2], "
                                                  "which has: %5.")
                          .arg(line.key, QLatin1String(group->name), shown)
                          .arg(line.number)
                          .arg(keysOf(*group).join(QStringLiteral(", ")));
        else
            message =
                QCoreApplication::translate("Settings", "%1 on line %2 of %3 is not under a section of the "
                                                        "settings (%4).")
                    .arg(line.key)
                    .arg(line.number)
                    .arg(shown, groupNames.join(QStringLiteral(", ")));
        if (!belongs.isEmpty())
            message += QLatin1Char(' ') +
                       QCoreApplication::translate("Settings", "%1 belongs in [%2].").arg(line.key, belongs);
        else if (!meant.isEmpty() && meantGroup.isEmpty())
            message +=
                QLatin1Char(' ') + QCoreApplication::translate("Settings", "Did you mean %1?").arg(meant);
        else if (!meant.isEmpty())
            message +=
                QLatin1Char(' ') +
                QCoreApplication::translate("Settings", "Did you mean %1 in [%2]?").arg(meant, meantGroup);
        fail(message);
    }
}

// A path as Windows users quote it on the command line ("C:\CepTarnCon\Dados\CEPTARN.FDB"),
// wholly in double quotes: taken without them. A password is never unquoted: it is as written.
QString unquotedPath(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) &&
        value.count(QLatin1Char('"')) == 2)
        return value.mid(1, value.size() - 2).trimmed();
    return value;
}

// A relative local path is taken from `base`; server paths (host:path) and bare library names
// the system resolves are left alone.
QString resolvePath(const QString& value, const QDir& base, bool bareNameAllowed)
{
    // An empty value must stay empty, or it would become the base folder itself and pass the check
    // for emptiness in loadSettings. The colon test keeps "host:path" as written.
    if (value.isEmpty() || QDir::isAbsolutePath(value) || value.contains(QLatin1Char(':'))) return value;
    // With the flag, "libfbclient.so.2" is returned as it is for the system's own search; without
    // it, "CEPTARN.FDB" becomes a file in `base`.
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
    // A drive letter puts the colon at index 1 and a path without a colon gives -1, so both count
    // as local; "db1:/data/x.fdb" gives 3. A host name of one letter is thus taken for a drive.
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

QStringList misnamedSettingsFiles(const QStringList& searched)
{
    QStringList found;
    for (const QString& file : searched) {
        const QDir folder = QFileInfo(file).absoluteDir();
        for (const QString& name : folder.entryList(kMisnamedFileNames, QDir::Files))
            found << folder.absoluteFilePath(name);
    }
    found.removeDuplicates();
    return found;
}

SettingsPlace settingsAt(const QString& iniPath)
{
    // The file is not tested for here: a missing one later reads as empty, and the keys take their
    // defaults.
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
    checkKnownNames(ini, iniPath);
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
    c.settingsFile = place.file;
    const QString defaultDatabase = defaultDatabasePath(place.dataFolder);
    const QString defaultVendorLib = defaultClientLibrary(place.dataFolder);
    c.database = resolvePath(unquotedPath(named.value_or(defaultDatabase)), base, false);
    c.userName = value("Database", "User_Name", QStringLiteral("SYSDBA"));
    c.password = value("Database", "Password", QString());
    c.characterSet = value("Database", "CharacterSet", QString());
    c.vendorLib = resolvePath(unquotedPath(value("Database", "VendorLib", defaultVendorLib)), base, true);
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

    // The keys it uses must make sense (that it knows every key was checked first).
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
