// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/console.h"

#include <unistd.h>

namespace fettarola {

bool IsTerminal(std::FILE* Stream) { return ::isatty(::fileno(Stream)) == 1; }

bool TakesProgressLine(std::FILE* Stream) { return IsTerminal(Stream); }

void WriteText(std::FILE* Stream, std::string_view Text)
{
    std::fwrite(Text.data(), 1, Text.size(), Stream);
}

std::vector<std::string> ProgramArguments(int Count, char** Values)
{
    return std::vector<std::string>(Values + 1, Values + Count);
}

} // namespace fettarola
