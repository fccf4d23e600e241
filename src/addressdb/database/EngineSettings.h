#pragma once

#include "Settings.h"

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
QString engineSettingsFolder(const ConnectionParams& params);

// The private folder (made or brought up to date here); empty when the engine's character-set
// module cannot be found, without which WIN1252 columns cannot be read in another mode.
QString privateEngineSettings();

} // namespace addressdb
