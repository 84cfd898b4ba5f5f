#include "engine/split_file.h"

#include "engine/engine_texts.h"
#include "engine/failure_report.h"
#include "engine/piece_header.h"
#include "engine/split_cursor.h"
#include "host/failures.h"

#include <charconv>
#include <memory>
#include <vector>

namespace fettarola {

namespace {

// Bytes wait in the source until this many are due, so that a large split
// costs few system calls. Small enough that on a slow stick (5 MB/s) the
// caption and the window still move several times a second.
constexpr std::int64_t MoveThreshold = 512 * 1024;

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

class Splitter {
public:
    Splitter(HostServices& Host, const std::string& Filename)
        : m_Host(Host)
        , m_Files(Host.Files())
        , m_Filename(Filename)
        , m_Units(m_Files.CharactersOfNames())
    {
    }

    bool Run(std::int64_t PieceSize, const std::string& Folder)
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

        const std::uint32_t Permissions = Source->Permissions();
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
        CommitPieces();
        m_Host.SetCaption(std::string(texts::DoneCaption));
        return true;
    }

    // Removes every piece this split wrote, under whichever name it bears,
    // and returns the failures of that clean-up.
    std::vector<HostFailure> Abandon() noexcept
    {
        std::vector<HostFailure> Failures;
        for (auto Piece = m_Pieces.rbegin(); Piece != m_Pieces.rend(); ++Piece) {
            try {
                (*Piece)->Discard();
            } catch (const HostFailure& Failure) {
                Failures.push_back(Failure);
            } catch (...) {
            }
        }
        m_Pieces.clear();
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
        m_Pieces.push_back(m_Files.CreateBeside(
            PieceName(m_PieceBase, Number, m_Units), Permissions, Placement::TargetWhenFree));
        if (m_Pieces.back()->Replaces() == m_SourceIdentity) return false;
        m_Header = BuildPieceHeader(Number, PieceCount, HeaderTail);
        m_Pieces.back()->Write(std::string(PieceHeaderSize, '\0'));
        return true;
    }

    void FinishPiece()
    {
        m_Pieces.back()->WriteAt(0, m_Header);
        m_Pieces.back()->Close();
    }

    // Moves the bytes that wait into the current piece, then shows the
    // captions of the blocks read meanwhile: each counts only bytes that are
    // now in place, so the caption never runs ahead of the disk.
    void MoveBytes(ReadFile& Source, std::int64_t Count)
    {
        if (Count > 0 && m_Pieces.back()->CopyFrom(Source, Count) != Count)
            throw MakeFailure(FailureKind::UnexpectedEnd, Source.Path());
        m_Done += Count;
        for (const SplitStep& Step : m_Waiting) {
            StepCaption(Step, m_Caption);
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

    // The pieces take their names only once all of them are written, the
    // first piece last: until then an earlier set under the same names is
    // whole, and a set is never seen with its first piece and without the
    // rest. A rename replaces whatever bears the name, a link to the source
    // made meanwhile included, and never writes through it: the source's
    // own name was refused before anything was written.
    void CommitPieces()
    {
        for (auto Piece = m_Pieces.rbegin(); Piece != m_Pieces.rend(); ++Piece)
            (*Piece)->Commit();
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
    std::string m_Header; // the current piece's, written when it is complete
    std::vector<SplitStep> m_Waiting; // blocks read whose captions are not shown yet
    std::string m_Caption;
    std::int64_t m_Done = 0;
    std::int64_t m_Total = 0;
};

} // namespace

bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    return SplitFileInto(Host, Filename, std::int64_t(FileSize) * 1024, {});
}

bool SplitFileInto(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
    const std::string& Folder)
{
    Splitter Split(Host, Filename);
    try {
        return WithMemoryAsFailure([&] { return Split.Run(PieceSize, Folder); });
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
