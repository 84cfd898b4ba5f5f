#include "engine/split_cursor.h"

#include "engine/piece_header.h"

#include <algorithm>

namespace fettarola {

SplitCursor::SplitCursor(std::int64_t SourceLength, std::int64_t PieceSize)
    : SourceLength(SourceLength)
    , PieceSize(PieceSize)
{
}

SplitStep SplitCursor::Next()
{
    SplitStep Step;
    Step.PieceNumber = PieceNumber;
    Step.Fill = Fill;
    Step.BlockLength = std::int32_t(std::min<std::int64_t>(BlockSize, SourceLength - Position));
    Position += Step.BlockLength;
    Fill += Step.BlockLength;
    // The test counts the header bytes, the cut does not: a block that
    // overshoots only through them still goes whole into the piece, and the
    // next piece is opened with nothing but its header.
    if (Fill <= PieceSize) {
        Step.IntoCurrent = Step.BlockLength;
        return Step;
    }
    const std::int64_t Room = std::int64_t(PieceHeaderSize) + Step.BlockLength + PieceSize - Fill;
    Step.IntoCurrent = std::int32_t(std::min<std::int64_t>(Room, Step.BlockLength));
    Step.ClosesPiece = true;
    ++PieceNumber;
    Fill = std::int64_t(PieceHeaderSize) + Step.BlockLength - Room;
    return Step;
}

int SplitCursor::PieceFiles() const
{
    SplitCursor Walk(SourceLength, PieceSize);
    int Files = 1;
    while (!Walk.AtEnd())
        Files += Walk.Next().ClosesPiece ? 1 : 0;
    return Files;
}

} // namespace fettarola
