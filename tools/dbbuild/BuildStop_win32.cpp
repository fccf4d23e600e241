#include "dbbuild/BuildStop.h"

#include <windows.h>

namespace dbbuild::buildstop {

namespace {

// Called by the system on a thread of its own; request() ends the process from there.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        request(130);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        request(129);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void installHandlers()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// The handler added last is called first: the engine adds its own when it starts.
void keepHandlersFirst()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace dbbuild::buildstop
