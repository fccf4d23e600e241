/*
 * Flushes stdio first, because TerminateProcess skips the exit handling that would do it.
 */
#include "basewindow/ProcessEnd.h"

#include <windows.h>

#include <cstdio>

namespace basewindow {

int endOfProcess(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}

} // namespace basewindow
