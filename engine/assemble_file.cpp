#include "engine/assemble_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/set_rules.h"
#include "host/failures.h"

#include <memory>
#include <optional>

namespace fettarola {

namespace {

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
    {
    }

    bool Run()
    {
        if (m_Filename.size() < NameTailSize)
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

        const std::string Output = JoinedName(m_Filename, First.NameTail);
        if (OutputLeadsToPiece(m_Files, m_Filename, Output, First.PieceCount))
            return Refuse(
                texts::OutputWouldOverwritePiece, MessageKind::WarningMessage, texts::NameTitle);

        m_Output = m_Files.CreateBeside(Output, Permissions);
        for (int Index = 0; Index < First.PieceCount; ++Index) {
            const std::string PiecePath = PieceName(m_Filename, Index);
            m_Host.SetCaption(std::string(texts::JoinCaption) + std::to_string(Index));
            const std::unique_ptr<ReadFile> Piece = m_Files.OpenRead(PiecePath);
            const PieceHeader Header = ReadPieceHeader(Piece->Read(PieceHeaderSize));
            const std::int64_t Length = Piece->Length();
            if (const PieceProblem Problem = JudgePiece(Header, Length, Index, First, FirstLength);
                Problem != PieceProblem::None)
                return Refuse(PieceMessage(Problem, PiecePath));
            // Everything after the header, to the end of the piece.
            const std::int64_t Data = Length - std::int64_t(PieceHeaderSize);
            if (m_Output->CopyFrom(*Piece, Data) != Data)
                throw MakeFailure(FailureKind::UnexpectedEnd, PiecePath);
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
    std::unique_ptr<WrittenFile> m_Output;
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
