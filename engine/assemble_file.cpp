#include "engine/assemble_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/set_rules.h"
#include "host/failures.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace fettarola {

namespace {

// Bytes copied from a piece in one go: a few every second even on a slow
// stick (5 MB/s), few system calls on a fast disk.
constexpr std::int64_t CopyPart = 512 * 1024;

// The plain message that stops a join at Piece, naming it.
std::string PieceMessage(PieceProblem Problem, const std::string& Piece)
{
    switch (Problem) {
    case PieceProblem::NotSplit:
        return std::string(texts::PieceNotSplit) + Piece;
    case PieceProblem::OutOfSequence:
        return std::string(texts::OutOfSequenceBefore) + Piece
            + std::string(texts::OutOfSequenceAfter);
    case PieceProblem::DamagedHeader:
        return std::string(texts::OutOfSequenceBefore) + Piece
            + std::string(texts::DamagedHeaderAfter);
    case PieceProblem::OtherSet:
        return std::string(texts::OutOfSequenceBefore) + Piece + std::string(texts::OtherSetAfter);
    case PieceProblem::WrongLength:
        return std::string(texts::OutOfSequenceBefore) + Piece
            + std::string(texts::WrongLengthAfter);
    default:
        return {};
    }
}

class Joiner {
public:
    Joiner(HostServices& Host, const std::string& Filename)
        : m_Host(Host)
        , m_Files(Host.Files())
        , m_Filename(Filename)
        , m_Units(m_Files.CharactersOfNames())
    {
    }

    bool Run(const std::string& Folder)
    {
        if (CharacterCount(m_Filename, m_Units) < NameTailSize)
            throw MakeFailure(FailureKind::BadFileName, m_Filename);
        std::unique_ptr<ReadFile> FirstPiece = m_Files.OpenRead(m_Filename);
        const PieceHeader First = ReadPieceHeader(FirstPiece->Read(PieceHeaderSize));
        if (!First.HasMagic) return Refuse(texts::FirstNotSplit);
        if (First.PieceNumber != 0) return Refuse(texts::NotFirstPiece);
        const std::int64_t FirstLength = FirstPiece->Length();
        const std::uint32_t Permissions = FirstPiece->Permissions();
        FirstPiece.reset();
        if (!First.FieldsWellFormed)
            return Refuse(PieceMessage(PieceProblem::DamagedHeader, m_Filename));
        if (!FirstPieceCanBeJoined(First)) return Refuse(texts::SetCannotBeJoined);
        const std::optional<std::string> Tail = JoinedTail(m_Files, First);
        if (!Tail)
            return Refuse(texts::TailNotSpelled, MessageKind::WarningMessage, texts::NameTitle);

        const std::string Joined = JoinedName(m_Filename, *Tail, m_Units);
        const std::string Output
            = Folder.empty() ? Joined : PathInFolder(Folder, FileNamePart(Joined));
        if (OutputLeadsToPiece(m_Files, m_Filename, Output, First.PieceCount))
            return Refuse(
                texts::OutputWouldOverwritePiece, MessageKind::WarningMessage, texts::NameTitle);

        m_Output = m_Files.CreateBeside(Output, Permissions);
        // Until the last piece is open its length is a guess: as long as the
        // others.
        m_Total = (FirstLength - std::int64_t(PieceHeaderSize)) * First.PieceCount;
        for (int Index = 0; Index < First.PieceCount; ++Index) {
            const std::string PiecePath = PieceName(m_Filename, Index, m_Units);
            m_Host.SetCaption(std::string(texts::JoinCaption) + std::to_string(Index));
            const std::unique_ptr<ReadFile> Piece = m_Files.OpenRead(PiecePath);
            const PieceHeader Header = ReadPieceHeader(Piece->Read(PieceHeaderSize));
            const std::int64_t Length = Piece->Length();
            if (const PieceProblem Problem = JudgePiece(Header, Length, Index, First, FirstLength);
                Problem != PieceProblem::None)
                return Refuse(PieceMessage(Problem, PiecePath));
            // Everything after the header, to the end of the piece.
            const std::int64_t Data = Length - std::int64_t(PieceHeaderSize);
            if (Index == First.PieceCount - 1) m_Total = m_Done + Data;
            CopyPiece(*Piece, Data);
        }
        m_Output->Close();
        m_Output->Commit();
        m_Output.reset();
        m_Host.SetCaption(std::string(texts::DoneCaption));
        return true;
    }

    // Removes the joined file's temporary, when there is one; returns the
    // failure of that clean-up, when it fails.
    std::optional<HostFailure> Abandon() noexcept
    {
        std::optional<HostFailure> Failure;
        if (m_Output) {
            try {
                m_Output->Discard();
            } catch (const HostFailure& CleanUpFailure) {
                Failure = CleanUpFailure;
            } catch (...) {
            }
            m_Output.reset();
        }
        return Failure;
    }

private:
    // In parts, so that the progress moves within a large piece on a slow
    // disk and a window can redraw meanwhile.
    void CopyPiece(ReadFile& Piece, std::int64_t Data)
    {
        for (std::int64_t Copied = 0; Copied < Data;) {
            const std::int64_t Part = std::min(Data - Copied, CopyPart);
            if (m_Output->CopyFrom(Piece, Part) != Part)
                throw MakeFailure(FailureKind::UnexpectedEnd, Piece.Path());
            Copied += Part;
            m_Done += Part;
            m_Host.SetProgress(m_Done, m_Total);
        }
    }

    bool Refuse(std::string_view Text, MessageKind Kind = MessageKind::PlainMessage,
        std::string_view Title = {})
    {
        const std::optional<HostFailure> CleanUpFailure = Abandon();
        m_Host.ShowMessage(std::string(Text), Kind, std::string(Title));
        if (CleanUpFailure) ReportFailure(m_Host, *CleanUpFailure);
        return false;
    }

    HostServices& m_Host;
    FileServices& m_Files;
    const std::string& m_Filename;
    const NameCharacters m_Units;
    std::unique_ptr<WrittenFile> m_Output;
    std::int64_t m_Done = 0;
    std::int64_t m_Total = 0;
};

} // namespace

bool AssembleFile(HostServices& Host, const std::string& Filename)
{
    return AssembleFileInto(Host, Filename, {});
}

bool AssembleFileInto(HostServices& Host, const std::string& Filename, const std::string& Folder)
{
    if (Host.ShowMessage(std::string(texts::JoinQuestion), MessageKind::ConfirmQuestion,
            std::string(texts::JoinTitle))
        != MessageAnswer::Yes)
        return false;
    Joiner Join(Host, Filename);
    try {
        return WithMemoryAsFailure([&] { return Join.Run(Folder); });
    } catch (const HostFailure& Failure) {
        const std::optional<HostFailure> CleanUpFailure = Join.Abandon();
        ReportFailure(Host, Failure);
        if (CleanUpFailure) ReportFailure(Host, *CleanUpFailure);
        return false;
    } catch (const Interrupted&) {
        if (const std::optional<HostFailure> CleanUpFailure = Join.Abandon())
            ReportFailure(Host, *CleanUpFailure);
        throw;
    }
}

} // namespace fettarola
