#pragma once

#include "addressdb/database/Settings.h"

#include <QString>

namespace addressdb {

// The folder whose firebird.conf the embedded engine should read, or empty for its own defaults.
//
// An installation may keep a firebird.conf beside the client library or beside a local database
// file (on Windows the client library finds the one beside it by itself); that one is used. For a
// local database without one, the program gives the engine a private folder of its own, in the
// user's runtime folder, saying "ServerMode = SuperClassic": in the engine's default mode only one
// process can open a database file, so a second copy of the program on the same desk would be
// refused. Every process that opens the file must run the same mode, so tools other than this
// program need the set-up beside the data instead. For a server path nothing is needed.
//
// On Windows the engine comes beside the client library (plugins\engine12.dll, intl\, ICU,
// firebird.msg in Dados). The private folder is %LOCALAPPDATA%\CepTarnCon\engine\XXXXXXXX, one
// per client folder, whose settings name the engine's files in that folder; the locks go to
// %LOCALAPPDATA%\CepTarnCon\lock (FIREBIRD_LOCK), the user's own: the engine's default,
// C:\ProgramData\firebird, belongs to the first user who made it. A client with no engine beside
// it (a site's own) is left to its own settings.
QString engineSettingsFolder(const ConnectionParams& params);

// True when the embedded engine lies beside the client library `clientLibrary` (Windows' layout:
// plugins\engine12.dll in its folder).
bool engineBesideClient(const QString& clientLibrary);

// How a local database file is marked in its header: read-only (the engine never writes it),
// writable, or not told (no such file, not readable, not a database).
enum class FileMode { ReadOnly, Writable, Unknown };
FileMode databaseFileMode(const QString& path);

// The embedded engine's lock folder, decided once before the engine starts. The engine keeps the
// locks of every process that opens a file in one folder (FIREBIRD_LOCK, else /tmp/firebird,
// which the engine's group owns). A user outside that group cannot use it; for a file marked
// read-only the program then gives the engine a private folder of the user's own
// ($XDG_RUNTIME_DIR/ceptarncon-lock). That is safe only because the engine never writes such a
// file: its locks there guard nothing but reading, which needs no other process to agree. For a
// writable file processes with different lock folders would not see each other's locks and could
// overwrite each other's pages, so it is refused (see lockFolderProblem). Returns the private
// folder when one is used.
QString chooseLockFolder(const ConnectionParams& params);

// Empty when `params`'s database may be attached with the lock folder in use; otherwise the message
// that says why not and what to do. Checked before every attach of a local file, since the file at
// the path may have been replaced by a writable build.
QString lockFolderProblem(const ConnectionParams& params);

// The private folder (made or brought up to date here); empty when the engine's character-set
// module cannot be found, without which WIN1252 columns cannot be read in another mode. On
// Windows for the client library `clientLibrary`, empty when no engine lies beside it; elsewhere
// for the engine installed on the system, whichever the client library.
QString privateEngineSettings(const QString& clientLibrary);

} // namespace addressdb
