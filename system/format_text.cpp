// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/format_text.h"

#include <cstdio>

namespace fettarola {

std::string FormatText(const char* Format, std::va_list Arguments)
{
    std::va_list Again;
    va_copy(Again, Arguments);
    const int Length = std::vsnprintf(nullptr, 0, Format, Arguments);
    std::string Text;
    if (Length > 0) {
        Text.resize(std::size_t(Length) + 1);
        std::vsnprintf(Text.data(), Text.size(), Format, Again);
        Text.pop_back();
    }
    va_end(Again);
    return Text;
}

} // namespace fettarola
