#include "dbbuild/BuildStop.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace dbbuild::buildstop {

// The signals are blocked in every thread (the engine's threads, started later, inherit that) and
// taken by one thread of their own with sigwait: the handlers the engine installs when it starts
// never see them, and the stop runs as ordinary code, not inside a signal handler.
void installHandlers()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, number);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([signals] {
        for (;;) {
            int number = 0;
            if (sigwait(&signals, &number) == 0) request(128 + number);
        }
    }).detach();
}

void keepHandlersFirst() {}

} // namespace dbbuild::buildstop
