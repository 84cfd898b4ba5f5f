#pragma once

// How often the main window's caption reaches the screen while a split or
// join runs. The engine sets a caption for every block; a title pushed more
// often than once a frame is never seen, and each push costs the window
// system a round trip, so a caption waits until a frame has passed since the
// last one. Between captions a long copy still gives the window a turn to
// redraw, and a caption that waited goes up then. Both windows' hosts pace
// their captions so; the host draws.

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace fettarola {

class CaptionPacing {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // One screen frame.
    static constexpr auto Interval = std::chrono::milliseconds(16);

    explicit CaptionPacing(Clock Now)
        : m_Now(std::move(Now))
    {
    }

    // Text is the caption now: true when it is to reach the screen at once
    // (Take it then), false when it waits.
    bool Set(const std::string& Text)
    {
        m_Pending = Text;
        m_Waiting = true;
        return Due();
    }

    enum class Turn {
        None, // too soon: nothing to do
        Push, // a caption waited: Take it and push it
        Redraw, // no caption waits: let the window redraw what it must
    };
    // Progress between captions: what the host does now. A Redraw counts as
    // a push for the pacing.
    Turn Progress()
    {
        if (!Due()) return Turn::None;
        if (m_Waiting) return Turn::Push;
        m_Last = m_Now();
        return Turn::Redraw;
    }

    // True while a caption waits; the host pushes it before a box opens and
    // when the command ends.
    bool Waiting() const { return m_Waiting; }

    // The caption to push now; it no longer waits.
    const std::string& Take()
    {
        m_Waiting = false;
        m_Last = m_Now();
        return m_Pending;
    }

private:
    bool Due() const { return m_Now() - m_Last >= Interval; }

    Clock m_Now;
    std::string m_Pending;
    bool m_Waiting = false;
    std::chrono::steady_clock::time_point m_Last {};
};

} // namespace fettarola
