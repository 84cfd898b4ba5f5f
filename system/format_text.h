// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// printf's formatting into a string, shared by both platforms. It calls
// nothing of either: system/ is linked by posix/ and win32/, so a call from
// here into them would be a cycle that only an optimised build hides.

#include <cstdarg>
#include <string>

namespace fettarola {

// The text that vprintf would write for Format and Arguments; Arguments is
// read once, as by vprintf.
std::string FormatText(const char* Format, std::va_list Arguments);

} // namespace fettarola
