// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/interruption.h"

#include "host/host_services.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace fettarola {

namespace {

// The console's events arrive on a thread of their own.
std::atomic<int> CaughtSignal = 0;

// How long a closing console waits for the main thread to remove what it
// wrote; Windows ends the process a few seconds after the event anyway, and
// the main thread's exit ends this wait sooner.
constexpr DWORD CleanUpWait = 10000;

BOOL WINAPI NoteEvent(DWORD Event)
{
    switch (Event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        CaughtSignal = SIGINT;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: the cleaning up happens first.
        CaughtSignal = SIGTERM;
        ::Sleep(CleanUpWait);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// Ctrl-C and Ctrl-Break read as SIGINT, a console closed, a logoff or a
// shutdown as SIGTERM, so the exit statuses are those of POSIX.
void CatchInterruptions()
{
    // Without the handler Windows ends the program at Ctrl-C as it always
    // did: nothing better can be done when it cannot be set.
    (void)::SetConsoleCtrlHandler(NoteEvent, TRUE);
}

int InterruptionSignal() noexcept { return CaughtSignal; }

void ThrowIfInterrupted()
{
    if (const int Signal = CaughtSignal; Signal != 0) throw Interrupted(Signal);
}

} // namespace fettarola
