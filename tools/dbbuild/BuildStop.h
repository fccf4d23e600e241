#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Firebird {
class IAttachment;
}

namespace addressdb {
class ClientLibrary;
}

namespace dbbuild {

// A build stopped from outside (Ctrl+C, SIGTERM, a console closed) or given up on (an engine that
// does not answer) ends at once and leaves nothing of itself behind: the file being built is
// removed, the database it was to replace stays as it was, and the build's private lock folder
// goes. The writer tells here what it holds as it goes; the program installs the handlers.
namespace buildstop {

// The database the build makes, as the user named it: what a stop says it left as it was.
void setOutput(const std::filesystem::path& output);
// The file being built (empty: none), removed if the build is stopped.
void setUnfinishedFile(const std::filesystem::path& file);
// The lock folder of the build's own (empty: none), removed when the build ends either way.
void setLockFolder(const std::filesystem::path& folder);
// The attachment the writer works on (null: none): a stop cancels what the engine does on it, so
// that the writer can drop what it built before the build ends.
void setAttachment(addressdb::ClientLibrary* client, Firebird::IAttachment* attachment);

// A stop was asked for: the writer stops at its next rows.
bool requested();
// The exit status the stop asks for (130 for SIGINT, 143 for SIGTERM, as a shell gives).
int requestedStatus();

// Asks the build to stop with `status`, from a thread of its own (never a signal handler): what
// the engine does is cancelled, and the writer is given a moment to drop what it built; then, or
// at once when it holds no attachment, the build ends (see endNow).
void request(int status);

// Removes the unfinished file and the private lock folder, writes `message` (with "ceptarn-mkdb: "
// in front, when not empty) to standard error and ends the process at once with `status`: a thread
// left waiting inside the engine would hold an ordinary exit.
[[noreturn]] void endNow(int status, const std::string& message);

// What the program says on a stop: the database named `output` is as it was, or none was made.
std::string stoppedMessage(const std::filesystem::path& output);

// Makes SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and a closed console) call
// request(). Call it before the client library is loaded: on POSIX the signals are then taken on a
// thread of their own, never by the handlers the engine installs (which would wait for the engine).
void installHandlers();
// On Windows the engine puts console handlers of its own before ours: this puts ours first again.
// Nothing elsewhere.
void keepHandlersFirst();

} // namespace buildstop

// The engine or the server did not answer an attach or a create within the bound: the build cannot
// go on, and the thread that waits inside the engine cannot be ended (see buildstop::endNow).
class EngineSilent : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dbbuild
