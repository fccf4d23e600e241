#include "dbbuild/BuildStop.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/FbStatus.h"
#include "dbbuild/Progress.h"
#include "dbbuild/Translated.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace dbbuild::buildstop {

namespace fs = std::filesystem;

namespace {

// How long a stop waits for the writer to drop what it built (a server's database is dropped
// there, where this process cannot remove it) before it ends the build itself.
constexpr std::chrono::seconds kWriterGrace{3};

std::mutex s_mutex; // guards what follows
fs::path s_unfinished;
fs::path s_lockFolder;
fs::path s_output;
addressdb::ClientLibrary* s_client = nullptr;
Firebird::IAttachment* s_attachment = nullptr;

std::atomic<bool> s_requested{false};
std::atomic<int> s_status{0};
std::mutex s_ending; // held by the one thread that ends the process

} // namespace

void setUnfinishedFile(const fs::path& file)
{
    std::lock_guard lock(s_mutex);
    s_unfinished = file;
}

void setOutput(const fs::path& output)
{
    std::lock_guard lock(s_mutex);
    s_output = output;
}

void setLockFolder(const fs::path& folder)
{
    std::lock_guard lock(s_mutex);
    s_lockFolder = folder;
}

void setAttachment(addressdb::ClientLibrary* client, Firebird::IAttachment* attachment)
{
    std::lock_guard lock(s_mutex);
    s_client = client;
    s_attachment = attachment;
}

bool requested()
{
    return s_requested.load();
}

int requestedStatus()
{
    return s_status.load();
}

void request(int status)
{
    // A second Ctrl+C does not wait for the writer.
    if (s_requested.exchange(true)) {
        fs::path output;
        {
            std::lock_guard lock(s_mutex);
            output = s_output;
        }
        endNow(s_status.load(), stoppedMessage(output));
    }
    s_status = status;
    bool cancelled = false;
    fs::path output;
    {
        std::lock_guard lock(s_mutex);
        output = s_output;
        if (s_attachment) {
            addressdb::FbStatus st(*s_client);
            try {
                s_attachment->cancelOperation(&st, fb_cancel_raise);
            } catch (const Firebird::FbException&) {
                // Nothing running on it just now: the writer sees the request at its next rows.
            }
            cancelled = true;
        }
    }
    // The writer ends the process itself once it has dropped what it built.
    if (cancelled) std::this_thread::sleep_for(kWriterGrace);
    endNow(status, stoppedMessage(output));
}

void endNow(int status, const std::string& message)
{
    std::lock_guard ending(s_ending); // never let go of: the process ends here
    fs::path unfinished, lockFolder;
    {
        std::lock_guard lock(s_mutex);
        unfinished = s_unfinished;
        lockFolder = s_lockFolder;
    }
    std::string text = message;
    std::error_code ec;
    if (!unfinished.empty()) {
        // On Windows a file the engine still holds cannot be removed.
        fs::remove(unfinished, ec);
        if (fs::exists(unfinished, ec))
            text += (text.empty() ? "" : "\n") +
                    fill(QCoreApplication::translate("ceptarn-mkdb",
                                                     "the unfinished file \"%1\" could not be removed: remove it"),
                         {unfinished.string()});
    }
    if (!lockFolder.empty()) fs::remove_all(lockFolder, ec);
    if (!text.empty()) {
        // After a progress line, or the ^C a terminal shows, on a line of its own.
        const std::string line = (Progress::stderrIsTerminal() ? "\n" : "") + std::string("ceptarn-mkdb: ") + text + "\n";
        std::fputs(line.c_str(), stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

std::string stoppedMessage(const fs::path& output)
{
    std::error_code ec;
    if (!output.empty() && fs::exists(output, ec))
        return fill(QCoreApplication::translate("ceptarn-mkdb", "stopped: \"%1\" is as it was"), {output.string()});
    return QCoreApplication::translate("ceptarn-mkdb", "stopped: no database was made").toStdString();
}

} // namespace dbbuild::buildstop
