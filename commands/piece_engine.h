// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The splitter and the joiner as the commands call them; tests put a
// recording one in their place.

#include "engine/assemble_file.h"
#include "host/host_services.h"

#include <cstdint>
#include <string>

namespace fettarola {

class PieceEngine {
public:
    virtual ~PieceEngine() = default;
    // PieceSize data bytes a piece; Folder empty: beside the source.
    virtual bool SplitFile(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
        const std::string& Folder = {});
    // Stream, read once in order, cut as a file called Name would be.
    virtual bool SplitStream(HostServices& Host, ReadFile& Stream, const std::string& Name,
        std::int64_t PieceSize, const std::string& Folder = {});
    // Folder empty: beside the pieces. Whether every byte was checked
    // against the set's sums, or only the pieces' headers.
    virtual JoinOutcome AssembleFile(
        HostServices& Host, const std::string& Filename, const std::string& Folder = {});
    // To the standard output, without asking.
    virtual JoinOutcome AssembleToOutput(HostServices& Host, const std::string& Filename);
};

} // namespace fettarola
