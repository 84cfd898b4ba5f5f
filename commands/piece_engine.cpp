// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/piece_engine.h"

#include "engine/assemble_file.h"
#include "engine/split_file.h"

namespace fettarola {

bool PieceEngine::SplitFile(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
    const std::string& Folder)
{
    return SplitFileInto(Host, Filename, PieceSize, Folder);
}

bool PieceEngine::SplitStream(HostServices& Host, ReadFile& Stream, const std::string& Name,
    std::int64_t PieceSize, const std::string& Folder)
{
    return SplitStreamInto(Host, Stream, Name, PieceSize, Folder);
}

JoinOutcome PieceEngine::AssembleFile(
    HostServices& Host, const std::string& Filename, const std::string& Folder)
{
    return AssembleFileInto(Host, Filename, Folder);
}

JoinOutcome PieceEngine::AssembleToOutput(HostServices& Host, const std::string& Filename)
{
    return AssembleFileToOutput(Host, Filename);
}

} // namespace fettarola
