#include "addressdb/database/AttachAdvice.h"

#include "addressdb/database/EngineSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <firebird/Interface.h>

namespace addressdb {

QString fileAccessProblem(const QString& database)
{
    Q_UNUSED(database); // a local file is a server's to open here
    return {};
}

// A Windows client library with no engine beside it (a site's own) reaches databases through a
// server only: a file path on this computer needs a Firebird server running here. When nothing
// answers for such a path, the message says so and how to name a server.
DatabaseError withAttachAdvice(DatabaseError error, Firebird::IStatus* status, const ConnectionParams& params)
{
    if (const QString advice = commonAttachAdvice(error, status, params); !advice.isEmpty())
        return adviceFirst(error, advice);
    const QString& database = params.database;
    if (isServerPath(database) || engineBesideClient(params.vendorLib)) return error;
    bool unreachable = error.kind() == DatabaseError::Kind::LostLink;
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end; v += 2)
        if (v[0] == isc_arg_gds && (v[1] == isc_unavailable || v[1] == isc_pman_cannot_load_plugin))
            unreachable = true;
    if (!unreachable) return error;
    const QString advice = QCoreApplication::translate(
        "Connection", "The database \"%1\" is a file on this computer, which needs a Firebird server running "
                      "here. To read it from the office's server, name the server in CepTarnCon.ini as "
                      "Database=host/port:path, for example "
                      "Database=servidor/3050:C:\\CepTarnCon\\Dados\\CEPTARN.FDB");
    return DatabaseError(std::string(error.what()) + "\n\n" + advice.arg(database).toStdString(),
                         error.kind());
}

// Only with the engine beside the client library (the installer's Dados); a site's own client
// reaches every file through a server.
bool localFilesOpenWithoutServer(const ConnectionParams& params)
{
    return engineBesideClient(params.vendorLib);
}

// As typed in cmd: the builder is not on the PATH, it is beside the program.
QString builderCommandLine()
{
    return QLatin1Char('"') +
           QDir::toNativeSeparators(
               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ceptarn-mkdb.exe"))) +
           QLatin1Char('"');
}

} // namespace addressdb
