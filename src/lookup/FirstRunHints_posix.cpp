#include "lookup/FirstRunHints.h"

#include <QCoreApplication>
#include <QDir>

namespace lookup {

// Installed on the PATH.
QString builderCommand()
{
    return QStringLiteral("ceptarn-mkdb");
}

// Installed beside the program, in its folder (/usr/bin for the package).
QString builderWindowProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CepTarnBase"));
}

// The engine comes with the client library's package.
QString localFileHint(const addressdb::ConnectionParams&)
{
    return {};
}

} // namespace lookup
