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

addressdb::ClientLibrary& clientFor(const QString& clientLibrary, const std::filesystem::path& database)
{
    return addressdb::ClientLibrary::load(clientLibrary, [&] {
        addressdb::ConnectionParams params;
        params.database = QString::fromStdWString(database.wstring());
        params.vendorLib = clientLibrary;
        return addressdb::engineSettingsFolder(params);
    });
}

} // namespace dbbuild
