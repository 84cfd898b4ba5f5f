// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How often the main window's caption reaches the screen while a split or
// join runs. The engine sets a caption for every block; a title pushed more
// often than once a frame is never seen, and each push costs the window
// system a round trip, so a caption waits until a frame has passed since the
// last one. Between captions a long copy still gives the window a turn to
// redraw, and a caption that waited goes up then. Both windows' hosts pace
// their captions so; each host draws.

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace fettarola {

class CaptionPacing {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Puts a caption on the screen.
    using Draw = std::function<void(const std::string&)>;
    // Lets the window repaint what it must, and take no input.
    using Redraw = std::function<void()>;
    // One screen frame.
    static constexpr auto Interval = std::chrono::milliseconds(16);

    CaptionPacing(Clock Now, Draw DrawCaption, Redraw RedrawWindow)
        : m_Now(std::move(Now))
        , m_Draw(std::move(DrawCaption))
        , m_Redraw(std::move(RedrawWindow))
    {
    }

    // Text is the caption now: drawn at once when a frame has passed since
    // the last one, else it waits.
    void Set(const std::string& Text)
    {
        m_Pending = Text;
        m_Waiting = true;
        if (Due()) Push();
    }

    // Progress between captions: once a frame has passed, a caption that
    // waited is drawn, or else the window gets its turn to redraw (which
    // counts as a caption for the pacing).
    void Progress()
    {
        if (!Due()) return;
        if (m_Waiting) {
            Push();
            return;
        }
        m_Last = m_Now();
        m_Redraw();
    }

    // Draws a caption that still waits: before a box opens and when the
    // command ends.
    void Flush()
    {
        if (m_Waiting) Push();
    }

private:
    bool Due() const { return m_Now() - m_Last >= Interval; }
    void Push()
    {
        m_Waiting = false;
        m_Last = m_Now();
        m_Draw(m_Pending);
    }

    Clock m_Now;
    Draw m_Draw;
    Redraw m_Redraw;
    std::string m_Pending;
    bool m_Waiting = false;
    std::chrono::steady_clock::time_point m_Last {};
};

} // namespace fettarola
