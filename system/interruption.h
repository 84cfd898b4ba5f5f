// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Ctrl-C and termination requests. The signal handler only notes the signal;
// the file services turn it into Interrupted at their next operation, so
// that whatever was being written is cleaned up on the normal way out.

namespace fettarola {

// Catches SIGINT, SIGTERM and SIGHUP from now on. System calls that wait are
// interrupted rather than restarted, so a wait ends when a signal comes.
void CatchInterruptions();

// The signal caught, 0 when none.
int InterruptionSignal() noexcept;

// Throws Interrupted when a signal was caught.
void ThrowIfInterrupted();

} // namespace fettarola
