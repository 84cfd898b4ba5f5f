// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/console.h"

#include <cstdarg>

namespace fettarola {

void PrintTo(std::FILE* Stream, const char* Format, ...)
{
    std::va_list Arguments;
    va_start(Arguments, Format);
    std::va_list Again;
    va_copy(Again, Arguments);
    const int Length = std::vsnprintf(nullptr, 0, Format, Arguments);
    va_end(Arguments);
    if (Length > 0) {
        std::string Text(std::size_t(Length) + 1, '\0');
        std::vsnprintf(Text.data(), Text.size(), Format, Again);
        Text.pop_back();
        WriteText(Stream, Text);
    }
    va_end(Again);
}

} // namespace fettarola
