// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow/close_requests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace fettarola {

namespace {

std::uint32_t InternAtom(xcb_connection_t* Connection, const char* Name)
{
    const xcb_intern_atom_cookie_t Cookie
        = xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Name)), Name);
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(Connection, Cookie, nullptr);
    if (Reply == nullptr) return XCB_ATOM_NONE;
    const std::uint32_t Atom = Reply->atom;
    std::free(Reply);
    return Atom;
}

} // namespace

CloseRequestFilter::CloseRequestFilter(const QWidget& Window, std::uint32_t ProtocolsAtom,
    std::uint32_t DeleteAtom, std::function<bool()> Take)
    : m_Window(Window)
    , m_ProtocolsAtom(ProtocolsAtom)
    , m_DeleteAtom(DeleteAtom)
    , m_Take(std::move(Take))
{
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    if (EventType != "xcb_generic_event_t" || Message == nullptr) return false;
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    if ((Event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* Client = static_cast<const xcb_client_message_event_t*>(Message);
    const bool ToClose = Client->format == 32 && Client->type == m_ProtocolsAtom
        && Client->data.data32[0] == m_DeleteAtom && m_Window.internalWinId() != 0
        && Client->window == m_Window.internalWinId();
    return ToClose && m_Take();
}

std::unique_ptr<CloseRequestFilter> WatchCloseRequests(
    const QWidget& Window, std::function<bool()> Take)
{
    const auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (X11 == nullptr || X11->connection() == nullptr) return nullptr;
    auto Filter = std::make_unique<CloseRequestFilter>(Window,
        InternAtom(X11->connection(), "WM_PROTOCOLS"),
        InternAtom(X11->connection(), "WM_DELETE_WINDOW"), std::move(Take));
    QCoreApplication::instance()->installNativeEventFilter(Filter.get());
    return Filter;
}

} // namespace fettarola
