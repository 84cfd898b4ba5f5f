// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// fettarola-cli check: what a join would find, piece by piece.

#include <cstdio>
#include <string>

namespace fettarola {

// Prints the report on Output, a problem of the first piece on Errors;
// returns the exit status: success exactly when a join would succeed.
int CheckCommand(const std::string& FirstPiece, std::FILE* Output, std::FILE* Errors);

} // namespace fettarola
