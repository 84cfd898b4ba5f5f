// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_set.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/intent_record.h"
#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "host/failures.h"

#include <charconv>

namespace fettarola {

namespace {

// Rewrites Caption in place: a split writes one for every block, and
// the text outgrows the short-string buffer.
void StepCaption(const SplitStep& Step, const CaptionTexts& Texts, std::string& Caption)
{
    char Digits[24];
    Caption.assign(Texts.Start);
    Caption.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Step.PieceNumber).ptr);
    Caption += " (";
    Caption.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Step.Fill / 1024).ptr);
    Caption.append(Texts.End);
}

} // namespace

CaptionTexts::CaptionTexts()
    : Start(texts::SplitCaption)
    , End(texts::SplitCaptionEnd)
{
}

SplitSet::SplitSet(HostServices& Host, const std::string& Filename)
    : m_Host(Host)
    , m_Files(Host.Files())
    , m_Filename(Filename)
    , m_Units(m_Files.CharactersOfNames())
{
}

SplitSet::~SplitSet() = default;

bool SplitSet::NameLongEnough()
{
    if (CharacterCount(FileNamePart(m_Filename), m_Units) >= NameTailSize) return true;
    return Refuse(texts::NameTooShort, MessageKind::WarningMessage, texts::NameTitle);
}

void SplitSet::PlaceIn(const std::string& Folder)
{
    m_PieceBase = Folder.empty() ? m_Filename : PathInFolder(Folder, FileNamePart(m_Filename));
}

std::string SplitSet::HeaderTailFor(const std::string& NameTail) const
{
    std::string HeaderTail = m_Files.HeaderTailFor(NameTail);
    if (HeaderTail.size() != NameTailSize)
        throw MakeFailure(FailureKind::InvalidArgument, m_Filename);
    return HeaderTail;
}

bool SplitSet::HoldSet(const std::string& HeaderTail)
{
    m_Names.emplace(m_Host, m_Filename, m_PieceBase, HeaderTail);
    const std::string& FirstPiece = m_Names->FirstPiece();
    try {
        m_Record = m_Files.HoldIntentRecord(IntentRecordPath(FirstPiece));
    } catch (const HostFailure& Failure) {
        // The user knows the set's names, not its record's.
        throw MakeFailure(FailureKind(Failure.Number), FirstPiece);
    }
    if (!m_Record)
        return Refuse(BusyMessage(FirstPiece), MessageKind::WarningMessage, texts::SetBusyTitle);
    RecoveryResult Recovered;
    try {
        Recovered = PutRight(m_Files, *m_Record, FolderPart(FirstPiece), RecordAfter::KeepEmpty);
    } catch (...) {
        // A record that could not be read is kept for a run that can.
        m_Record.reset();
        throw;
    }
    if (!Recovered.Failures.empty()) {
        // What the record says is not done yet: nothing new may start.
        m_Record.reset();
        for (const HostFailure& Failure : Recovered.Failures)
            ReportFailure(m_Host, Failure);
        return false;
    }
    if (Recovered.Done != Recovery::None)
        m_Host.ShowMessage(RecoveryMessage(Recovered.Done, FirstPiece), MessageKind::PlainMessage);
    return true;
}

bool SplitSet::StartSums(SumsChoice Sums, std::uint32_t Permissions)
{
    if (Sums == SumsChoice::Skip) return true;
    const SumsAtName There = m_Names->LookAtSumsName();
    if (There == SumsAtName::Kept) return false;
    if (There == SumsAtName::OwnSet) KeepEarlierSums();
    m_Written.Sums = MakeFile(m_Names->SumsPath(), Permissions, Placement::Temporary);
    return true;
}

// The earlier sums file of this set is kept beside it until the commit is
// over: the rollback puts it back from this copy.
void SplitSet::KeepEarlierSums()
{
    const std::string& SumsPath = m_Names->SumsPath();
    const std::unique_ptr<ReadFile> Earlier = m_Files.OpenRead(SumsPath);
    std::string Bytes = Earlier->Read(LargestSumsFile + 1);
    m_Written.SumsCopy = MakeFile(
        m_Files.TemporaryBeside(SumsPath), Earlier->Permissions(), Placement::TargetWhenFree);
    m_Written.SumsCopy->Write(Bytes);
    m_Written.SumsCopy->Close();
}

WrittenFile& SplitSet::MakePiece(int Number, std::uint32_t Permissions)
{
    // The first piece takes its name last of all, so that a set is never
    // seen with its first piece and without the rest.
    const Placement Where = Number == 0 ? Placement::Temporary : Placement::TargetWhenFree;
    m_Written.Pieces.push_back(
        MakeFile(PieceName(m_PieceBase, Number, m_Units), Permissions, Where));
    return *m_Written.Pieces.back();
}

void SplitSet::LeaveRoomForHeader(WrittenFile& Piece)
{
    Piece.Write(std::string(PieceHeaderSize, '\0'));
}

void SplitSet::AddPieceSum(const WrittenFile& Piece, const Digest& Sum)
{
    m_PieceSums.push_back({ std::string(FileNamePart(Piece.Target())), Sum });
}

// Each caption counts only bytes that are now in place, so the caption
// never runs ahead of the disk.
void SplitSet::BytesPlaced(std::int64_t Bytes, std::int64_t Total)
{
    m_Done += Bytes;
    for (const SplitStep& Step : m_Waiting) {
        StepCaption(Step, m_CaptionTexts, m_Caption);
        m_Host.SetCaption(m_Caption);
    }
    m_Waiting.clear();
    m_Host.SetProgress(m_Done, Total);
}

bool SplitSet::Complete(int PieceFiles)
{
    if (m_Written.Sums) WriteSums();
    WriteHeaders();
    // Once the new set stands, the earlier set's pieces numbered past it
    // go, and so does the sums file of another source's set it replaced:
    // both would describe pieces that are no longer there.
    std::vector<std::string> Stale
        = StaleNames(m_Files, m_PieceBase, PieceFiles, m_Names->StaleTails());
    if (std::optional<std::string> Other = m_Names->ReplacedSums())
        Stale.push_back(std::move(*Other));
    m_Commit.Make(m_Files, *m_Record, m_Written, std::move(Stale), FolderPart(m_PieceBase));
    return Finish();
}

// The joined file's line first, then the pieces' in order.
void SplitSet::WriteSums()
{
    std::vector<SumsLine> Lines;
    Lines.push_back({ std::string(FileNamePart(m_Filename)), m_SourceHash.Result() });
    Lines.insert(Lines.end(), m_PieceSums.begin(), m_PieceSums.end());
    m_Written.Sums->Write(ComposeSums(Lines));
    m_Written.Sums->Close();
}

// The pieces' data and the sums reach the device, then the headers are
// written and reach it too: no piece ever bears a header over data that
// a power cut could lose. Flushing the set at once costs the device one
// round trip where a flush per piece would cost a thousand.
void SplitSet::WriteHeaders()
{
    std::vector<WrittenFile*> Written;
    for (const std::unique_ptr<WrittenFile>& Piece : m_Written.Pieces)
        Written.push_back(Piece.get());
    std::vector<WrittenFile*> WithSums = Written;
    if (m_Written.Sums) WithSums.push_back(m_Written.Sums.get());
    const std::string Folder = FolderPart(m_PieceBase);
    m_Files.FlushAll(WithSums, Folder);
    for (std::size_t Number = 0; Number < m_Written.Pieces.size(); ++Number) {
        m_Written.Pieces[Number]->WriteAt(0, m_Headers[Number]);
        m_Written.Pieces[Number]->Close();
    }
    m_Files.FlushAll(Written, Folder);
}

// The new set stands: "Terminato", then what its clean-up could not do.
// While anything was left, the record stays for the next run to finish.
bool SplitSet::Finish()
{
    LetGo(m_Commit.LateFailures);
    m_Host.SetCaption(std::string(texts::DoneCaption));
    for (const HostFailure& Failure : m_Commit.LateFailures)
        ReportFailure(m_Host, Failure);
    return true;
}

std::vector<HostFailure> SplitSet::Abandon() noexcept
{
    if (m_Commit.Standing()) return {};
    std::vector<HostFailure> Failures;
    if (m_Commit.UnderWay()) {
        // The plan's rollback takes care of every file: a handle that goes
        // now removes at most a temporary that is gone already.
        Failures = m_Commit.RollBack(m_Files);
        m_Written.SumsCopy.reset();
        m_Written.Sums.reset();
        m_Written.Pieces.clear();
    } else {
        const auto Discard = [&](std::unique_ptr<WrittenFile>& File) {
            if (!File) return;
            try {
                File->Discard();
            } catch (const HostFailure& Failure) {
                Failures.push_back(Failure);
            } catch (...) {
            }
            File.reset();
        };
        Discard(m_Written.SumsCopy);
        Discard(m_Written.Sums);
        for (auto Piece = m_Written.Pieces.rbegin(); Piece != m_Written.Pieces.rend(); ++Piece)
            Discard(*Piece);
        m_Written.Pieces.clear();
    }
    LetGo(Failures);
    return Failures;
}

// Lets go of the set: its record goes with it unless Failures left
// something for the next run to finish.
void SplitSet::LetGo(std::vector<HostFailure>& Failures) noexcept
{
    if (!m_Record) return;
    if (Failures.empty()) {
        try {
            m_Record->Remove();
        } catch (const HostFailure& Failure) {
            Failures.push_back(Failure);
        } catch (...) {
        }
    }
    m_Record.reset();
}

// A new file, noted in the record before a byte goes into it, so that a
// run stopped while it writes leaves nothing the next one does not know.
std::unique_ptr<WrittenFile> SplitSet::MakeFile(
    const std::string& Target, std::uint32_t Permissions, Placement Where)
{
    std::unique_ptr<WrittenFile> File = m_Files.CreateBeside(Target, Permissions, Where);
    m_Record->Append(MadeNote(File->Name()));
    return File;
}

bool SplitSet::RefusePieceAtSource()
{
    return Refuse(texts::PieceWouldOverwriteSource, MessageKind::WarningMessage, texts::NameTitle);
}

// The message comes once everything written is gone.
bool SplitSet::Refuse(std::string_view Text, MessageKind Kind, std::string_view Title)
{
    const std::vector<HostFailure> Failures = Abandon();
    m_Host.ShowMessage(std::string(Text), Kind, std::string(Title));
    for (const HostFailure& Failure : Failures)
        ReportFailure(m_Host, Failure);
    return false;
}

bool RunSplit(HostServices& Host, SplitSet& Split, const std::function<bool()>& Run)
{
    try {
        const bool Done = WithMemoryAsFailure(Run);
        // A refusal that came before anything was written still lets go of
        // the set.
        if (!Done) {
            for (const HostFailure& Failure : Split.Abandon())
                ReportFailure(Host, Failure);
        }
        return Done;
    } catch (const HostFailure& Failure) {
        const std::vector<HostFailure> CleanUpFailures = Split.Abandon();
        ReportFailure(Host, Failure);
        for (const HostFailure& Later : CleanUpFailures)
            ReportFailure(Host, Later);
        return false;
    } catch (const Interrupted&) {
        for (const HostFailure& Later : Split.Abandon())
            ReportFailure(Host, Later);
        throw;
    }
}

} // namespace fettarola
