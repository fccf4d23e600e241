#include "Utf8Console.h"

#include <QString>

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

namespace dbbuild {

namespace {
UINT s_previous = 0;

// The console outlives the program (the prompt it was started from): it gets its code page back.
void restoreConsole()
{
    if (s_previous) SetConsoleOutputCP(s_previous);
}
} // namespace

void useUtf8Console()
{
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return; // no console, or UTF-8 already
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    s_previous = current;
    std::atexit(restoreConsole);
}

QStringList commandArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    if (!wide) {
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return arguments;
    }
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return arguments;
}

} // namespace dbbuild
