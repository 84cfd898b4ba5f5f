#include "engine/split_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/split_cursor.h"
#include "host/failures.h"

#include <charconv>
#include <limits>

namespace fettarola {

namespace {

// Bytes wait in the source until this many are due, so that a large
// split costs few system calls; the caption still moves block by block.
constexpr std::int64_t MoveThreshold = 1 << 20;

void MoveBytes(FileServices& Files, std::int64_t Count, const std::string& Source)
{
    if (Count > 0 && Files.Copy(FileNumber::Read, FileNumber::Written, Count) != Count)
        throw MakeFailure(FailureKind::UnexpectedEnd, Source);
}

// Rewrites Caption in place: a split writes one for every block, and
// the text outgrows the short-string buffer.
void StepCaption(const SplitStep& Step, std::string& Caption)
{
    char Digits[24];
    Caption.assign(texts::SplitCaption);
    Caption.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Step.PieceNumber).ptr);
    Caption += " (";
    Caption.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Step.Fill / 1024).ptr);
    Caption += " Kb)";
}

// A piece's name may already lead to the source (its own name when the
// source ends in three digits, or a link): writing that piece would
// destroy what is being read.
bool PieceLeadsToSource(FileServices& Files, const std::string& Filename, int PieceFiles)
{
    const FileIdentity Source = Files.Identify(FileNumber::Read);
    for (int Number = 0; Number < PieceFiles; ++Number) {
        if (Files.Identify(PieceName(Filename, Number)) == Source) return true;
    }
    return false;
}

bool Refuse(
    HostServices& Host, std::string_view Text, MessageKind Kind, std::string_view Title = {})
{
    Host.Files().Release(FileNumber::Read);
    Host.ShowMessage(std::string(Text), Kind, std::string(Title));
    return false;
}

bool WritePieces(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    FileServices& Files = Host.Files();
    if (FileNamePart(Filename).size() < NameTailSize)
        return Refuse(Host, texts::NameTooShort, MessageKind::WarningMessage, texts::NameTitle);

    Files.Open(FileNumber::Read, Filename);
    std::int64_t SourceLength = Files.Length(FileNumber::Read);
    const std::int64_t PieceSize = std::int64_t(FileSize) * 1024;
    if (PieceSize > std::numeric_limits<std::int32_t>::max())
        throw MakeFailure(FailureKind::Overflow);
    if (PieceSize < BlockSize) throw MakeFailure(FailureKind::InvalidArgument);
    if (!(SourceLength > PieceSize))
        return Refuse(Host, texts::TooSmall, MessageKind::WarningMessage, texts::SizeTitle);

    const PieceHeader Earlier = ReadPieceHeader(Files.Read(FileNumber::Read, PieceHeaderSize));
    Files.Close(FileNumber::Read);
    if (Earlier.HasMagic) return Refuse(Host, texts::AlreadySplit, MessageKind::PlainMessage);

    Files.Open(FileNumber::Read, Filename);
    SourceLength = Files.Length(FileNumber::Read);
    // Taken on 64 bits, so that a source of 2 GiB or more is told to
    // take a larger size rather than overflowing.
    if (SourceLength >= std::int64_t(MaxPieceCount) * PieceSize)
        return Refuse(Host, texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
    if (SourceLength > std::numeric_limits<std::int32_t>::max())
        throw MakeFailure(FailureKind::Overflow, Filename);
    const int PieceCount = int(SourceLength / PieceSize) + 1;
    SplitCursor Cursor(SourceLength, PieceSize);
    if (PieceLeadsToSource(Files, Filename, Cursor.PieceFiles()))
        return Refuse(
            Host, texts::PieceWouldOverwriteSource, MessageKind::WarningMessage, texts::NameTitle);

    const std::string NameTail = NameTailOf(Filename);
    Files.Open(FileNumber::Written, PieceName(Filename, 0));
    Files.Write(FileNumber::Written, BuildPieceHeader(0, PieceCount, NameTail));
    std::int64_t Pending = 0;
    std::string Caption;
    while (!Cursor.AtEnd()) {
        const SplitStep Step = Cursor.Next();
        StepCaption(Step, Caption);
        Host.SetCaption(Caption);
        Pending += Step.IntoCurrent;
        if (Step.ClosesPiece) {
            MoveBytes(Files, Pending, Filename);
            Files.Close(FileNumber::Written);
            const int Next = Step.PieceNumber + 1;
            Files.Open(FileNumber::Written, PieceName(Filename, Next));
            Files.Write(FileNumber::Written, BuildPieceHeader(Next, PieceCount, NameTail));
            Pending = Step.BlockLength - Step.IntoCurrent;
        } else if (Pending >= MoveThreshold) {
            MoveBytes(Files, Pending, Filename);
            Pending = 0;
        }
    }
    MoveBytes(Files, Pending, Filename);
    Host.SetCaption(std::string(texts::DoneCaption));
    Files.Close(FileNumber::Written);
    Files.Close(FileNumber::Read);
    return true;
}

} // namespace

bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    try {
        return WithMemoryAsFailure([&] { return WritePieces(Host, Filename, FileSize); });
    } catch (const HostFailure& Failure) {
        Host.Files().Release(FileNumber::Read);
        Host.Files().Release(FileNumber::Written);
        ReportFailure(Host, Failure);
        return false;
    }
}

} // namespace fettarola
