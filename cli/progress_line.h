// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The terminal's progress line: the caption, then how much is done of how
// much, how fast and how long is left, in the number forms of the user's
// language and in one unit system, powers of 1024; in Italian:
// "Splitta file : 404 (0 Kb)  52 %  0,98 di 1,88 GiB  310 MiB/s  mancano 0:03".

#include <cstdint>
#include <string>

namespace fettarola {

// Seconds since the work began; without bytes or time yet, no rate is
// shown, and the time left only after a second. Columns is the terminal's
// width (0 when unknown): the line takes at most one column less, so that it
// never wraps, leaving out the rate, then the amounts, then the time left,
// then the end of the caption.
std::string ProgressLine(const std::string& Caption, std::int64_t Done, std::int64_t Total,
    double Seconds, int Columns = 0);

} // namespace fettarola
