// Windows test program: hands the UTF-8 text in the file named by its argument to the receiving
// windows with the real Win32 port, then reports how many of the atoms it added are still there.

#include "links/HandOff.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    FILE* file = _wfopen(argv[1], L"rb");
    if (!file) return 2;
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);

    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(
                          CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        static_cast<int>(wide.size()));

    std::unique_ptr<links::HandOffPort> port = links::makeSystemHandOffPort();
    links::sendHandOff(*port, std::u16string(wide.begin(), wide.end()));

    int left = 0;
    if (GlobalFindAtomW(L"Parametro") != 0) ++left;
    if (!wide.empty() && wide.size() <= 255 && GlobalFindAtomW(wide.c_str()) != 0) ++left;
    std::printf("atoms left: %d\n", left);
    return 0;
}
