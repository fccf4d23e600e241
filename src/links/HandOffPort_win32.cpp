// The hand-off port on Windows: the system's global atom table and window messages.

#include "links/HandOff.h"

#include <windows.h>

#include <string>

namespace links {

namespace {

std::wstring wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end()); // wchar_t is UTF-16 on Windows
}

class Win32HandOffPort final : public HandOffPort {
public:
    AtomId addAtom(std::u16string_view name) override { return GlobalAddAtomW(wide(name).c_str()); }

    void deleteAtom(AtomId atom) override { GlobalDeleteAtom(static_cast<ATOM>(atom)); }

    WindowId findWindow(std::u16string_view className) override
    {
        return reinterpret_cast<WindowId>(FindWindowW(wide(className).c_str(), nullptr));
    }

    void sendMessage(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override
    {
        // Returns when the receiving window procedure has handled the message.
        SendMessageW(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                     static_cast<LPARAM>(lParam));
    }
};

} // namespace

std::unique_ptr<HandOffPort> makeSystemHandOffPort()
{
    return std::make_unique<Win32HandOffPort>();
}

} // namespace links
