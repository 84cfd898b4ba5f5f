// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/twips.h"

#include "forms/control_design.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace fettarola {

int TwipsToPixels(int Twips, int Dpi) { return qRound(Twips * Dpi / 1440.0); }

void PlaceInTwips(QWidget* Control, int Left, int Top, int Width, int Height)
{
    const int DpiX = Control->logicalDpiX();
    const int DpiY = Control->logicalDpiY();
    Control->setGeometry(TwipsToPixels(Left, DpiX), TwipsToPixels(Top, DpiY),
        TwipsToPixels(Width, DpiX), TwipsToPixels(Height, DpiY));
}

QSize SizeInTwips(const QWidget* Window, int Width, int Height)
{
    return { TwipsToPixels(Width, Window->logicalDpiX()),
        TwipsToPixels(Height, Window->logicalDpiY()) };
}

namespace {

// The frame Qt knows around Window: none until the window manager has
// framed it.
QMargins KnownFrame(const QWidget* Window)
{
    const QRect Inner = Window->geometry();
    const QRect Outer = Window->frameGeometry();
    return { Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
        Outer.bottom() - Inner.bottom() };
}

// Window's own frame, else the frame of another shown window of ours: one
// window manager frames them alike, near enough.
QMargins LikelyFrame(const QWidget* Window)
{
    const QMargins Own = KnownFrame(Window);
    if (!Own.isNull()) return Own;
    for (const QWindow* Other : QGuiApplication::topLevelWindows()) {
        if (Other != Window->windowHandle() && Other->isVisible() && Other->type() != Qt::ToolTip
            && !Other->frameMargins().isNull())
            return Other->frameMargins();
    }
    return {};
}

void Centre(QWidget* Window, const QMargins& Frame)
{
    const QScreen* Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (Screen == nullptr) return;
    QPoint At = CentredFramePosition(Screen->availableGeometry(), Window->size(), Frame);
    // A window that exists already is moved by its frame as far as Qt knows
    // it, which before the window manager frames it is none: the frame
    // would land above and left of the middle.
    if (Window->testAttribute(Qt::WA_WState_Created)) {
        const QMargins Known = KnownFrame(Window);
        At += QPoint(Frame.left() - Known.left(), Frame.top() - Known.top());
    }
    Window->move(At);
}

// Centres Window again once the window manager has framed it, when its
// frame is not the one it was centred with; then goes.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* Window, const QMargins& Assumed)
        : QObject(Window)
        , m_Window(Window)
        , m_Assumed(Assumed)
    {
        Window->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched != m_Window || Event->type() != QEvent::Move) return false;
        const QMargins Frame = KnownFrame(m_Window);
        if (Frame.isNull()) return false;
        m_Window->removeEventFilter(this);
        if (Frame != m_Assumed) Centre(m_Window, Frame);
        deleteLater();
        return false;
    }

private:
    QWidget* m_Window;
    QMargins m_Assumed;
};

} // namespace

QPoint CentredFramePosition(const QRect& Available, const QSize& Client, const QMargins& Frame)
{
    const QSize Outer = Client.grownBy(Frame);
    return { forms::CentredStart(Available.left(), Available.width(), Outer.width()),
        forms::CentredStart(Available.top(), Available.height(), Outer.height()) };
}

void CentreOnScreen(QWidget* Window)
{
    const QMargins Frame = LikelyFrame(Window);
    Centre(Window, Frame);
    if (KnownFrame(Window).isNull()) new FrameWatch(Window, Frame);
}

} // namespace fettarola
