#include "dbbuild/WriterPlatform.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/Settings.h"
#include "dbbuild/DatabaseWriter.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <process.h>
#include <stdlib.h>

namespace dbbuild {

QString defaultClientLibrary()
{
    wchar_t program[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, program, static_cast<DWORD>(std::size(program)));
    if (n > 0 && n < std::size(program))
        return QDir::toNativeSeparators(
            QFileInfo(QString::fromWCharArray(program, static_cast<qsizetype>(n))).absolutePath() +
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

std::filesystem::path pathFrom(const QString& text)
{
    return std::filesystem::path(text.toStdWString());
}

std::string pathText(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.wstring()).toStdString();
}

namespace {

// The system's message for a Windows error code, in the user's language.
std::string windowsErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = n ? QString::fromWCharArray(text, static_cast<qsizetype>(n)).trimmed() : QString();
    if (text) LocalFree(text);
    // The system's sentence ends with a full stop, which the builder's own sentence puts after it.
    if (message.endsWith(QLatin1Char('.'))) message.chop(1);
    return message.isEmpty() ? "error " + std::to_string(code) : message.toStdString();
}

} // namespace

std::string systemErrorText(const std::error_code& error)
{
    if (error.category() == std::system_category())
        return windowsErrorText(static_cast<DWORD>(error.value()));
    // The C runtime's errno, whose words are English only: the system's own where it kept one.
    if (error.category() == std::generic_category()) return std::strerror(error.value());
    return error.message();
}

std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error)
{
    _doserrno = 0;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file) return file;
    // The system's own error where the C runtime kept it: its words are in the user's language.
    const unsigned long system = _doserrno;
    if (system)
        error.assign(static_cast<int>(system), std::system_category());
    else
        error.assign(errno, std::generic_category());
    return nullptr;
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Opened with no sharing at all: refused while any other program has the file open.
bool fileInUse(const std::filesystem::path& path)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD code = GetLastError();
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

} // namespace dbbuild
