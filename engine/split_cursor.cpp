// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_cursor.h"

#include "engine/piece_header.h"

#include <algorithm>

namespace fettarola {

SplitCursor::SplitCursor(std::int64_t SourceLength, std::int64_t PieceSize)
    : m_SourceLength(SourceLength)
    , m_PieceSize(PieceSize)
{
}

SplitStep SplitCursor::Next()
{
    return Next(std::int32_t(std::min<std::int64_t>(BlockSize, m_SourceLength - m_Position)));
}

SplitStep SplitCursor::Next(std::int32_t BlockLength)
{
    SplitStep Step;
    Step.PieceNumber = m_PieceNumber;
    Step.Fill = m_Fill;
    Step.BlockLength = BlockLength;
    m_Position += Step.BlockLength;
    m_Fill += Step.BlockLength;
    // The test counts the header bytes, the cut does not: a block that
    // overshoots only through them still goes whole into the piece, and the
    // next piece is opened with nothing but its header.
    if (m_Fill <= m_PieceSize) {
        Step.IntoCurrent = Step.BlockLength;
        return Step;
    }
    const std::int64_t Room
        = std::int64_t(PieceHeaderSize) + Step.BlockLength + m_PieceSize - m_Fill;
    Step.IntoCurrent = std::int32_t(std::min<std::int64_t>(Room, Step.BlockLength));
    Step.ClosesPiece = true;
    ++m_PieceNumber;
    m_Fill = std::int64_t(PieceHeaderSize) + Step.BlockLength - Room;
    return Step;
}

int SplitCursor::PieceFiles() const
{
    SplitCursor Walk(m_SourceLength, m_PieceSize);
    int Files = 1;
    while (!Walk.AtEnd())
        Files += Walk.Next().ClosesPiece ? 1 : 0;
    return Files;
}

} // namespace fettarola
