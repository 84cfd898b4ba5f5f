// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/interruption.h"

#include "host/host_services.h"

#include <csignal>

namespace fettarola {

namespace {

volatile std::sig_atomic_t CaughtSignal = 0;

extern "C" void NoteSignal(int Signal) { CaughtSignal = Signal; }

} // namespace

void CatchInterruptions()
{
    struct sigaction Action = {};
    Action.sa_handler = NoteSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0; // no SA_RESTART: a read that waits must come back
    for (const int Signal : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(Signal, &Action, nullptr);
}

int InterruptionSignal() noexcept { return CaughtSignal; }

void ThrowIfInterrupted()
{
    if (const int Signal = CaughtSignal; Signal != 0) throw Interrupted(Signal);
}

} // namespace fettarola
