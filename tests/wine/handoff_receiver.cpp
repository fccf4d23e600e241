// Windows test program standing in for the receiving application:
//   handoff_receiver OUT READY CLASS...
// registers each window class and creates one top-level window of it, creates the file READY,
// and for every hand-off message writes "class message parameter-name text-name" to OUT (names
// read while handling the message, CR and LF shown as \r and \n, 0 for no atom). Ends after one
// message per window, or after 30 seconds.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

FILE* g_out = nullptr;
int g_expected = 0;
int g_received = 0;

std::string utf8(const wchar_t* text, int length)
{
    std::string out(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

std::string atomName(ATOM atom)
{
    if (atom == 0) return "0";
    wchar_t name[300];
    const UINT length = GlobalGetAtomNameW(atom, name, 300);
    std::string out;
    for (char c : utf8(name, static_cast<int>(length))) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return length == 0 ? "dead atom" : out;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 0x0401) {
        wchar_t className[64];
        const int length = GetClassNameW(window, className, 64);
        std::fprintf(g_out, "%s %u %s %s\n", utf8(className, length).c_str(), message,
                     atomName(static_cast<ATOM>(wParam)).c_str(),
                     atomName(static_cast<ATOM>(lParam)).c_str());
        std::fflush(g_out);
        if (++g_received == g_expected) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) return 2;
    g_out = _wfopen(argv[1], L"wb");
    if (!g_out) return 2;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (int i = 3; i < argc; ++i) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = argv[i];
        if (!RegisterClassW(&windowClass)) return 3;
        if (!CreateWindowExW(0, argv[i], L"receiver", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             instance, nullptr))
            return 3;
        ++g_expected;
    }
    if (FILE* ready = _wfopen(argv[2], L"wb")) std::fclose(ready);

    SetTimer(nullptr, 0, 30000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        DispatchMessageW(&message);
    }
    std::fclose(g_out);
    return g_received == g_expected ? 0 : 1;
}
