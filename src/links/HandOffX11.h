#pragma once

#include "links/HandOff.h"

namespace links {

// The type of the client message that carries the hand-off on X11; its data holds the message
// number, the "Parametro" atom and the text atom as three 32-bit values.
inline constexpr const char* kX11MessageType = "CEPTARN_HANDOFF";

// The hand-off port on an X server: `displayName` as for XOpenDisplay (null: the usual display
// setting). Null when the server cannot be reached.
std::unique_ptr<HandOffPort> makeX11HandOffPort(const char* displayName);

} // namespace links
