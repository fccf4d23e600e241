#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>

namespace addressdb {

// Parameters of the address database connection.
struct ConnectionParams {
    QString database; // a file path, or host[/port]:path for a Firebird server
    QString userName;
    QString password;     // never shown, logged or put in a message
    QString characterSet; // empty: the connection asks for none
    QString vendorLib;    // the Firebird client library
    // How long to wait for the database to answer an attach, and for the next rows of a load.
    std::chrono::milliseconds attachTimeout{5000};
    std::chrono::milliseconds stallTimeout{5000};
    // The link to a server compressed (the client library's zlib): some six times fewer bytes for
    // address rows, for some processor time at both ends. Of no use to a local file.
    bool wireCompression = false;

    // The settings file these were read from, for the messages that say what to change there;
    // empty when there is none (the defaults).
    QString settingsFile;

    // The rows of loaded UFs kept for the next time (see UfCache): at most this many bytes in
    // memory, and in files under `cacheFolder` (none when it is empty). loadSettings reads the
    // bounds from [Cache] MemoryMB and DiskMB (0 keeps none); the folder is the user's cache folder.
    std::size_t cacheMemoryBytes = std::size_t(256) << 20;
    std::size_t cacheDiskBytes = std::size_t(1024) << 20;
    QString cacheFolder;
};

// Where the settings come from, and where the database goes when they do not say.
struct SettingsPlace {
    QString file;         // the settings file to read; empty when there is none
    QStringList searched; // the files looked for, in order (the first that exists is `file`)
    QString dataFolder;   // the default database's folder (Dados beside the program, or the user's)
};

// The settings of the program in `programFolder`, looked for in this order: CepTarnCon.ini beside
// the executable (a portable install), the user's settings folder, the system's (Qt's
// AppConfigLocation list: ~/.config/CepTarnCon, then /etc/xdg/CepTarnCon on Linux). The default
// database is Dados/CEPTARN.FDB beside the executable when the settings file is there or a Dados
// folder is; otherwise (an installed program) CEPTARN.FDB in the user's data folder
// (~/.local/share/CepTarnCon). On Windows it is always the program's own Dados folder (see
// dadosFolder), where the client library fbclient.dll is looked for too.
SettingsPlace findSettings(const QString& programFolder);

// The Dados folder of the program in `programFolder`. On Windows with native separators, and for
// the installer's default folder exactly C:\CepTarnCon\Dados, however the folder's name is cased.
QString dadosFolder(const QString& programFolder);

// The user's folder for the rows kept between runs: ~/.cache/ceptarncon ($XDG_CACHE_HOME), on
// Windows %LOCALAPPDATA%\CepTarnCon\cache. Empty when the system names none.
QString userCacheFolder();

// The settings file `iniPath` taken as the only place, with Dados/ beside it.
SettingsPlace settingsAt(const QString& iniPath);

// Files in the folders of `searched` named as the settings file saved with an extension the
// system hides (CepTarnCon.ini.txt, CepTarnCon.ini.ini): never read, but worth telling of.
QStringList misnamedSettingsFiles(const QStringList& searched);

struct AppSettings {
    SettingsPlace place;
    bool databaseNamed = false; // the settings file names the database (else it is the default)
    ConnectionParams connection;
    QString webAddress;           // the vendor's site, a bare host name
    bool forgivingSearch = false; // [Search] Forgiving: accents, case and abbreviations aside
};

// True for host:path and host/port:path (a Firebird server), false for a local file path,
// including a Windows one with its drive letter.
bool isServerPath(const QString& database);

// Reads the installation file `iniPath` (see IniFile): [Database] Database, User_Name, Password,
// CharacterSet, VendorLib, AttachTimeout and LoadTimeout (seconds), WireCompression (yes or no);
// [Vendor] WebAddress; [Search] Forgiving (yes or no); [Cache] MemoryMB, DiskMB. A key that is
// absent takes its default; relative file paths are taken from the folder of the installation
// file, and a path wholly in double quotes without them. A group or key the program does not know
// is an error. Throws DatabaseError naming the key, its group and the file.
AppSettings loadSettings(const SettingsPlace& place);
AppSettings loadSettings(const QString& iniPath);

} // namespace addressdb
