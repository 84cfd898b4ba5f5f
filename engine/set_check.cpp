// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/set_check.h"

namespace fettarola {

namespace {

// Reads the piece at Path: its header and length and, when Sum is given, the
// hash of all its bytes, its data also going into Whole when given.
PieceReport ReadPiece(FileServices& Files, int Number, const std::string& Path,
    std::optional<Digest>* Sum = nullptr, Hasher* Whole = nullptr)
{
    PieceReport Report;
    Report.Number = Number;
    Report.Path = Path;
    try {
        const std::unique_ptr<ReadFile> Piece = Files.OpenRead(Path);
        // A piece shorter than 16 bytes returns fewer bytes, and ReadPieceHeader then reports no
        // magic.
        const std::string HeaderBytes = Piece->Read(PieceHeaderSize);
        Report.Header = ReadPieceHeader(HeaderBytes);
        Report.Length = Piece->Length();
        if (Sum != nullptr) {
            // The piece's hash covers its header and every byte after it, as its line in the sums
            // file does.
            Hasher PieceHash;
            PieceHash.Add(HeaderBytes);
            // Only the data counts into the joined file: the part of a header
            // that a short piece holds counts as data of none.
            PieceAndWholeHashes Both;
            Both.Piece = &PieceHash;
            if (HeaderBytes.size() == PieceHeaderSize) Both.Whole = Whole;
            ReadRest(*Piece, Both);
            *Sum = PieceHash.Result();
        }
    } catch (const HostFailure& Failure) {
        // A failure to open or to read lands here, and Sum keeps no value.
        Report.Length = -1;
        Report.Problem = PieceProblem::Unreadable;
        Report.Detail = Failure.Description;
    }
    return Report;
}

// Judges a piece that passed the header's checks against the sums file.
PieceProblem AgainstSums(
    const SetSums& Sums, const PieceReport& Piece, const std::optional<Digest>& Sum)
{
    // Sums are looked up by file name alone, not by folder.
    const std::optional<Digest> Expected = Sums.ForPiece(std::string(FileNamePart(Piece.Path)));
    if (!Expected) return PieceProblem::NotInSums;
    return Sum == Expected ? PieceProblem::None : PieceProblem::Damaged;
}

} // namespace

bool SetReport::JoinWouldSucceed() const
{
    // Every condition below must hold. A set without a sums file can still be joined; only a sums
    // file that is present but unusable blocks the join.
    if (Problem != SetProblem::None) return false;
    if (Sums.State != SumsState::Absent && Sums.State != SumsState::Usable) return false;
    if (JoinedMismatch) return false;
    for (const PieceReport& Piece : Pieces) {
        if (Piece.Problem != PieceProblem::None) return false;
    }
    return true;
}

// What a temporary holds: a piece, a sums file, or something else.
TemporaryReport ReadTemporary(FileServices& Files, const std::string& Path)
{
    // When the file cannot be read, the failure is swallowed: the report keeps no magic and Sums
    // stays false.
    TemporaryReport Report;
    Report.Path = Path;
    try {
        // 34 bytes hold a sums line's start: 32 characters of digest text and two blanks. The
        // header needs only the first 16.
        const std::string Start = Files.OpenRead(Path)->Read(34);
        Report.Header = ReadPieceHeader(Start);
        Report.Sums
            = Start.size() == 34 && DigestFromText(Start.substr(0, 32)) && Start.substr(32) == "  ";
    } catch (const HostFailure&) {
    }
    return Report;
}

SetReport CheckSet(FileServices& Files, const std::string& FirstPiece)
{
    SetReport Report;
    // Recovery runs before anything is read, so files a stopped split left behind are put right
    // rather than reported as damage.
    const SetRecovery Recovered = RecoverSet(Files, FirstPiece);
    Report.Recovered = Recovered.Done;
    if (Recovered.State != SetState::Ready) {
        Report.Problem
            = Recovered.State == SetState::Busy ? SetProblem::Busy : SetProblem::NotPutRight;
        // Only the first failure is kept as the detail.
        if (!Recovered.Failures.empty()) Report.Detail = Recovered.Failures.front().Description;
        return Report;
    }
    // Whatever stops the check, what is left in the folder that no record
    // accounts for is told.
    for (const std::string& Path : Files.TemporariesIn(FolderPart(FirstPiece)))
        Report.Temporaries.push_back(ReadTemporary(Files, Path));
    const NameCharacters Units = Files.CharactersOfNames();
    // A name under three characters has no tail to replace with a piece number.
    if (CharacterCount(FirstPiece, Units) < NameTailSize) {
        Report.Problem = SetProblem::FirstUnreadable;
        return Report;
    }
    const PieceReport First = ReadPiece(Files, 0, FirstPiece);
    Report.First = First.Header;
    if (First.Problem == PieceProblem::Unreadable) {
        Report.Problem = SetProblem::FirstUnreadable;
        Report.Detail = First.Detail;
        return Report;
    }
    if (!First.Header.HasMagic) {
        Report.Problem = SetProblem::FirstNotSplit;
        return Report;
    }
    // Magic is checked first, then the number, then the fields' form, so each refusal names the
    // first check that failed.
    if (First.Header.PieceNumber != 0) {
        Report.Problem = SetProblem::NotFirstPiece;
        return Report;
    }
    if (!First.Header.FieldsWellFormed) {
        Report.Problem = SetProblem::FirstDamaged;
        return Report;
    }
    if (!FirstPieceCanBeJoined(First.Header)) {
        Report.Problem = SetProblem::CannotBeJoined;
        return Report;
    }
    const std::optional<std::string> Tail = JoinedTail(Files, First.Header);
    if (!Tail) {
        Report.Problem = SetProblem::TailNotSpelled;
        return Report;
    }
    Report.Output = JoinedName(FirstPiece, *Tail, Units);
    // No return here: the problem is recorded, and the pieces are still read and reported.
    if (OutputLeadsToPiece(Files, FirstPiece, Report.Output, First.Header.PieceCount))
        Report.Problem = SetProblem::OutputLeadsToPiece;

    // The pieces are numbered 0 to Count - 1, as the first piece's header counts them.
    const int Count = First.Header.PieceCount;
    Report.Sums = ReadSetSums(Files, FirstPiece, Report.Output, Count);
    // Hashes are taken only when the sums file can be used. ReadPiece feeds Whole only then too,
    // since Whole is filled inside its Sum branch.
    const bool Verifies = Report.Sums.State == SumsState::Usable;
    Hasher Whole;
    bool AllWhole = true;
    for (int Number = 0; Number < Count; ++Number) {
        std::optional<Digest> Sum;
        PieceReport Piece = ReadPiece(
            Files, Number, PieceName(FirstPiece, Number, Units), Verifies ? &Sum : nullptr, &Whole);
        // JudgePiece sees only readable pieces, and AgainstSums only the pieces JudgePiece passed.
        if (Piece.Problem == PieceProblem::None)
            Piece.Problem
                = JudgePiece(Piece.Header, Piece.Length, Number, First.Header, First.Length);
        if (Piece.Problem == PieceProblem::None && Verifies)
            Piece.Problem = AgainstSums(Report.Sums, Piece, Sum);
        AllWhole = AllWhole && Piece.Problem == PieceProblem::None;
        Report.Pieces.push_back(std::move(Piece));
    }
    // Whole holds the whole joined data only when every piece passed, so the joined sum is
    // compared only then.
    Report.JoinedMismatch = Verifies && AllWhole && Whole.Result() != *Report.Sums.Joined;
    // Every number up to 999 is tried, so any piece past the count is found. Whole is not passed,
    // and these bytes never count into the joined file.
    for (int Number = Count; Number <= MaxPieceCount; ++Number) {
        const std::string Path = PieceName(FirstPiece, Number, Units);
        // A number whose name leads to no file is skipped.
        if (!Files.Identify(Path)) continue;
        std::optional<Digest> Sum;
        PieceReport Piece = ReadPiece(Files, Number, Path, Verifies ? &Sum : nullptr);
        // With Count 3, a 16-byte file named as piece 003 whose header also numbers it 3 is the
        // header-only piece and goes to Extra. Any other file at or past Count is BeyondCount.
        if (Number == Count && Piece.Header.HasMagic && Piece.Header.PieceNumber == Count
            && Piece.Length == std::int64_t(PieceHeaderSize)) {
            // The join never reads it: a line that does not match is told,
            // and changes nothing.
            if (Verifies && Report.Sums.ForPiece(std::string(FileNamePart(Path))))
                Piece.Problem = AgainstSums(Report.Sums, Piece, Sum);
            Report.Extra = std::move(Piece);
            continue;
        }
        Piece.Problem = PieceProblem::BeyondCount;
        Report.Beyond.push_back(std::move(Piece));
    }
    return Report;
}

} // namespace fettarola
