// Every program's top-level windows on an X11 display, through the window manager's
// EWMH properties and requests: the client list and the window names to find a
// window, move-resize, state and close requests to move, raise and close it.
#include "desktop/desktop_windows.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace core {

namespace {

// Frees what xcb hands back with malloc.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

class X11DesktopWindows : public DesktopWindows {
public:
    X11DesktopWindows(xcb_connection_t* connection, int screenNumber) : c_(connection), screenNumber_(screenNumber) {
        atomsReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(c_, &ewmh_), nullptr) != 0;
        wmProtocols_ = atom("WM_PROTOCOLS");
        wmDeleteWindow_ = atom("WM_DELETE_WINDOW");
        utf8String_ = atom("UTF8_STRING");
    }

    ~X11DesktopWindows() override {
        if (atomsReady_) xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(c_);
    }

    std::vector<Entry> topLevelWindows() override {
        std::vector<Entry> list;
        if (!usable()) return list;
        // The stacking list runs from the bottom window to the one in front; the plain
        // client list (managers without a stacking list) from the oldest to the newest.
        std::vector<xcb_window_t> windows = clients(true);
        if (windows.empty()) windows = clients(false);
        std::reverse(windows.begin(), windows.end());

        // All requests first, then the replies: one round trip for the whole list.
        std::vector<xcb_get_property_cookie_t> netNames, names;
        for (xcb_window_t w : windows) {
            netNames.push_back(xcb_ewmh_get_wm_name(&ewmh_, w));
            names.push_back(xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTitleWords));
        }
        for (std::size_t i = 0; i < windows.size(); ++i) {
            QString title;
            bool named = false;
            xcb_ewmh_get_utf8_strings_reply_t netName;
            if (xcb_ewmh_get_wm_name_reply(&ewmh_, netNames[i], &netName, nullptr)) {
                title = QString::fromUtf8(netName.strings, static_cast<qsizetype>(netName.strings_len));
                named = true;
                xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
            }
            XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(c_, names[i], nullptr));
            if (!named && name && name->format == 8) title = textOf(*name);
            if (!named && !name) continue;  // gone since the list was read
            list.push_back({windows[i], title});
        }
        return list;
    }

    QRect screenGeometry() override {
        if (!usable()) return {};
        const xcb_screen_t* s = ewmh_.screens[screenNumber_];
        return QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
    }

    void moveResize(DesktopWindow window, const QRect& frame) override {
        if (!usable() || !window) return;
        const auto w = static_cast<xcb_window_t>(window);
        restoreIfMaximized(w);
        // The manager's decoration around the window: the size asked for is the window's own.
        uint32_t left = 0, right = 0, top = 0, bottom = 0;
        xcb_ewmh_get_extents_reply_t extents;
        if (xcb_ewmh_get_frame_extents_reply(&ewmh_, xcb_ewmh_get_frame_extents(&ewmh_, w), &extents, nullptr)) {
            left = extents.left;
            right = extents.right;
            top = extents.top;
            bottom = extents.bottom;
        }
        const uint32_t width = static_cast<uint32_t>(std::max<int>(1, frame.width() - int(left + right)));
        const uint32_t height = static_cast<uint32_t>(std::max<int>(1, frame.height() - int(top + bottom)));
        if (supports(ewmh_._NET_MOVERESIZE_WINDOW)) {
            // North-west gravity: x and y are the outer corner of the frame.
            const auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
                XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
            xcb_ewmh_request_moveresize_window(&ewmh_, screenNumber_, w, XCB_GRAVITY_NORTH_WEST,
                                               XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, static_cast<uint32_t>(frame.x()),
                                               static_cast<uint32_t>(frame.y()), width, height);
        } else {
            // A configure request, which the manager intercepts and carries out.
            const uint32_t values[] = {static_cast<uint32_t>(frame.x()), static_cast<uint32_t>(frame.y()), width, height};
            xcb_configure_window(c_, w,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
        xcb_flush(c_);
    }

    void keepAbove(DesktopWindow window) override {
        if (!usable() || !window) return;
        xcb_ewmh_request_change_wm_state(&ewmh_, screenNumber_, static_cast<xcb_window_t>(window), XCB_EWMH_WM_STATE_ADD,
                                         ewmh_._NET_WM_STATE_ABOVE, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(c_);
    }

    void activate(DesktopWindow window) override {
        if (!usable() || !window) return;
        xcb_ewmh_request_change_active_window(&ewmh_, screenNumber_, static_cast<xcb_window_t>(window),
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
        xcb_flush(c_);
    }

    void close(DesktopWindow window) override {
        if (!usable() || !window) return;
        const auto w = static_cast<xcb_window_t>(window);
        if (supports(ewmh_._NET_CLOSE_WINDOW)) {
            xcb_ewmh_request_close_window(&ewmh_, screenNumber_, w, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        } else if (acceptsDeleteWindow(w)) {
            // Without the manager's close request, the window's own close protocol; a
            // window that has none is left alone.
            xcb_client_message_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w;
            event.type = wmProtocols_;
            event.data.data32[0] = wmDeleteWindow_;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(c_);
    }

private:
    // A maximized window (as browsers often open theirs) keeps its place and size until
    // the manager has restored it, and its decoration changes with it: ask, and wait a
    // little for the manager to do it.
    void restoreIfMaximized(xcb_window_t w) {
        if (!maximized(w)) return;
        xcb_ewmh_request_change_wm_state(&ewmh_, screenNumber_, w, XCB_EWMH_WM_STATE_REMOVE,
                                         ewmh_._NET_WM_STATE_MAXIMIZED_VERT, ewmh_._NET_WM_STATE_MAXIMIZED_HORZ,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(c_);
        for (int wait = 0; wait < kRestoreWaits && maximized(w); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRestoreWaitMs));
    }

    bool maximized(xcb_window_t w) {
        xcb_ewmh_get_atoms_reply_t states;
        if (!xcb_ewmh_get_wm_state_reply(&ewmh_, xcb_ewmh_get_wm_state(&ewmh_, w), &states, nullptr)) return false;
        bool found = false;
        for (uint32_t i = 0; i < states.atoms_len; ++i)
            found = found || states.atoms[i] == ewmh_._NET_WM_STATE_MAXIMIZED_VERT ||
                    states.atoms[i] == ewmh_._NET_WM_STATE_MAXIMIZED_HORZ;
        xcb_ewmh_get_atoms_reply_wipe(&states);
        return found;
    }

    static constexpr int kRestoreWaits = 200;  // up to 2 s on a busy desktop
    static constexpr int kRestoreWaitMs = 10;

    static constexpr uint32_t kMaxTitleWords = 1024;  // titles up to 4 KB

    // Whether the connection still works. Errors of requests on windows that closed
    // meanwhile arrive as events; nothing else does (we select none): they are dropped.
    bool usable() {
        if (!atomsReady_ || xcb_connection_has_error(c_)) return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) std::free(event);
        return true;
    }

    std::vector<xcb_window_t> clients(bool stacking) {
        std::vector<xcb_window_t> list;
        xcb_ewmh_get_windows_reply_t reply;
        const xcb_get_property_cookie_t cookie =
            stacking ? xcb_ewmh_get_client_list_stacking(&ewmh_, screenNumber_) : xcb_ewmh_get_client_list(&ewmh_, screenNumber_);
        const uint8_t ok = stacking ? xcb_ewmh_get_client_list_stacking_reply(&ewmh_, cookie, &reply, nullptr)
                                    : xcb_ewmh_get_client_list_reply(&ewmh_, cookie, &reply, nullptr);
        if (!ok) return list;
        list.assign(reply.windows, reply.windows + reply.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&reply);
        return list;
    }

    // Whether the running window manager carries out this request (_NET_SUPPORTED).
    bool supports(xcb_atom_t request) {
        xcb_ewmh_get_atoms_reply_t supported;
        if (!xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, screenNumber_), &supported, nullptr))
            return false;
        const bool found = std::find(supported.atoms, supported.atoms + supported.atoms_len, request) !=
                           supported.atoms + supported.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        return found;
    }

    bool acceptsDeleteWindow(xcb_window_t w) {
        if (!wmProtocols_ || !wmDeleteWindow_) return false;
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, wmProtocols_, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!reply || reply->format != 32) return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, wmDeleteWindow_) != atoms + count;
    }

    // WM_NAME: UTF-8 when the window says so, else Latin-1 (STRING, and the plain
    // characters of COMPOUND_TEXT).
    QString textOf(xcb_get_property_reply_t& reply) const {
        const char* data = static_cast<const char*>(xcb_get_property_value(&reply));
        const int length = xcb_get_property_value_length(&reply);
        return reply.type == utf8String_ ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
    }

    xcb_atom_t atom(const char* name) {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_connection_t* c_;
    int screenNumber_;
    xcb_ewmh_connection_t ewmh_{};
    bool atomsReady_ = false;
    xcb_atom_t wmProtocols_ = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow_ = XCB_ATOM_NONE;
    xcb_atom_t utf8String_ = XCB_ATOM_NONE;
};

}  // namespace

std::unique_ptr<DesktopWindows> connectX11Desktop(const QByteArray& display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    auto desktop = std::make_unique<X11DesktopWindows>(c, screenNumber);
    return desktop;
}

}  // namespace core
