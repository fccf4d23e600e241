#pragma once

// Passing the current address to a separately running receiving application: the text travels as a
// global atom named by it, announced by a private window message. Plain C++ (no Qt), so that the
// Windows build and the cross-compiled test programs share it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace links {

using AtomId = std::uint32_t;    // 0 is no atom
using WindowId = std::uintptr_t; // 0 is no window

// The four window-system operations the hand-off needs.
class HandOffPort {
public:
    virtual ~HandOffPort() = default;
    // A global atom named `name`; 0 when the name cannot be one (empty, or over 255 characters).
    virtual AtomId addAtom(std::u16string_view name) = 0;
    virtual void deleteAtom(AtomId atom) = 0;
    // The first top-level window of the window class, whatever its title; 0 when there is none.
    virtual WindowId findWindow(std::u16string_view className) = 0;
    // Sends the message and returns once it has been delivered; the reply is not looked at.
    virtual void sendMessage(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
};

inline constexpr std::uint32_t kHandOffMessage = 0x0401; // the first private message number + 1
inline constexpr std::u16string_view kParameterAtomName = u"Parametro";
inline constexpr std::u16string_view kTargetClasses[] = {u"TRepFo002", u"TRepFo003"};
inline constexpr std::size_t kMaxAtomNameLength = 255;

// Announces `text` to the first window of each target class in turn, the text atom made afresh for
// each and deleted after its message; the "Parametro" atom is deleted once, after both. A class
// without a window is skipped; a text that cannot be an atom goes out as lParam 0.
void sendHandOff(HandOffPort& port, std::u16string_view text);

// The window system's port: Win32 on Windows; on other systems the X server named by the usual
// display setting, or a port that finds no window when there is none.
std::unique_ptr<HandOffPort> makeSystemHandOffPort();

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

} // namespace links
