#include "dbbuild/WriterPlatform.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/Settings.h"
#include "dbbuild/DatabaseWriter.h"

#include <QDir>
#include <QFileInfo>

#include <process.h>
#include <stdlib.h>

namespace dbbuild {

QString defaultClientLibrary()
{
    const char* program = _pgmptr; // the program's full path, which the C runtime keeps
    if (program && *program)
        return QDir::toNativeSeparators(QFileInfo(QString::fromLocal8Bit(program)).absolutePath() +
                                        QStringLiteral("/Dados/fbclient.dll"));
    return QStringLiteral("fbclient.dll");
}

int processId()
{
    return _getpid();
}

// Windows keeps the environment in UTF-16, and its ANSI copy loses what the code page lacks.
std::string environmentUtf8(const char* name)
{
    return qEnvironmentVariable(name).toStdString();
}

addressdb::ClientLibrary& clientFor(const QString& clientLibrary, const std::filesystem::path& database,
                                    const std::filesystem::path& lockFolder)
{
    return addressdb::ClientLibrary::load(clientLibrary, [&] {
        addressdb::ConnectionParams params;
        params.database = QString::fromStdWString(database.wstring());
        params.vendorLib = clientLibrary;
        const QString folder = addressdb::engineSettingsFolder(params);
        // After the engine's settings, which point the locks at the user's folder.
        if (!lockFolder.empty())
            qputenv("FIREBIRD_LOCK",
                    QDir::toNativeSeparators(QString::fromStdWString(lockFolder.wstring())).toLocal8Bit());
        return folder;
    });
}

bool privateLockFolders()
{
    return false;
}

std::string engineLockFolder()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!set.isEmpty()) return set.toStdString();
    const QString data = qEnvironmentVariable("ProgramData", QStringLiteral("C:\\ProgramData"));
    return (data + QStringLiteral("\\firebird")).toStdString();
}

} // namespace dbbuild
