// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine as the commands call it, recording each call before running it.

#include "commands/piece_engine.h"

#include <string>
#include <vector>

namespace fettarola::testing {

class RecordingEngine : public PieceEngine {
public:
    // "SplitFile(path, KB)" (bytes with a B when not whole kilobytes),
    // "AssembleFile(path)".
    std::vector<std::string> Calls;
    bool SplitFile(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
        const std::string& Folder = {}) override;
    JoinOutcome AssembleFile(
        HostServices& Host, const std::string& Filename, const std::string& Folder = {}) override;
};

} // namespace fettarola::testing
