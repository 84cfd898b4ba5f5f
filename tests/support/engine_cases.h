// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the engine's tests share: the piece size most of their sets are cut
// at, and a join answered Yes.

#include "engine/assemble_file.h"
#include "tests/support/scripted_host.h"

#include <cstdint>
#include <string>

namespace fettarola::testing {

// 100 Kb, the smallest size of the window's list, in bytes.
inline constexpr std::int64_t P100 = 102400;

// A join the user says Yes to; Folder empty: beside the pieces. True when
// it joined.
inline bool JoinSaidYes(
    ScriptedHost& Host, const std::string& FirstPiece, const std::string& Folder = {})
{
    Host.Answers.push_back(MessageAnswer::Yes);
    return AssembleFileInto(Host, FirstPiece, Folder) != JoinOutcome::NotJoined;
}

} // namespace fettarola::testing
