// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The splitter's arithmetic, without any file: block after block of the
// source, which piece it goes into, how the caption reads before it, and
// where a piece is cut. Both the splitter and its planning walk it.

#include "engine/piece_header.h"

#include <cstdint>

namespace fettarola {

struct SplitStep {
    int PieceNumber = 0; // the piece being filled when the block is read
    std::int64_t Fill = 0; // bytes counted into that piece so far, header included
    std::int32_t BlockLength = 0;
    std::int32_t IntoCurrent = 0; // bytes of the block that go into that piece
    bool ClosesPiece = false; // the rest of the block starts the next piece
};

class SplitCursor {
public:
    // SourceLength > PieceSize >= BlockSize.
    SplitCursor(std::int64_t SourceLength, std::int64_t PieceSize);

    bool AtEnd() const { return m_Position == m_SourceLength; }
    // The next block.
    SplitStep Next();
    // The next block of a stream, whose length is only known as it is read:
    // BlockLength bytes, BlockSize but for the last.
    SplitStep Next(std::int32_t BlockLength);
    // How many piece files the whole split writes, the header-only ones
    // included.
    int PieceFiles() const;

private:
    std::int64_t m_SourceLength;
    std::int64_t m_PieceSize;
    std::int64_t m_Position = 0;
    std::int64_t m_Fill = 16; // the header's bytes
    int m_PieceNumber = 0;
};

} // namespace fettarola
