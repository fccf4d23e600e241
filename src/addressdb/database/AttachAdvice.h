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

// `error`, the attach's failure with `status`, with advice added where the cause is plain: a file
// not marked read-only that the engine may not write; on Windows a local path with no server here.
DatabaseError withAttachAdvice(DatabaseError error, Firebird::IStatus* status,
                               const ConnectionParams& params);

} // namespace addressdb
