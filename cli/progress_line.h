#pragma once

// The terminal's progress line: the caption, then how much is done of how
// much and how fast, in Italian number forms:
// "Splitta file : 404 (0 Kb)  52 %  0,98 di 1,88 GB  310 MB/s".

#include <cstdint>
#include <string>

namespace fettarola {

// Seconds since the work began; without bytes or time yet, no rate is shown.
std::string ProgressLine(
    const std::string& Caption, std::int64_t Done, std::int64_t Total, double Seconds);

} // namespace fettarola
