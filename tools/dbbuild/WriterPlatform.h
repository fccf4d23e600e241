#pragma once

#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace addressdb {
class ClientLibrary;
}

namespace dbbuild {

// What the builder needs from the platform it runs on, in a file per platform that the build
// chooses; that file also defines defaultClientLibrary (DatabaseWriter.h).

// This process's id, which keeps one build's temporary file apart from another's beside it.
int processId();

// A variable of the environment as the attachment takes its strings, UTF-8; empty when unset.
std::string environmentUtf8(const char* name);

// The client library, with the engine set up as the program sets it up (see
// engineSettingsFolder), so that the builder and copies of the program open a file alike. With a
// `lockFolder`, the engine keeps its locks there (FIREBIRD_LOCK) rather than where it would.
addressdb::ClientLibrary& clientFor(const QString& clientLibrary, const std::filesystem::path& database,
                                    const std::filesystem::path& lockFolder = {});

// Whether a build of a new file keeps the engine's locks in a folder of its own (see
// BuildOptions::lockFolder). Not on Windows: there the engine names the shared objects of its locks
// after the lock files alone, not their folder, so a folder of its own meets the objects of every
// other engine of the session, which it refuses ("Wrong file for memory mapping"); and there a lock
// of a process that died is let go of by the system.
bool privateLockFolders();

// The folder where the engine of this process keeps its locks.
std::string engineLockFolder();

// A path as the user gave it, and back as UTF-8 for a message (on Windows from its UTF-16 form,
// never through the ANSI code page, which loses what it lacks).
std::filesystem::path pathFrom(const QString& text);
std::string pathText(const std::filesystem::path& path);

// The system's words for `error`, UTF-8, in the user's language where the system has them.
std::string systemErrorText(const std::error_code& error);

// Opens `path` for reading in binary; null with `error` set when it cannot.
std::FILE* openForReading(const std::filesystem::path& path, std::error_code& error);

// Renames `from` over `to`, replacing it; the system's error when it cannot.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// True when another program holds `path` open in a way that keeps it from being replaced (on
// Windows, a copy of the program or a database tool reading it); where an open file can always
// be replaced, false.
bool fileInUse(const std::filesystem::path& path);

} // namespace dbbuild
