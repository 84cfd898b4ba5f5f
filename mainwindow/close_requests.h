// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window manager's request to close the main window, seen before Qt
// acts on it: while a command runs, Qt drops it.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace fettarola {

// Watches X11 events for a WM_DELETE_WINDOW message to Window, the close of
// its title bar and of Alt+F4. Take is asked about each one and returns
// true when it takes the close upon itself; the event then goes no
// further, else Qt handles it as usual.
class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    CloseRequestFilter(const QWidget& Window, std::uint32_t ProtocolsAtom, std::uint32_t DeleteAtom,
        std::function<bool()> Take);
    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

private:
    const QWidget& m_Window;
    std::uint32_t m_ProtocolsAtom;
    std::uint32_t m_DeleteAtom;
    std::function<bool()> m_Take;
};

// The filter for Window on an X11 display, installed; nothing elsewhere.
std::unique_ptr<CloseRequestFilter> WatchCloseRequests(
    const QWidget& Window, std::function<bool()> Take);

} // namespace fettarola
