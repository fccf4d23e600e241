#pragma once

#include "addressdb/database/Settings.h"

#include <QString>

namespace lookup {

// What the first-run message tells differently on each platform.

// The database builder as the user types it at the platform's command line.
QString builderCommand();

// What more a user whose database file is missing needs to know about reading a local file
// with the client library set up (empty: nothing).
QString localFileHint(const addressdb::ConnectionParams& connection);

} // namespace lookup
