#include "engine/assemble_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/set_rules.h"
#include "host/failures.h"

namespace fettarola {

namespace {

class Joiner {
public:
    Joiner(HostServices& Host, const std::string& Filename)
        : Host(Host)
        , Files(Host.Files())
        , Filename(Filename)
    {
    }

    bool Run()
    {
        if (Filename.size() < NameTailSize) throw MakeFailure(FailureKind::BadFileName, Filename);
        Files.Open(FileNumber::Read, Filename);
        const PieceHeader First = ReadPieceHeader(Files.Read(FileNumber::Read, PieceHeaderSize));
        if (!First.HasMagic) return Refuse(texts::FirstNotSplit);
        if (First.PieceNumber != 0) return Refuse(texts::NotFirstPiece);
        Files.Close(FileNumber::Read);
        if (!FirstPieceCanBeJoined(First)) return Refuse(texts::SetCannotBeJoined);

        const std::string Output = JoinedName(Filename, First.NameTail);
        if (OutputLeadsToPiece(Files, Filename, Output, First.PieceCount))
            return Refuse(
                texts::OutputWouldOverwritePiece, MessageKind::WarningMessage, texts::NameTitle);

        Temporary = Files.OpenTemporary(Output);
        for (int Index = 0; Index < First.PieceCount; ++Index) {
            const std::string Piece = PieceName(Filename, Index);
            Host.SetCaption(std::string(texts::JoinCaption) + std::to_string(Index));
            Files.Open(FileNumber::Read, Piece);
            const PieceHeader Header
                = ReadPieceHeader(Files.Read(FileNumber::Read, PieceHeaderSize));
            if (!Header.HasMagic) return Refuse(std::string(texts::PieceNotSplit) + Piece);
            if (Header.PieceNumber != Index)
                return Refuse(std::string(texts::OutOfSequenceBefore) + Piece
                    + std::string(texts::OutOfSequenceAfter));
            // Everything after the header, to the end of the piece.
            const std::int64_t Data
                = Files.Length(FileNumber::Read) - std::int64_t(PieceHeaderSize);
            if (Files.Copy(FileNumber::Read, FileNumber::Written, Data) != Data)
                throw MakeFailure(FailureKind::UnexpectedEnd, Piece);
            Files.Close(FileNumber::Read);
        }
        Files.Close(FileNumber::Written);
        Files.Rename(Temporary, Output);
        Temporary.clear();
        Host.SetCaption(std::string(texts::DoneCaption));
        return true;
    }

    // Nothing of a join that did not finish stays on disk.
    void CleanUp() noexcept
    {
        Files.Release(FileNumber::Read);
        Files.Release(FileNumber::Written);
        if (!Temporary.empty()) Files.Discard(Temporary);
        Temporary.clear();
    }

private:
    bool Refuse(std::string_view Text, MessageKind Kind = MessageKind::PlainMessage,
        std::string_view Title = {})
    {
        CleanUp();
        Host.ShowMessage(std::string(Text), Kind, std::string(Title));
        return false;
    }

    HostServices& Host;
    FileServices& Files;
    const std::string& Filename;
    std::string Temporary;
};

} // namespace

bool AssembleFile(HostServices& Host, const std::string& Filename)
{
    if (Host.ShowMessage(std::string(texts::JoinQuestion), MessageKind::ConfirmQuestion,
            std::string(texts::JoinTitle))
        != MessageAnswer::Yes)
        return false;
    Joiner Join(Host, Filename);
    try {
        return WithMemoryAsFailure([&] { return Join.Run(); });
    } catch (const HostFailure& Failure) {
        Join.CleanUp();
        ReportFailure(Host, Failure);
        return false;
    }
}

} // namespace fettarola
