// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace fettarola {

// fettarola-cli's exit statuses; an interruption ends it with 128 and the
// signal's number.
enum class ExitStatus : int { Success = 0, Failure = 1, Usage = 2 };

constexpr int Code(ExitStatus Status) { return static_cast<int>(Status); }

} // namespace fettarola
