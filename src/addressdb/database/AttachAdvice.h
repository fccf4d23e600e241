#pragma once

#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"

#include <QString>

namespace Firebird {
class IStatus;
}

namespace addressdb {

// What the engine's refusals leave unsaid, in the platform's own terms.

// A local file this user may not read, said before the attach: the engine's refusal would name its
// lock folder, not the file. Empty when the file (or its absence) is the engine's to report, and
// always on Windows, where a local file is a server's to open.
QString fileAccessProblem(const QString& database);

// `error`, the attach's failure with `status`, with advice where the cause is plain: first what to
// do, in the user's language, then the server's own words, for a user name or password refused
// (which keys of which settings file), no server answering (its host and port; for a file on this
// computer named through localhost, that it opens without one), or no such file (which, and how to
// make one); after the server's words, for a file not marked read-only that the engine may not
// write, and on Windows a local path with no server here.
DatabaseError withAttachAdvice(DatabaseError error, Firebird::IStatus* status,
                               const ConnectionParams& params);

// `error`, a statement's failure with `status`, led by what to do when the user may not read the
// table: the user, the table, and the builder's --grant-select.
DatabaseError withReadAdvice(DatabaseError error, Firebird::IStatus* status, const ConnectionParams& params);

// The advice every platform gives before the server's words (see withAttachAdvice); empty: none.
QString commonAttachAdvice(const DatabaseError& error, Firebird::IStatus* status,
                           const ConnectionParams& params);
// `advice`, then `error`'s own words.
DatabaseError adviceFirst(const DatabaseError& error, const QString& advice);

// Platform parts of the advice: whether a local file opens in the program's own process (the
// engine at hand), and the database builder as the user types it.
bool localFilesOpenWithoutServer(const ConnectionParams& params);
QString builderCommandLine();

} // namespace addressdb
