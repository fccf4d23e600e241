#include "lookup/FirstRunHints.h"

#include "addressdb/database/EngineSettings.h"

#include <QCoreApplication>
#include <QDir>

namespace lookup {

// As typed in cmd: the builder is not on the PATH, it is beside the program.
QString builderCommand()
{
    return QLatin1Char('"') +
           QDir::toNativeSeparators(
               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ceptarn-mkdb.exe"))) +
           QLatin1Char('"');
}

QString builderWindowProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CepTarnBase.exe"));
}

// A site's own client library with no engine beside it reads a file only through a server.
QString localFileHint(const addressdb::ConnectionParams& connection)
{
    if (addressdb::engineBesideClient(connection.vendorLib)) return {};
    return QCoreApplication::translate(
        "Program", "A database file on this computer needs a Firebird server running here. "
                   "To read the office's server instead, name it in CepTarnCon.ini as "
                   "Database=host/port:path, for example "
                   "Database=servidor/3050:C:\\CepTarnCon\\Dados\\CEPTARN.FDB");
}

} // namespace lookup
