#include "dbbuild/WriterPlatform.h"

#include "addressdb/database/ClientLibrary.h"
#include "dbbuild/DatabaseWriter.h"

#include <cstdlib>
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

addressdb::ClientLibrary& clientFor(const QString& clientLibrary, const std::filesystem::path&,
                                    const std::filesystem::path& lockFolder)
{
    if (!lockFolder.empty()) ::setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
    return addressdb::ClientLibrary::load(clientLibrary);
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
