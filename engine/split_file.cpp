// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/split_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/intent_record.h"
#include "engine/piece_header.h"
#include "engine/set_sums.h"
#include "engine/split_cursor.h"
#include "engine/sums_file.h"
#include "host/failures.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <memory>
#include <vector>

namespace fettarola {

namespace {

// Bytes wait in the source until this many are due, so that a large split
// costs few system calls. Small enough that on a slow stick (5 MB/s) the
// caption and the window still move several times a second.
constexpr std::int64_t MoveThreshold = 512 * 1024;

// A stream is read this many bytes at a time: whole blocks, so that the
// pieces are cut where a file's would be, and few calls.
constexpr std::size_t StreamChunk = 50 * BlockSize;

// A stream has no permissions to pass on: its pieces get what the umask
// allows a new file.
constexpr std::uint32_t StreamPermissions = 0666;

// The caption's texts in the user's language, looked up once for a split
// rather than for each of its blocks.
struct CaptionTexts {
    std::string Start { texts::SplitCaption };
    std::string End { texts::SplitCaptionEnd };
};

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

// What bears the names the new set will take, before anything is written.
struct NamesSurvey {
    // The first of the new set's names taken by anything but a piece of an
    // earlier split of this source, and what it holds.
    std::optional<std::string> Foreign;
    PieceHeader ForeignHeader;
    // One of the names leads to the source (a link): refused, as a piece
    // would take the source's place there.
    bool LeadsToSource = false;
};

class Splitter {
public:
    Splitter(HostServices& Host, const std::string& Filename)
        : m_Host(Host)
        , m_Files(Host.Files())
        , m_Filename(Filename)
        , m_Units(m_Files.CharactersOfNames())
    {
    }

    bool Run(std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
    {
        if (CharacterCount(FileNamePart(m_Filename), m_Units) < NameTailSize)
            return Refuse(texts::NameTooShort, MessageKind::WarningMessage, texts::NameTitle);
        // Pieces are named after the source, in its folder or in the one asked for.
        m_PieceBase = Folder.empty() ? m_Filename : PathInFolder(Folder, FileNamePart(m_Filename));

        std::unique_ptr<ReadFile> Source = m_Files.OpenRead(m_Filename);
        std::int64_t SourceLength = Source->Length();
        if (PieceSize < BlockSize || PieceSize > LargestPieceSize)
            throw MakeFailure(FailureKind::InvalidArgument);
        if (!(SourceLength > PieceSize))
            return Refuse(texts::TooSmall, MessageKind::WarningMessage, texts::SizeTitle);

        const PieceHeader Earlier = ReadPieceHeader(Source->Read(PieceHeaderSize));
        Source.reset();
        if (Earlier.HasMagic) return Refuse(texts::AlreadySplit, MessageKind::PlainMessage);

        Source = m_Files.OpenRead(m_Filename);
        SourceLength = Source->Length();
        if (SourceLength >= std::int64_t(MaxPieceCount) * PieceSize)
            return Refuse(texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
        const int PieceCount = int(SourceLength / PieceSize) + 1;
        SplitCursor Cursor(SourceLength, PieceSize);
        m_SourceIdentity = Source->Identity();
        const std::string NameTail = NameTailOf(m_Filename, m_Units);
        if (SourceIsAPiece(NameTail, Cursor)) return RefusePieceAtSource();
        // The header holds the tail as the platform stores names there: one
        // byte a character, whatever the characters take in a path.
        const std::string HeaderTail = m_Files.HeaderTailFor(NameTail);
        if (HeaderTail.size() != NameTailSize)
            throw MakeFailure(FailureKind::InvalidArgument, m_Filename);

        const FileStamp StampAtStart = Source->Stamp();
        if (!HoldSet()) return false;
        const int PieceFiles = Cursor.PieceFiles();
        const NamesSurvey Survey = SurveyNames(PieceFiles, HeaderTail);
        if (Survey.LeadsToSource) return RefusePieceAtSource();
        if (Survey.Foreign && !MayReplace(*Survey.Foreign, Survey.ForeignHeader)) return false;
        m_StaleTails = { HeaderTail };
        if (Survey.Foreign && Survey.ForeignHeader.HasMagic)
            m_StaleTails.push_back(Survey.ForeignHeader.NameTail);

        const std::uint32_t Permissions = Source->Permissions();
        // The sums file is made first, so that a name it cannot take stops the
        // split before anything is copied; it is filled last.
        m_SumsPath = FolderPart(m_PieceBase) + std::string(FileNamePart(m_Filename))
            + std::string(SumsExtension);
        if (Sums == SumsChoice::Write) {
            if (!MayTakeSumsName()) return false;
            m_SumsFile = MakeFile(m_SumsPath, Permissions, Placement::Temporary);
        }
        m_Watcher.Whole = &m_SourceHash;
        m_Total = SourceLength;
        if (!StartPiece(0, PieceCount, HeaderTail, Permissions)) return RefusePieceAtSource();
        std::int64_t Pending = 0;
        while (!Cursor.AtEnd()) {
            const SplitStep Step = Cursor.Next();
            m_Waiting.push_back(Step);
            Pending += Step.IntoCurrent;
            if (Step.ClosesPiece) {
                MoveBytes(*Source, Pending);
                FinishPiece();
                if (!StartPiece(Step.PieceNumber + 1, PieceCount, HeaderTail, Permissions))
                    return RefusePieceAtSource();
                Pending = Step.BlockLength - Step.IntoCurrent;
            } else if (Pending >= MoveThreshold) {
                MoveBytes(*Source, Pending);
                Pending = 0;
            }
        }
        MoveBytes(*Source, Pending);
        FinishPiece();
        // A source written to while it was read gives pieces of no one
        // version of it: they never take their names.
        if (Source->Stamp() != StampAtStart || m_Files.Identify(m_Filename) != m_SourceIdentity)
            return Refuse(texts::SourceChanged, MessageKind::WarningMessage);
        if (!MayReplaceSameNamedSet(Folder)) return false;
        if (m_SumsFile) WriteSums();
        WriteHeaders();
        CommitPieces(StaleNames(PieceFiles, Survey));
        return Finish();
    }

    // The same from a stream, whose length is known only at its end: the
    // pieces are cut exactly as a file of the same bytes would be, each
    // piece's header and sum waiting until the count is known. A name taken
    // by another file is found as its piece is started. A stream that turns
    // out too short, or too long for 999 pieces, is refused once that is
    // known, and every piece written is removed.
    bool RunStream(
        ReadFile& Stream, std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
    {
        if (CharacterCount(FileNamePart(m_Filename), m_Units) < NameTailSize)
            return Refuse(texts::NameTooShort, MessageKind::WarningMessage, texts::NameTitle);
        if (PieceSize < BlockSize || PieceSize > LargestPieceSize)
            throw MakeFailure(FailureKind::InvalidArgument);
        m_PieceBase = Folder.empty() ? m_Filename : PathInFolder(Folder, FileNamePart(m_Filename));
        const std::string HeaderTail = m_Files.HeaderTailFor(NameTailOf(m_Filename, m_Units));
        if (HeaderTail.size() != NameTailSize)
            throw MakeFailure(FailureKind::InvalidArgument, m_Filename);
        m_HeaderTail = HeaderTail;
        m_StaleTails = { HeaderTail };
        m_SumsPath = FolderPart(m_PieceBase) + std::string(FileNamePart(m_Filename))
            + std::string(SumsExtension);
        if (!HoldSet()) return false;
        if (Sums == SumsChoice::Write) {
            if (!MayTakeSumsName()) return false;
            m_SumsFile = MakeFile(m_SumsPath, StreamPermissions, Placement::Temporary);
        }

        SplitCursor Cursor(LargestPieceSize, PieceSize);
        // As for a file: 999 pieces hold less than this; the header-only
        // piece that may follow the last is numbered 999.
        const std::int64_t Ceiling = std::int64_t(MaxPieceCount) * PieceSize;
        if (!StartStreamPiece(0)) return false;
        std::vector<char> Buffer(StreamChunk);
        bool Ended = false;
        while (!Ended) {
            const std::string_view Chunk(
                Buffer.data(), Stream.ReadInto(Buffer.data(), Buffer.size()));
            Ended = Chunk.size() < StreamChunk;
            if (m_Done == 0 && ReadPieceHeader(Chunk).HasMagic)
                return Refuse(texts::AlreadySplit, MessageKind::PlainMessage);
            if (m_SumsFile) m_SourceHash.Add(Chunk);
            std::size_t From = 0;
            for (std::size_t At = 0; At < Chunk.size();) {
                const auto Length
                    = std::int32_t(std::min<std::size_t>(BlockSize, Chunk.size() - At));
                const SplitStep Step = Cursor.Next(Length);
                m_Waiting.push_back(Step);
                if (Step.ClosesPiece) {
                    PutStreamBytes(
                        std::string_view(Chunk).substr(From, At + Step.IntoCurrent - From));
                    From = At + std::size_t(Step.IntoCurrent);
                    m_Pieces.back()->Close();
                    if (m_Done >= Ceiling)
                        return Refuse(
                            texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
                    if (!StartStreamPiece(int(m_Pieces.size()))) return false;
                }
                At += std::size_t(Length);
            }
            PutStreamBytes(Chunk.substr(From));
            if (m_Done >= Ceiling)
                return Refuse(texts::TooManyPieces, MessageKind::WarningMessage, texts::SizeTitle);
        }
        m_Pieces.back()->Close();
        if (!(m_Done > PieceSize))
            return Refuse(texts::TooSmall, MessageKind::WarningMessage, texts::SizeTitle);

        // The count is known: every piece's header, and its sum, which
        // covers the header and so can only be made now, from the bytes
        // read back. The pieces are independent: two threads read them, each
        // every other piece, while the stream's writer no longer needs the
        // processors.
        const int PieceCount = int(m_Done / PieceSize) + 1;
        for (std::size_t Number = 0; Number < m_Pieces.size(); ++Number)
            m_Headers.push_back(BuildPieceHeader(int(Number), PieceCount, HeaderTail));
        if (m_SumsFile) {
            std::vector<Digest> Found(m_Pieces.size());
            const auto HashPieces = [&](std::size_t First) {
                for (std::size_t Number = First; Number < m_Pieces.size(); Number += 2) {
                    Hasher PieceHash;
                    PieceHash.Add(m_Headers[Number]);
                    const std::unique_ptr<ReadFile> Written = m_Pieces[Number]->ReadBack();
                    Written->Read(PieceHeaderSize);
                    HashRest(*Written, PieceHash);
                    Found[Number] = PieceHash.Result();
                }
            };
            std::future<void> Other = std::async(std::launch::async, HashPieces, 1);
            HashPieces(0);
            Other.get();
            for (std::size_t Number = 0; Number < m_Pieces.size(); ++Number)
                m_PieceSums.push_back(
                    { std::string(FileNamePart(m_Pieces[Number]->Target())), Found[Number] });
        }
        if (m_SumsFile) WriteSums();
        WriteHeaders();
        CommitPieces(StaleNames(int(m_Pieces.size()), m_Survey));
        return Finish();
    }

    // Removes every piece this split wrote, under whichever name it bears,
    // puts an earlier set back under its names, lets go of the set and
    // returns the failures of that clean-up; while there are any, the intent
    // record stays for the next run to finish it. Once the new set stands
    // (its names taken and on the device), nothing is removed: a stop that
    // comes while the earlier set's leftovers are cleared leaves the new
    // set, whole.
    std::vector<HostFailure> Abandon() noexcept
    {
        if (m_Standing) return {};
        std::vector<HostFailure> Failures;
        if (m_Plan) {
            // The plan's rollback takes care of every file: a handle that goes
            // now removes at most a temporary that is gone already.
            Failures = RollBack(m_Files, *m_Plan);
            m_Plan.reset();
            m_SumsCopy.reset();
            m_SumsFile.reset();
            m_Pieces.clear();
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
            Discard(m_SumsCopy);
            Discard(m_SumsFile);
            for (auto Piece = m_Pieces.rbegin(); Piece != m_Pieces.rend(); ++Piece)
                Discard(*Piece);
            m_Pieces.clear();
        }
        LetGo(Failures);
        return Failures;
    }

private:
    // A piece whose name is free is made under it at once (no rename to pay
    // for), one whose name is taken under a temporary name. Either way its
    // header is written last: until all its bytes are in, it starts with
    // zeros and nothing takes it for a piece. False, with nothing written,
    // when the piece's name leads to the source (a link): the piece would
    // take the source's place there.
    bool StartPiece(
        int Number, int PieceCount, const std::string& HeaderTail, std::uint32_t Permissions)
    {
        // The first piece takes its name last of all, so that a set is
        // never seen with its first piece and without the rest.
        const Placement Where = Number == 0 ? Placement::Temporary : Placement::TargetWhenFree;
        m_Pieces.push_back(MakeFile(PieceName(m_PieceBase, Number, m_Units), Permissions, Where));
        if (m_Pieces.back()->Replaces() == m_SourceIdentity) return false;
        m_Headers.push_back(BuildPieceHeader(Number, PieceCount, HeaderTail));
        m_Pieces.back()->Write(std::string(PieceHeaderSize, '\0'));
        // A piece's sum covers its header, which is known now and written
        // last.
        m_PieceHash = std::make_unique<Hasher>();
        m_PieceHash->Add(m_Headers.back());
        m_Watcher.Piece = m_PieceHash.get();
        return true;
    }

    // A piece of a stream: made as a file's is, with zeros where its header
    // will stand. A name taken by anything but a piece of the same name's
    // earlier set is replaced only after the user says Yes; false after a
    // No, with everything written removed.
    bool StartStreamPiece(int Number)
    {
        const Placement Where = Number == 0 ? Placement::Temporary : Placement::TargetWhenFree;
        m_Pieces.push_back(
            MakeFile(PieceName(m_PieceBase, Number, m_Units), StreamPermissions, Where));
        WrittenFile& Piece = *m_Pieces.back();
        if (Piece.Replaces() && !m_Survey.Foreign) {
            const PieceHeader Header = HeaderOf(Piece.Target());
            if (!(Header.HasMagic && Header.NameTail == m_HeaderTail)) {
                m_Survey.Foreign = Piece.Target();
                m_Survey.ForeignHeader = Header;
                if (!MayReplace(Piece.Target(), Header)) {
                    for (const HostFailure& Failure : Abandon())
                        ReportFailure(m_Host, Failure);
                    return false;
                }
                if (Header.HasMagic) m_StaleTails.push_back(Header.NameTail);
            }
        }
        Piece.Write(std::string(PieceHeaderSize, '\0'));
        return true;
    }

    // Bytes of the stream into the current piece, then the captions of the
    // blocks they complete.
    void PutStreamBytes(std::string_view Bytes)
    {
        if (!Bytes.empty()) m_Pieces.back()->Write(Bytes);
        m_Done += std::int64_t(Bytes.size());
        for (const SplitStep& Step : m_Waiting) {
            StepCaption(Step, m_CaptionTexts, m_Caption);
            m_Host.SetCaption(m_Caption);
        }
        m_Waiting.clear();
        // The whole is not known until the stream ends.
        m_Host.SetProgress(m_Done, 0);
    }

    // A piece's data is complete: its header waits until every piece's
    // data is on the device.
    void FinishPiece()
    {
        WrittenFile& Piece = *m_Pieces.back();
        Piece.Close();
        m_PieceSums.push_back({ std::string(FileNamePart(Piece.Target())), m_PieceHash->Result() });
    }

    // The pieces' data and the sums reach the device, then the headers are
    // written and reach it too: no piece ever bears a header over data that
    // a power cut could lose. Flushing the set at once costs the device one
    // round trip where a flush per piece would cost a thousand.
    void WriteHeaders()
    {
        std::vector<WrittenFile*> Written;
        for (const std::unique_ptr<WrittenFile>& Piece : m_Pieces)
            Written.push_back(Piece.get());
        std::vector<WrittenFile*> WithSums = Written;
        if (m_SumsFile) WithSums.push_back(m_SumsFile.get());
        const std::string Folder = FolderPart(m_PieceBase);
        m_Files.FlushAll(WithSums, Folder);
        for (std::size_t Number = 0; Number < m_Pieces.size(); ++Number) {
            m_Pieces[Number]->WriteAt(0, m_Headers[Number]);
            m_Pieces[Number]->Close();
        }
        m_Files.FlushAll(Written, Folder);
    }

    // The joined file's line first, then the pieces' in order.
    void WriteSums()
    {
        std::vector<SumsLine> Lines;
        Lines.push_back({ std::string(FileNamePart(m_Filename)), m_SourceHash.Result() });
        Lines.insert(Lines.end(), m_PieceSums.begin(), m_PieceSums.end());
        m_SumsFile->Write(ComposeSums(Lines));
        m_SumsFile->Close();
    }

    // Reads what bears each of the new set's names. A piece of an earlier
    // split of the same source (the same name tail) is replaced without a
    // word, as it always was; anything else is another file's.
    NamesSurvey SurveyNames(int PieceFiles, const std::string& HeaderTail)
    {
        NamesSurvey Survey;
        for (int Number = 0; Number < PieceFiles; ++Number) {
            const std::string Name = PieceName(m_PieceBase, Number, m_Units);
            const std::optional<FileIdentity> There = m_Files.Identify(Name);
            if (!There) continue;
            if (There == m_SourceIdentity) {
                Survey.LeadsToSource = true;
                return Survey;
            }
            if (Survey.Foreign) continue;
            const PieceHeader Header = HeaderOf(Name);
            if (Header.HasMagic && Header.NameTail == HeaderTail) continue;
            Survey.Foreign = Name;
            Survey.ForeignHeader = Header;
        }
        return Survey;
    }

    // The header of the file at Name; none when it cannot be read.
    PieceHeader HeaderOf(const std::string& Name)
    {
        try {
            return ReadPieceHeader(m_Files.OpenRead(Name)->Read(PieceHeaderSize));
        } catch (const HostFailure&) {
            return {};
        }
    }

    bool MayReplace(const std::string& Taken, const PieceHeader& Header)
    {
        std::string Question;
        const std::optional<std::string> Tail
            = Header.HasMagic ? m_Files.TailFromHeader(Header.NameTail) : std::nullopt;
        if (Tail) {
            Question = std::string(texts::ForeignSetBefore) + Taken
                + std::string(texts::ForeignSetMiddle) + JoinedName(Taken, *Tail, m_Units)
                + std::string(texts::ForeignSetAfter);
        } else {
            Question = std::string(texts::ForeignFileBefore) + Taken
                + std::string(texts::ForeignFileAfter);
        }
        return m_Host.ShowMessage(
                   Question, MessageKind::ConfirmQuestion, std::string(texts::ReplaceTitle))
            == MessageAnswer::Yes;
    }

    // Once the new set stands, the earlier set's pieces numbered past it
    // go, and so does the sums file of another source's set it replaced: both
    // would describe pieces that are no longer there. Files that are no
    // pieces are left alone. Found before the commit, so that its record
    // names them.
    std::vector<std::string> StaleNames(int PieceFiles, const NamesSurvey& Survey)
    {
        std::vector<std::string> Stale;
        for (int Number = PieceFiles; Number <= MaxPieceCount; ++Number) {
            const std::string Name = PieceName(m_PieceBase, Number, m_Units);
            if (!m_Files.Identify(Name)) continue;
            const PieceHeader Header = HeaderOf(Name);
            if (Header.HasMagic && Header.PieceNumber == Number
                && std::find(m_StaleTails.begin(), m_StaleTails.end(), Header.NameTail)
                    != m_StaleTails.end())
                Stale.push_back(Name);
        }
        if (Survey.Foreign && Survey.ForeignHeader.HasMagic) {
            if (const auto Tail = m_Files.TailFromHeader(Survey.ForeignHeader.NameTail)) {
                const std::string OtherSums = FolderPart(m_PieceBase)
                    + std::string(FileNamePart(JoinedName(*Survey.Foreign, *Tail, m_Units)))
                    + std::string(SumsExtension);
                if (OtherSums != m_SumsPath && m_Files.Identify(OtherSums))
                    Stale.push_back(OtherSums);
            }
        }
        return Stale;
    }

    // Moves the bytes that wait into the current piece, then shows the
    // captions of the blocks read meanwhile: each counts only bytes that are
    // now in place, so the caption never runs ahead of the disk.
    void MoveBytes(ReadFile& Source, std::int64_t Count)
    {
        ByteWatcher* Watcher = m_SumsFile ? &m_Watcher : nullptr;
        if (Count > 0 && m_Pieces.back()->CopyFrom(Source, Count, Watcher) != Count)
            throw MakeFailure(FailureKind::UnexpectedEnd, Source.Path());
        m_Done += Count;
        for (const SplitStep& Step : m_Waiting) {
            StepCaption(Step, m_CaptionTexts, m_Caption);
            m_Host.SetCaption(m_Caption);
        }
        m_Waiting.clear();
        m_Host.SetProgress(m_Done, m_Total);
    }

    // The source's own name is one of the pieces' when it ends in the digits
    // of one of them (always "000") and the pieces go into its folder:
    // refused before anything is written. Links to the source at other
    // pieces' names are found as each piece is started.
    // Only a name that ends in digits needs the count of piece files, which
    // walks the whole split.
    bool SourceIsAPiece(const std::string& NameTail, const SplitCursor& Cursor)
    {
        int Number = 0;
        for (const char Digit : NameTail) {
            if (Digit < '0' || Digit > '9') return false;
            Number = Number * 10 + (Digit - '0');
        }
        return Number < Cursor.PieceFiles()
            && m_Files.Identify(PieceName(m_PieceBase, Number, m_Units)) == m_SourceIdentity;
    }

    // The pieces take their names only once all of them are written and on
    // the device, in one commit whose plan the intent record holds first:
    // the earlier set's first piece goes aside before anything else, so that
    // from then on the names hold no set that a join or the check accepts
    // until the new one is whole; the sums file replaces the earlier one in
    // one rename, so that no mix of earlier and new pieces ever matches the
    // sums at the name; the first piece comes last. A failure or a stop
    // before the folder is flushed puts everything back (the next run does
    // it after a kill); after, the commit is finished. A rename replaces
    // whatever bears the name, a link to the source made meanwhile
    // included, and never writes through it: the source's own name was
    // refused before anything was written.
    void CommitPieces(std::vector<std::string> Stale)
    {
        CommitPlan Plan;
        for (std::size_t Number = 1; Number < m_Pieces.size(); ++Number)
            Plan.Steps.push_back(StepFor(*m_Pieces[Number]));
        if (m_SumsFile) {
            CommitStep Sums = StepFor(*m_SumsFile);
            if (m_SumsCopy) {
                Sums.Kind = CommitStep::Earlier::CopiedBefore;
                Sums.Aside = m_SumsCopy->Name();
            }
            Plan.Steps.push_back(std::move(Sums));
        }
        Plan.Steps.push_back(StepFor(*m_Pieces.front()));
        const std::optional<FileIdentity> Last = m_Files.Identify(m_Pieces.front()->Name());
        if (!Last) throw MakeFailure(FailureKind::FileNotFound, m_Pieces.front()->Target());
        Plan.Last = *Last;
        Plan.Stale = std::move(Stale);
        m_Record->Replace(ComposeCommit(Plan));
        m_Plan = Plan;

        const CommitStep& First = Plan.Steps.back();
        if (First.Kind == CommitStep::Earlier::MovedAside) m_Files.Rename(First.Name, First.Aside);
        std::size_t Number = 1;
        for (std::size_t Step = 0; Step + 1 < Plan.Steps.size(); ++Step) {
            const CommitStep& Taking = Plan.Steps[Step];
            WrittenFile& File = Number < m_Pieces.size() ? *m_Pieces[Number++] : *m_SumsFile;
            if (Taking.Kind == CommitStep::Earlier::MovedAside)
                m_Files.Rename(Taking.Name, Taking.Aside);
            File.Commit();
        }
        m_Pieces.front()->Commit();
        m_Files.FlushFolder(FolderPart(m_PieceBase));
        m_Standing = true;
        m_Plan.reset();
        m_SumsCopy.reset();
        m_LateFailures = FinishCommit(m_Files, Plan);
    }

    // A file's step in the commit: a name that holds anything now sends it
    // aside, to a temporary's name chosen now, so that the record names it.
    CommitStep StepFor(const WrittenFile& File)
    {
        CommitStep Step;
        Step.Name = File.Target();
        if (File.Name() != File.Target()) {
            Step.New = File.Name();
            if (m_Files.NameTaken(Step.Name)) {
                Step.Kind = CommitStep::Earlier::MovedAside;
                Step.Aside = m_Files.TemporaryBeside(Step.Name);
            }
        }
        return Step;
    }

    // The new set stands: "Terminato", then what its clean-up could not do.
    // While anything was left, the record stays for the next run to finish.
    bool Finish()
    {
        LetGo(m_LateFailures);
        m_Host.SetCaption(std::string(texts::DoneCaption));
        for (const HostFailure& Failure : m_LateFailures)
            ReportFailure(m_Host, Failure);
        return true;
    }

    // Takes the set for this run alone, first putting right what a stopped
    // run left, and says what that was. False, after saying so, when another
    // run holds the set.
    bool HoldSet()
    {
        const std::string FirstPiece = PieceName(m_PieceBase, 0, m_Units);
        try {
            m_Record = m_Files.HoldIntentRecord(IntentRecordPath(FirstPiece));
        } catch (const HostFailure& Failure) {
            // The user knows the set's names, not its record's.
            throw MakeFailure(FailureKind(Failure.Number), FirstPiece);
        }
        if (!m_Record)
            return Refuse(
                BusyMessage(FirstPiece), MessageKind::WarningMessage, texts::SetBusyTitle);
        RecoveryResult Recovered;
        try {
            Recovered
                = PutRight(m_Files, *m_Record, FolderPart(FirstPiece), RecordAfter::KeepEmpty);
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
            m_Host.ShowMessage(
                RecoveryMessage(Recovered.Done, FirstPiece), MessageKind::PlainMessage);
        return true;
    }

    // Lets go of the set: its record goes with it unless Failures left
    // something for the next run to finish.
    void LetGo(std::vector<HostFailure>& Failures) noexcept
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
    std::unique_ptr<WrittenFile> MakeFile(
        const std::string& Target, std::uint32_t Permissions, Placement Where)
    {
        std::unique_ptr<WrittenFile> File = m_Files.CreateBeside(Target, Permissions, Where);
        m_Record->Append(MadeNote(File->Name()));
        return File;
    }

    // The sums file's name may hold the sums file of this source's set,
    // which the new one replaces, or nothing. Anything else there (the
    // user's own notes, another tool's sums, a link) is replaced only after
    // the user says Yes. False after a No, with nothing written.
    bool MayTakeSumsName()
    {
        if (!m_Files.NameTaken(m_SumsPath)) return true;
        const bool Link = m_Files.IsLink(m_SumsPath);
        if (!Link && IsSumsOfThisSet()) {
            // Kept beside the set until the commit is over: the rollback puts
            // it back from this copy.
            const std::unique_ptr<ReadFile> Earlier = m_Files.OpenRead(m_SumsPath);
            std::string Bytes = Earlier->Read(LargestSumsFile + 1);
            m_SumsCopy = MakeFile(m_Files.TemporaryBeside(m_SumsPath), Earlier->Permissions(),
                Placement::TargetWhenFree);
            m_SumsCopy->Write(Bytes);
            m_SumsCopy->Close();
            return true;
        }
        if (m_Host.ShowMessage(std::string(texts::ForeignSumsBefore) + m_SumsPath
                    + std::string(texts::ForeignSumsAfter),
                MessageKind::ConfirmQuestion, std::string(texts::ReplaceTitle))
            == MessageAnswer::Yes)
            return true;
        for (const HostFailure& Failure : Abandon())
            ReportFailure(m_Host, Failure);
        return false;
    }

    // Whether the file at the sums name reads as the sums file of a set of
    // this source: its joined file's line, its first piece's, and lines for
    // pieces of this set's names only. The joined file's line alone is what
    // xxhsum -H2 writes for the source: the user's, kept unless they say.
    bool IsSumsOfThisSet()
    {
        const std::string FirstPiece = PieceName(m_PieceBase, 0, m_Units);
        const SetSums Found = ReadSetSums(m_Files, FirstPiece, m_Filename, MaxPieceCount);
        const bool Ours = Found.State == SumsState::Usable
            && Found.ForPiece(std::string(FileNamePart(FirstPiece)));
        if (Ours) m_EarlierJoined = Found.Joined;
        return Ours;
    }

    // Pieces put into another folder than the source's may find there the
    // set of a file of the same name from elsewhere. Its sums tell: when
    // the file they were made from holds other bytes than this source, the
    // set is asked about as another file's. False after a No.
    bool MayReplaceSameNamedSet(const std::string& Folder)
    {
        if (Folder.empty() || !m_EarlierJoined || *m_EarlierJoined == m_SourceHash.Result())
            return true;
        const std::string SourceFolder = FolderPart(m_Filename);
        if (m_Files.Identify(SourceFolder.empty() ? "." : SourceFolder) == m_Files.Identify(Folder))
            return true;
        const std::string FirstPiece = PieceName(m_PieceBase, 0, m_Units);
        const PieceHeader Header = HeaderOf(FirstPiece);
        if (!Header.HasMagic) return true;
        return MayReplace(FirstPiece, Header);
    }

    bool RefusePieceAtSource()
    {
        return Refuse(
            texts::PieceWouldOverwriteSource, MessageKind::WarningMessage, texts::NameTitle);
    }

    bool Refuse(std::string_view Text, MessageKind Kind, std::string_view Title = {})
    {
        const std::vector<HostFailure> Failures = Abandon();
        m_Host.ShowMessage(std::string(Text), Kind, std::string(Title));
        for (const HostFailure& Failure : Failures)
            ReportFailure(m_Host, Failure);
        return false;
    }

    HostServices& m_Host;
    FileServices& m_Files;
    const std::string& m_Filename;
    const NameCharacters m_Units;
    std::string m_PieceBase; // the path the pieces' names are made from
    FileIdentity m_SourceIdentity;
    std::vector<std::unique_ptr<WrittenFile>> m_Pieces;
    std::unique_ptr<WrittenFile> m_SumsFile; // none when no sums are written
    std::string m_SumsPath;
    std::unique_ptr<WrittenFile>
        m_SumsCopy; // the earlier sums file's bytes, until the commit is over
    std::unique_ptr<IntentRecord> m_Record; // the hold on the set, and its record
    std::optional<Digest> m_EarlierJoined; // the joined file's sum in the earlier sums file
    std::optional<CommitPlan> m_Plan; // the commit under way, to roll back
    bool m_Standing = false; // the new set has its names, on the device
    std::vector<std::string> m_StaleTails; // the sets whose leftover pieces go
    std::vector<HostFailure> m_LateFailures; // told once the set stands
    Hasher m_SourceHash;
    std::unique_ptr<Hasher> m_PieceHash;
    PieceAndWholeHashes m_Watcher; // the piece's hash and the source's
    std::vector<SumsLine> m_PieceSums;
    std::vector<std::string> m_Headers; // each piece's, written once all are complete
    std::vector<SplitStep> m_Waiting; // blocks read whose captions are not shown yet
    CaptionTexts m_CaptionTexts;
    std::string m_Caption;
    NamesSurvey m_Survey; // a stream's: what its pieces found at their names
    std::string m_HeaderTail; // a stream's, for the names its pieces find taken
    std::int64_t m_Done = 0;
    std::int64_t m_Total = 0;
};

} // namespace

bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    return SplitFileInto(Host, Filename, std::int64_t(FileSize) * 1024, {});
}

namespace {

template <typename Body> bool RunSplit(HostServices& Host, Splitter& Split, Body&& Run)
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

} // namespace

bool SplitFileInto(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
    const std::string& Folder, SumsChoice Sums)
{
    Splitter Split(Host, Filename);
    return RunSplit(Host, Split, [&] { return Split.Run(PieceSize, Folder, Sums); });
}

bool SplitStreamInto(HostServices& Host, ReadFile& Stream, const std::string& Name,
    std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums)
{
    Splitter Split(Host, Name);
    return RunSplit(Host, Split, [&] { return Split.RunStream(Stream, PieceSize, Folder, Sums); });
}

} // namespace fettarola
