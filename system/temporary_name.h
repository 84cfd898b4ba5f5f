// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The names new files are written under until they are complete.

#include <string>
#include <string_view>

namespace fettarola {

// Folder followed by ".fettarola-XXXXXXXX.tmp", eight random letters and
// digits: hidden on POSIX, and unlikely to meet a name already there.
std::string TemporaryName(const std::string& Folder);

// Name (a file name without its folder) is one that TemporaryName makes.
bool IsTemporaryName(std::string_view Name);

} // namespace fettarola
