#include "dbbuild/WriterPlatform.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/Settings.h"
#include "dbbuild/DatabaseWriter.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace dbbuild {

QString defaultClientLibrary()
{
    return QStringLiteral("libfbclient.so.2");
}

int processId()
{
    return static_cast<int>(::getpid());
}

std::string environmentUtf8(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

addressdb::ClientLibrary& clientFor(const QString& clientLibrary, const std::filesystem::path& database,
                                    const std::filesystem::path& lockFolder)
{
    return addressdb::ClientLibrary::load(clientLibrary, [&] {
        addressdb::ConnectionParams params;
        params.database = QFile::decodeName(database.c_str());
        params.vendorLib = clientLibrary;
        const QString folder = addressdb::engineSettingsFolder(params);
        // After the engine's settings, which may choose a lock folder of their own for a read-only file.
        if (!lockFolder.empty()) ::setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
        return folder;
    });
}

std::filesystem::path pathFrom(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// File names are bytes here, shown as they are.
std::string pathText(const std::filesystem::path& path)
{
    return path.string();
}

// The C library's text, in the language of the locale the application object set.
std::string systemErrorText(const std::error_code& error)
{
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return std::strerror(error.value());
    return error.message();
}

std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) error.assign(errno, std::generic_category());
    return file;
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    return {errno, std::generic_category()};
}

// A file open elsewhere is replaced all the same; its readers keep the one they opened.
bool fileInUse(const std::filesystem::path&)
{
    return false;
}

bool privateLockFolders()
{
    return true;
}

std::string engineLockFolder()
{
    const char* set = std::getenv("FIREBIRD_LOCK");
    return set && *set ? set : "/tmp/firebird";
}

} // namespace dbbuild
