#include "lookup/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace lookup {

namespace {
int g_signalPipe[2] = {-1, -1};
int g_status = 0;

// Only what is safe in a signal handler: the signal's number goes down the pipe to the event loop.
void onSignal(int number)
{
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// A box's own event loop (an error box) ends with the box: each modal box is closed first, the
// innermost first, then the windows, then every loop still running.
void endTheProgram(int number)
{
    if (g_status == 0) g_status = 128 + number;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal == QApplication::activeModalWidget()) break; // it would not close: exit() ends its loop
    }
    QApplication::closeAllWindows();
    QCoreApplication::exit(g_status);
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == onSignal) continue;
        ::sigaction(number, &action, nullptr);
    }
}
} // namespace

void quitOnTerminationSignals()
{
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
        auto* notifier =
            new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char byte = 0;
            if (::read(g_signalPipe[1], &byte, 1) == 1) endTheProgram(static_cast<unsigned char>(byte));
        });
    }
    installHandlers();
}

int takeTerminationStatus()
{
    return std::exchange(g_status, 0);
}

} // namespace lookup
