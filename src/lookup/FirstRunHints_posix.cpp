#include "lookup/FirstRunHints.h"

namespace lookup {

// Installed on the PATH.
QString builderCommand()
{
    return QStringLiteral("ceptarn-mkdb");
}

// The engine comes with the client library's package.
QString localFileHint(const addressdb::ConnectionParams&)
{
    return {};
}

} // namespace lookup
