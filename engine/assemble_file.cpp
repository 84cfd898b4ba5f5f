// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/intent_record.h"
#include "engine/piece_header.h"
#include "engine/set_rules.h"
#include "engine/set_sums.h"
#include "engine/sums_file.h"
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

// What stops a join at a sums file that cannot be trusted.
std::string SumsProblemMessage(const SetSums& Sums)
{
    std::string Text = std::string(texts::SumsBefore) + Sums.Path;
    if (Sums.State == SumsState::Unreadable)
        Text += std::string(texts::SumsUnreadableMiddle) + Sums.Detail + ")";
    else
        Text += "' " + Sums.Detail;
    return Text + std::string(texts::SumsProblemAfter) + std::string(texts::NotJoined);
}

enum class JoinTarget { File, StandardOutput };

class Joiner {
public:
    Joiner(HostServices& Host, const std::string& Filename)
        : m_Host(Host)
        , m_Files(Host.Files())
        , m_Filename(Filename)
        , m_Units(m_Files.CharactersOfNames())
    {
        m_Watcher.Whole = &m_WholeHash;
    }

    JoinOutcome Run(const std::string& Folder, JoinTarget Target = JoinTarget::File)
    {
        m_ToOutput = Target == JoinTarget::StandardOutput;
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
        if (!m_ToOutput && OutputLeadsToPiece(m_Files, m_Filename, Output, First.PieceCount))
            return Refuse(
                texts::OutputWouldOverwritePiece, MessageKind::WarningMessage, texts::NameTitle);

        m_Sums = ReadSetSums(m_Files, m_Filename, Joined, First.PieceCount);
        if (m_Sums.State != SumsState::Absent && m_Sums.State != SumsState::Usable)
            return Refuse(
                SumsProblemMessage(m_Sums), MessageKind::WarningMessage, texts::VerifyTitle);
        m_Verifies = m_Sums.State == SumsState::Usable;
        const std::optional<FileIdentity> FirstIdentity = m_Files.Identify(m_Filename);
        m_Output
            = m_ToOutput ? m_Files.StandardOutput() : m_Files.CreateBeside(Output, Permissions);
        if (!m_Output) throw MakeFailure(FailureKind::InvalidArgument);
        m_Total = ExactTotal(First.PieceCount, FirstLength);
        try {
            for (int Index = 0; Index < First.PieceCount; ++Index) {
                if (const std::optional<JoinOutcome> Stopped = JoinPiece(Index, First, FirstLength))
                    return *Stopped;
            }
        } catch (const HostFailure&) {
            // A piece that cannot be read stops the join after the pieces
            // checked before it, all of them.
            SendChecked();
            throw;
        }
        SendChecked();
        if (m_Verifies && m_WholeHash.Result() != *m_Sums.Joined)
            return Refuse(std::string(texts::JoinedMismatchBefore) + m_Sums.Path
                    + std::string(texts::JoinedMismatchAfter) + std::string(texts::NotJoined),
                MessageKind::WarningMessage, texts::VerifyTitle);
        // Without sums nothing vouches for pieces that a split replaced while
        // they were read: a first piece that is no longer the one read, or
        // sums that appeared meanwhile, tell of one.
        if (!m_Verifies
            && (m_Files.Identify(m_Filename) != FirstIdentity || m_Files.Identify(m_Sums.Path)))
            return Refuse(texts::SetChanged, MessageKind::WarningMessage, texts::VerifyTitle);
        // Asked once the joined bytes are known and checked: a set that
        // cannot be joined asks nothing, and the sums tell whether the file
        // at the name holds these bytes already.
        if (!m_ToOutput && !MayReplace(Output)) return Decline();
        // The bytes reach the device before the file takes its name, and the
        // name before the join says it is done.
        m_Output->Flush();
        m_Output->Close();
        m_Output->Commit();
        m_Output.reset();
        // The joined file stands: a stop that comes now waits for its name to
        // reach the device, and the join reports what it did.
        if (!m_ToOutput) m_Files.FlushFolder(FolderPart(Output), MoveRole::CleanUp);
        m_Host.SetCaption(std::string(texts::DoneCaption));
        return m_Verifies ? JoinOutcome::Verified : JoinOutcome::HeadersOnly;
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
    // Checks piece number Index of the set that First and FirstLength
    // describe, and copies it; returns the outcome when it stops the join.
    std::optional<JoinOutcome> JoinPiece(
        int Index, const PieceHeader& First, std::int64_t FirstLength)
    {
        const std::string PiecePath = PieceName(m_Filename, Index, m_Units);
        m_Host.SetCaption(std::string(texts::JoinCaption) + std::to_string(Index));
        std::unique_ptr<ReadFile> Piece = m_Files.OpenRead(PiecePath);
        const std::string HeaderBytes = Piece->Read(PieceHeaderSize);
        const PieceHeader Header = ReadPieceHeader(HeaderBytes);
        const std::int64_t Length = Piece->Length();
        if (const PieceProblem Problem = JudgePiece(Header, Length, Index, First, FirstLength);
            Problem != PieceProblem::None)
            return Refuse(PieceMessage(Problem, PiecePath));
        const std::optional<Digest> Listed
            = m_Verifies ? m_Sums.ForPiece(std::string(FileNamePart(PiecePath))) : std::nullopt;
        if (m_Verifies && !Listed) return RefuseUnverified(PiecePath);
        const Digest Expected = Listed.value_or(Digest {});
        // Everything after the header, to the end of the piece.
        const std::int64_t Data = Length - std::int64_t(PieceHeaderSize);
        if (Index == First.PieceCount - 1) m_Total = m_Done + Unsent() + Data;
        Hasher PieceHash;
        PieceHash.Add(HeaderBytes);
        m_Watcher.Piece = &PieceHash;
        if (!m_ToOutput || !m_Verifies) {
            CopyPiece(*Piece, Data, m_Verifies ? &m_Watcher : nullptr);
        } else if (Data <= LargestHeldPiece) {
            HoldPiece(*Piece, Data);
            if (PieceHash.Result() != Expected) return RefuseDamaged(PiecePath);
            PassHeld();
        } else {
            SendChecked();
            if (!WholePieceMatches(Piece, PiecePath, HeaderBytes, Expected))
                return RefuseDamaged(PiecePath);
            CopyPiece(*Piece, Data, &m_Watcher);
        }
        if (m_Verifies && PieceHash.Result() != Expected) return RefuseDamaged(PiecePath);
        return std::nullopt;
    }

    // Bytes that went to the standard output cannot be called back, so a
    // piece is matched against its line before any of its bytes go out. A
    // piece of up to LargestHeldPiece bytes is read once into memory, its
    // hash and the joined file's fed as it comes, and sent from there once
    // it matches: what goes out is exactly what was checked. The piece
    // before it, checked already, goes out meanwhile, a part after each
    // part read, so that the reader has bytes to take while this one is
    // read.
    void HoldPiece(ReadFile& Piece, std::int64_t Data)
    {
        m_Held.resize(std::size_t(Data));
        for (std::int64_t Read = 0; Read < Data;) {
            const std::int64_t Part = std::min(Data - Read, CopyPart);
            char* const At = m_Held.data() + Read;
            if (Piece.ReadInto(At, std::size_t(Part)) != std::size_t(Part))
                throw MakeFailure(FailureKind::UnexpectedEnd, Piece.Path());
            m_Watcher.See(std::string_view(At, std::size_t(Part)));
            Read += Part;
            SendPart();
        }
    }

    // The held piece has matched: what is left of the one before goes out,
    // and this one is next.
    void PassHeld()
    {
        SendChecked();
        std::swap(m_Held, m_Checked);
        m_CheckedSent = 0;
    }

    // The bytes of the checked piece that have not gone out yet.
    std::int64_t Unsent() const { return std::int64_t(m_Checked.size() - m_CheckedSent); }

    // Sends the next part of the checked piece, if any is left.
    void SendPart()
    {
        if (Unsent() == 0) return;
        const std::string_view Part
            = std::string_view(m_Checked).substr(m_CheckedSent, std::size_t(CopyPart));
        m_Output->Write(Part);
        m_CheckedSent += Part.size();
        m_Done += std::int64_t(Part.size());
        m_Host.SetProgress(m_Done, m_Total);
    }

    // Sends all that is left of the checked piece.
    void SendChecked()
    {
        while (Unsent() > 0)
            SendPart();
    }

    // A larger piece is read twice. Reads the rest of Piece, whose first
    // bytes were Header, and tells whether the whole matches Expected; then
    // opens it again, for the copy, past a header that must read the same.
    // The copy checks the bytes it moves once more, so that a piece changed
    // between the two reads is refused too, though after its bytes went out.
    bool WholePieceMatches(std::unique_ptr<ReadFile>& Piece, const std::string& PiecePath,
        const std::string& Header, const Digest& Expected)
    {
        Hasher Whole;
        Whole.Add(Header);
        HashRest(*Piece, Whole);
        if (Whole.Result() != Expected) return false;
        Piece = m_Files.OpenRead(PiecePath);
        return Piece->Read(PieceHeaderSize) == Header;
    }

    // In parts, so that the progress moves within a large piece on a slow
    // disk and a window can redraw meanwhile.
    void CopyPiece(ReadFile& Piece, std::int64_t Data, ByteWatcher* Watcher)
    {
        for (std::int64_t Copied = 0; Copied < Data;) {
            const std::int64_t Part = std::min(Data - Copied, CopyPart);
            if (m_Output->CopyFrom(Piece, Part, Watcher) != Part)
                throw MakeFailure(FailureKind::UnexpectedEnd, Piece.Path());
            Copied += Part;
            m_Done += Part;
            m_Host.SetProgress(m_Done, m_Total);
        }
    }

    // The bytes the join will copy, from the start: every piece but the
    // last is as long as the first. When the last cannot be read yet, it
    // counts as long as the others until the loop reaches it and tells why.
    std::int64_t ExactTotal(int PieceCount, std::int64_t FirstLength)
    {
        const std::int64_t Data = FirstLength - std::int64_t(PieceHeaderSize);
        if (PieceCount > 1) {
            try {
                const std::int64_t LastLength
                    = m_Files.OpenRead(PieceName(m_Filename, PieceCount - 1, m_Units))->Length();
                if (LastLength >= std::int64_t(PieceHeaderSize))
                    return Data * (PieceCount - 1) + LastLength - std::int64_t(PieceHeaderSize);
            } catch (const HostFailure&) {
            }
        }
        return Data * PieceCount;
    }

    // A joined file's name taken by another file is replaced only when the
    // user says so; one that the sums show to hold the joined bytes already
    // is replaced without a question. Without sums nothing tells, and the
    // user is asked.
    bool MayReplace(const std::string& Output)
    {
        if (!m_Files.Identify(Output)) return true;
        if (m_Sums.State == SumsState::Usable && HoldsJoinedBytes(Output)) return true;
        const std::string Question = std::string(texts::OutputTakenBefore) + Output
            + std::string(m_Sums.State == SumsState::Usable ? texts::OutputDiffersAfter
                                                            : texts::OutputTakenAfter);
        return m_Host.ShowMessage(
                   Question, MessageKind::ConfirmQuestion, std::string(texts::ReplaceTitle))
            == MessageAnswer::Yes;
    }

    // Output is as long as the joined file, and its sum is the joined
    // file's. Anything that cannot be read holds something else.
    bool HoldsJoinedBytes(const std::string& Output)
    {
        try {
            const std::unique_ptr<ReadFile> Existing = m_Files.OpenRead(Output);
            if (Existing->Length() != m_Done) return false;
            Hasher Sum;
            HashRest(*Existing, Sum);
            return Sum.Result() == *m_Sums.Joined;
        } catch (const HostFailure&) {
            return false;
        }
    }

    JoinOutcome Decline()
    {
        if (const std::optional<HostFailure> CleanUpFailure = Abandon())
            ReportFailure(m_Host, *CleanUpFailure);
        return JoinOutcome::NotJoined;
    }

    JoinOutcome RefuseDamaged(const std::string& PiecePath)
    {
        return Refuse(std::string(texts::PieceDamagedBefore) + PiecePath
                + std::string(texts::PieceDamagedMiddle) + m_Sums.Path + "'."
                + std::string(texts::NotJoined),
            MessageKind::WarningMessage, texts::VerifyTitle);
    }

    JoinOutcome RefuseUnverified(const std::string& PiecePath)
    {
        return Refuse(std::string(texts::PieceDamagedBefore) + PiecePath
                + std::string(texts::PieceNotInSumsMiddle) + m_Sums.Path
                + std::string(texts::PieceNotInSumsAfter) + std::string(texts::NotJoined),
            MessageKind::WarningMessage, texts::VerifyTitle);
    }

    JoinOutcome Refuse(std::string_view Text, MessageKind Kind = MessageKind::PlainMessage,
        std::string_view Title = {})
    {
        // The pieces checked before the one at fault go out whole first.
        SendChecked();
        const std::optional<HostFailure> CleanUpFailure = Abandon();
        m_Host.ShowMessage(std::string(Text), Kind, std::string(Title));
        if (CleanUpFailure) ReportFailure(m_Host, *CleanUpFailure);
        return JoinOutcome::NotJoined;
    }

    HostServices& m_Host;
    FileServices& m_Files;
    const std::string& m_Filename;
    const NameCharacters m_Units;
    std::unique_ptr<WrittenFile> m_Output;
    bool m_ToOutput = false;
    bool m_Verifies = false; // the set's sums are there to check it against
    std::string m_Held; // a piece read to be checked before it goes out
    std::string m_Checked; // the piece before it, checked, going out
    std::size_t m_CheckedSent = 0; // its bytes that went out
    SetSums m_Sums;
    Hasher m_WholeHash;
    PieceAndWholeHashes m_Watcher; // the piece's hash and the joined file's
    std::int64_t m_Done = 0;
    std::int64_t m_Total = 0;
};

JoinOutcome RunJoin(
    HostServices& Host, const std::string& Filename, const std::string& Folder, JoinTarget Target)
{
    Joiner Join(Host, Filename);
    try {
        return WithMemoryAsFailure([&] { return Join.Run(Folder, Target); });
    } catch (const HostFailure& Failure) {
        const std::optional<HostFailure> CleanUpFailure = Join.Abandon();
        ReportFailure(Host, Failure);
        if (CleanUpFailure) ReportFailure(Host, *CleanUpFailure);
        return JoinOutcome::NotJoined;
    } catch (const Interrupted&) {
        if (const std::optional<HostFailure> CleanUpFailure = Join.Abandon())
            ReportFailure(Host, *CleanUpFailure);
        throw;
    }
}

} // namespace

JoinOutcome AssembleFile(HostServices& Host, const std::string& Filename)
{
    return AssembleFileInto(Host, Filename, {});
}

JoinOutcome AssembleFileInto(
    HostServices& Host, const std::string& Filename, const std::string& Folder)
{
    // What a stopped split left is put right before anything is asked.
    if (!RecoverSetFor(Host, Filename)) return JoinOutcome::NotJoined;
    if (Host.ShowMessage(std::string(texts::JoinQuestion), MessageKind::ConfirmQuestion,
            std::string(texts::JoinTitle))
        != MessageAnswer::Yes)
        return JoinOutcome::NotJoined;
    return RunJoin(Host, Filename, Folder, JoinTarget::File);
}

JoinOutcome AssembleFileToOutput(HostServices& Host, const std::string& Filename)
{
    if (!RecoverSetFor(Host, Filename)) return JoinOutcome::NotJoined;
    return RunJoin(Host, Filename, {}, JoinTarget::StandardOutput);
}

} // namespace fettarola
