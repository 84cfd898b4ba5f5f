// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/recording_engine.h"

namespace fettarola::testing {

bool RecordingEngine::SplitFile(HostServices& Host, const std::string& Filename,
    std::int64_t PieceSize, const std::string& Folder)
{
    const std::string Size = PieceSize % 1024 == 0 ? std::to_string(PieceSize / 1024)
                                                   : std::to_string(PieceSize) + "B";
    Calls.push_back("SplitFile(" + Filename + ", " + Size + ")");
    return PieceEngine::SplitFile(Host, Filename, PieceSize, Folder);
}

JoinOutcome RecordingEngine::AssembleFile(
    HostServices& Host, const std::string& Filename, const std::string& Folder)
{
    Calls.push_back("AssembleFile(" + Filename + ")");
    return PieceEngine::AssembleFile(Host, Filename, Folder);
}

} // namespace fettarola::testing
