#pragma once

// The names new files are written under until they are complete.

#include <string>

namespace fettarola {

// Folder followed by ".fettarola-XXXXXXXX.tmp", eight random letters and
// digits: hidden on POSIX, and unlikely to meet a name already there.
std::string TemporaryName(const std::string& Folder);

} // namespace fettarola
