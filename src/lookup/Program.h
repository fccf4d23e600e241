#pragma once

#include "addressdb/database/Settings.h"

#include <QString>

#include <stdexcept>

namespace lookup {

// The program: reads its settings (found as findSettings says, or the file `iniPath`), creates
// the lookup window (which connects to the address database) and runs the event loop until the
// window closes. When the window cannot be created, shows the "Application Error" box and
// returns 1. Ended by SIGINT or SIGTERM (boxes open or not), returns 128 + the signal's number.
int runCepTarnCon(const addressdb::SettingsPlace& place);
int runCepTarnCon(const QString& iniPath);

// A local database file that is not there (a first run): what missingDatabaseMessage says.
class MissingDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Before the window is made: the client library loads, a local database file is there (else
// MissingDatabase), and the database answers within the attach time. Throws with what is wrong.
void checkDatabase(const addressdb::AppSettings& settings);

// What the start-up error says when the database is a local file that is not there: the file,
// where its name came from, and the commands that make one.
QString missingDatabaseMessage(const addressdb::AppSettings& settings);

// What the start-up errors add when a settings file misnamed by a hidden extension lies where the
// program looks (CepTarnCon.ini.txt): that it is not read, and to rename it. Empty when none does.
QString misnamedSettingsNote(const addressdb::SettingsPlace& place);

} // namespace lookup
