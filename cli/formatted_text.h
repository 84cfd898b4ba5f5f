// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A text of the catalogue used as printf's format. Its translation keeps the
// Italian's directives in their order (msgfmt --check refuses a catalogue
// that does not), so the same values fit whichever language is chosen.

#include "host/user_text.h"
#include "system/console.h"

#include <cstdio>
#include <string>

namespace fettarola {

// Format in the chosen language, filled with Values as printf fills it.
template <typename... Values> std::string Formatted(UserText Format, const Values&... Arguments)
{
    static_assert(sizeof...(Values) > 0, "a text without values is written as it is");
    const std::string Pattern { std::string_view(Format) };
    const int Length = std::snprintf(nullptr, 0, Pattern.c_str(), Arguments...);
    if (Length <= 0) return {};
    std::string Result(std::size_t(Length) + 1, '\0');
    std::snprintf(Result.data(), Result.size(), Pattern.c_str(), Arguments...);
    Result.pop_back();
    return Result;
}

// The same, written to Stream.
template <typename... Values>
void PrintText(std::FILE* Stream, UserText Format, const Values&... Arguments)
{
    WriteText(Stream, Formatted(Format, Arguments...));
}

} // namespace fettarola
