// SPDX-License-Identifier: GPL-3.0-or-later

// The split of a stream, whose length is known only at its end: the pieces
// are cut exactly as a file of the same bytes would be, each piece's header
// and sum waiting until the count is known. A name taken by another file is
// found as its piece is started. A stream that turns out too short, or too
// long for 999 pieces, is refused once that is known, and every piece
// written is removed.

#include "engine/split_file.h"

#include "engine/engine_texts.h"
#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "engine/split_cursor.h"
#include "engine/split_set.h"
#include "host/failures.h"

#include <algorithm>
#include <future>
#include <vector>

namespace fettarola {

namespace {

// A stream is read this many bytes at a time: whole blocks, so that the
// pieces are cut where a file's would be, and few calls.
constexpr std::size_t StreamChunk = 50 * BlockSize;

// A stream has no permissions to pass on: its pieces get what the umask
// allows a new file.
constexpr std::uint32_t StreamPermissions = 0666;

class StreamSplit final : public SplitSet {
public:
    using SplitSet::SplitSet;

    bool Run(ReadFile& Stream, std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
    {
        if (!NameLongEnough()) return false;
        if (PieceSize < BlockSize || PieceSize > LargestPieceSize)
            throw MakeFailure(FailureKind::InvalidArgument);
        PlaceIn(Folder);
        const std::string HeaderTail = HeaderTailFor(NameTailOf(m_Filename, m_Units));
        if (!HoldSet(HeaderTail)) return false;
        if (!StartSums(Sums, StreamPermissions)) return false;
        if (!ReadStream(Stream, PieceSize)) return false;
        if (!(m_Done > PieceSize))
            return Refuse(texts::TooSmall, MessageKind::WarningMessage, texts::SizeTitle);

        const int PieceCount = int(m_Done / PieceSize) + 1;
        for (std::size_t Number = 0; Number < m_Written.Pieces.size(); ++Number)
            m_Headers.push_back(BuildPieceHeader(int(Number), PieceCount, HeaderTail));
        if (m_Written.Sums) HashPieces();
        return Complete(int(m_Written.Pieces.size()));
    }

private:
    // Reads the stream to its end into pieces. False after a refusal (a
    // stream that starts as a piece does, one too long for 999 pieces) or
    // a No to a name taken.
    bool ReadStream(ReadFile& Stream, std::int64_t PieceSize)
    {
        SplitCursor Cursor(LargestPieceSize, PieceSize);
        // As for a file: 999 pieces hold less than this; the header-only
        // piece that may follow the last is numbered 999.
        m_Ceiling = std::int64_t(MaxPieceCount) * PieceSize;
        if (!StartPiece(0)) return false;
        std::vector<char> Buffer(StreamChunk);
        for (bool Ended = false; !Ended;) {
            const std::string_view Chunk(
                Buffer.data(), Stream.ReadInto(Buffer.data(), Buffer.size()));
            Ended = Chunk.size() < StreamChunk;
            if (m_Done == 0 && ReadPieceHeader(Chunk).HasMagic)
                return Refuse(texts::AlreadySplit, MessageKind::PlainMessage);
            if (m_Written.Sums) m_SourceHash.Add(Chunk);
            if (!CutChunk(Chunk, Cursor)) return false;
            if (m_Done >= m_Ceiling) return RefuseTooMany();
        }
        m_Written.Pieces.back()->Close();
        return true;
    }

    // Sends a chunk's blocks where a file's would go: a block that closes a
    // piece sends the bytes before its cut into it, and the next piece is
    // started at once, so that a name it finds taken is asked about before
    // more of the stream is read.
    bool CutChunk(std::string_view Chunk, SplitCursor& Cursor)
    {
        std::size_t From = 0;
        for (std::size_t At = 0; At < Chunk.size();) {
            const auto Length = std::int32_t(std::min<std::size_t>(BlockSize, Chunk.size() - At));
            const SplitStep Step = Cursor.Next(Length);
            BlockRead(Step);
            if (Step.ClosesPiece) {
                PutBytes(Chunk.substr(From, At + std::size_t(Step.IntoCurrent) - From));
                From = At + std::size_t(Step.IntoCurrent);
                m_Written.Pieces.back()->Close();
                if (m_Done >= m_Ceiling) return RefuseTooMany();
                if (!StartPiece(int(m_Written.Pieces.size()))) return false;
            }
            At += std::size_t(Length);
        }
        PutBytes(Chunk.substr(From));
        return true;
    }

    // A piece of a stream: made as a file's is, with zeros where its header
    // will stand. A name taken is taken as the names' rule says: false
    // after a No.
    bool StartPiece(int Number)
    {
        WrittenFile& Piece = MakePiece(Number, StreamPermissions);
        if (Piece.Replaces() && !m_Names->MayTakePieceName(Piece.Target())) return false;
        LeaveRoomForHeader(Piece);
        return true;
    }

    // Bytes of the stream into the current piece; the whole is not known
    // until the stream ends.
    void PutBytes(std::string_view Bytes)
    {
        if (!Bytes.empty()) m_Written.Pieces.back()->Write(Bytes);
        BytesPlaced(std::int64_t(Bytes.size()), 0);
    }

    // Each piece's sum covers its header, and so can only be made now, from
    // the bytes read back. The pieces are independent: two threads read
    // them, each every other piece, while the stream's writer no longer
    // needs the processors.
    void HashPieces()
    {
        const std::vector<std::unique_ptr<WrittenFile>>& Pieces = m_Written.Pieces;
        std::vector<Digest> Found(Pieces.size());
        const auto HashEveryOther = [&](std::size_t First) {
            for (std::size_t Number = First; Number < Pieces.size(); Number += 2) {
                Hasher PieceHash;
                PieceHash.Add(m_Headers[Number]);
                const std::unique_ptr<ReadFile> Written = Pieces[Number]->ReadBack();
                Written->Read(PieceHeaderSize);
                HashRest(*Written, PieceHash);
                Found[Number] = PieceHash.Result();
            }
        };
        std::future<void> Other = std::async(std::launch::async, HashEveryOther, 1);
        HashEveryOther(0);
        Other.get();
        for (std::size_t Number = 0; Number < Pieces.size(); ++Number)
            AddPieceSum(*Pieces[Number], Found[Number]);
    }

    bool RefuseTooMany()
    {
        return Refuse(texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
    }

    std::int64_t m_Ceiling = 0; // the bytes that would need more than 999 pieces
};

} // namespace

bool SplitStreamInto(HostServices& Host, ReadFile& Stream, const std::string& Name,
    std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
{
    StreamSplit Split(Host, Name);
    return RunSplit(Host, Split, [&] { return Split.Run(Stream, PieceSize, Folder, Sums); });
}

} // namespace fettarola
