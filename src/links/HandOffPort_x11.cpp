// The hand-off port on an X server, so that the send command works on Linux desktops too:
//   - atoms are the server's atom table (xcb_intern_atom on the UTF-8 name);
//   - a target is the top-level window whose WM_CLASS class is the target class (looking one level
//     down as well, where a window manager has put the client inside a frame);
//   - the message is a client message of type CEPTARN_HANDOFF carrying the message number and the
//     two atoms, flushed and made to round-trip before the next step, so the server has delivered
//     it. X cannot wait for the receiver to handle it: the server only queues it for that client.

#include "links/HandOffX11.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace links {

namespace {

template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

class X11HandOffPort final : public HandOffPort {
public:
    X11HandOffPort(xcb_connection_t* connection, xcb_window_t root) : m_c(connection), m_root(root)
    {
        m_messageType = intern(kX11MessageType);
    }
    ~X11HandOffPort() override { xcb_disconnect(m_c); }
    X11HandOffPort(const X11HandOffPort&) = delete;
    X11HandOffPort& operator=(const X11HandOffPort&) = delete;

    AtomId addAtom(std::u16string_view name) override
    {
        // Refused as the Windows atom table refuses them, so both systems send the same.
        if (name.empty() || name.size() > kMaxAtomNameLength) return 0;
        return intern(toUtf8(name));
    }

    // X11 atoms cannot be deleted: they live until the server resets. Nothing to do.
    void deleteAtom(AtomId) override {}

    WindowId findWindow(std::u16string_view className) override
    {
        const std::string wanted = toUtf8(className);
        const std::vector<xcb_window_t> tops = children(m_root);
        // Children come bottom to top; the topmost match wins, as on Windows.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            if (hasClass(*it, wanted)) return *it;
            for (xcb_window_t inner : children(*it))
                if (hasClass(inner, wanted)) return inner;
        }
        return 0;
    }

    void sendMessage(WindowId window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) override
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window);
        event.type = m_messageType;
        event.data.data32[0] = message;
        event.data.data32[1] = static_cast<std::uint32_t>(wParam);
        event.data.data32[2] = static_cast<std::uint32_t>(lParam);
        xcb_send_event(m_c, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
        // A round trip: when it returns the server has handled the send.
        Reply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    AtomId intern(const std::string& name)
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : 0;
    }

    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr));
        if (!tree) return {};
        const xcb_window_t* first = xcb_query_tree_children(tree.p);
        return {first, first + xcb_query_tree_children_length(tree.p)};
    }

    // WM_CLASS holds "instance\0class\0".
    bool hasClass(xcb_window_t window, const std::string& wanted)
    {
        Reply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!prop) return false;
        const auto* value = static_cast<const char*>(xcb_get_property_value(prop.p));
        const int length = xcb_get_property_value_length(prop.p);
        const void* end = std::memchr(value, '\0', static_cast<std::size_t>(length));
        if (!end) return false;
        const char* cls = static_cast<const char*>(end) + 1;
        std::size_t clsLength = static_cast<std::size_t>(value + length - cls);
        if (clsLength > 0 && cls[clsLength - 1] == '\0') --clsLength;
        return std::string_view(cls, clsLength) == wanted;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_atom_t m_messageType = 0;
};

// Where no X server is reachable there is no window to find: the send does nothing.
class NoWindowsPort final : public HandOffPort {
public:
    AtomId addAtom(std::u16string_view) override { return 0; }
    void deleteAtom(AtomId) override {}
    WindowId findWindow(std::u16string_view) override { return 0; }
    void sendMessage(WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

} // namespace

std::unique_ptr<HandOffPort> makeX11HandOffPort(const char* displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<X11HandOffPort>(connection, screens.data->root);
}

std::unique_ptr<HandOffPort> makeSystemHandOffPort()
{
    if (std::unique_ptr<HandOffPort> port = makeX11HandOffPort(nullptr)) return port;
    return std::make_unique<NoWindowsPort>();
}

} // namespace links
