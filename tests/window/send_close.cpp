// SPDX-License-Identifier: GPL-3.0-or-later

// Asks an X11 window to close as a window manager does for its close
// button and Alt+F4: a WM_DELETE_WINDOW message. Used by the end-to-end
// test, which runs no window manager.
//
//   fettarola-test-close WINDOW_ID

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t InternAtom(xcb_connection_t* Connection, const char* Name)
{
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    if (Reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t Atom = Reply->atom;
    std::free(Reply);
    return Atom;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        std::fprintf(stderr, "nessun display\n");
        return 1;
    }
    xcb_client_message_event_t Close {};
    Close.response_type = XCB_CLIENT_MESSAGE;
    Close.format = 32;
    Close.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    Close.type = InternAtom(Connection, "WM_PROTOCOLS");
    Close.data.data32[0] = InternAtom(Connection, "WM_DELETE_WINDOW");
    Close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection, 0, Close.window, XCB_EVENT_MASK_NO_EVENT,
        reinterpret_cast<const char*>(&Close));
    // A round trip: the server has sent the message on before we go.
    std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    const int Failed = xcb_connection_has_error(Connection);
    xcb_disconnect(Connection);
    return Failed;
}
