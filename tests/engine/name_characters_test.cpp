// SPDX-License-Identifier: GPL-3.0-or-later

// Splits and joins on a host whose names are characters and whose headers
// keep the name tail in a one-byte code page, as on Windows. The code page
// here is Latin-1, on the real files of the platform the tests run on.

#include "engine/assemble_file.h"
#include "engine/engine_texts.h"
#include "engine/piece_header.h"
#include "engine/set_check.h"
#include "engine/split_file.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// Real files under UTF-8 names, cut by characters; a name tail goes into a
// header as Latin-1, "?" standing for a character Latin-1 lacks.
class Latin1Names final : public FileServices {
public:
    // Keeps a reference to Real rather than a copy, so the real file services must outlive this
    // wrapper.
    explicit Latin1Names(FileServices& Real)
        : m_Real(Real)
    {
    }
    // Every file operation passes straight to the real services, so reads, writes, renames and
    // flushes hit the platform's own files; only the two name-character methods below differ.
    std::unique_ptr<ReadFile> OpenRead(const std::string& Path) override
    {
        return m_Real.OpenRead(Path);
    }
    std::unique_ptr<WrittenFile> CreateBeside(
        const std::string& Target, std::uint32_t Permissions, Placement Where) override
    {
        return m_Real.CreateBeside(Target, Permissions, Where);
    }
    std::optional<FileIdentity> Identify(const std::string& Path) override
    {
        return m_Real.Identify(Path);
    }
    bool NameTaken(const std::string& Path) override { return m_Real.NameTaken(Path); }
    bool IsLink(const std::string& Path) override { return m_Real.IsLink(Path); }
    std::string TemporaryBeside(const std::string& Path) override
    {
        return m_Real.TemporaryBeside(Path);
    }
    void Rename(const std::string& From, const std::string& To, MoveRole Role) override
    {
        m_Real.Rename(From, To, Role);
    }
    std::unique_ptr<IntentRecord> HoldIntentRecord(const std::string& Path) override
    {
        return m_Real.HoldIntentRecord(Path);
    }
    void Remove(const std::string& Path) override { m_Real.Remove(Path); }
    void FlushAll(const std::vector<WrittenFile*>& Written, const std::string& Folder) override
    {
        m_Real.FlushAll(Written, Folder);
    }
    void FlushFolder(const std::string& Folder, MoveRole Role) override
    {
        m_Real.FlushFolder(Folder, Role);
    }
    std::vector<std::string> TemporariesIn(const std::string& Folder) override
    {
        return m_Real.TemporariesIn(Folder);
    }
    // Reports names as UTF-8 characters, so the engine measures and cuts names by character count,
    // not by byte count.
    NameCharacters CharactersOfNames() const override { return NameCharacters::Utf8; }
    // Turns a UTF-8 tail into Latin-1 bytes. ASCII is copied as is. Lead bytes 0xC2 and 0xC3 begin
    // the only two-byte sequences for U+0080 to U+00FF: the lead's low two bits become the byte's
    // top two bits. For example, "à" is C3 A0, giving (0x03 << 6) | 0x20 = 0xE0.
    std::string HeaderTailFor(std::string_view Tail) const override
    {
        std::string Bytes;
        for (std::size_t At = 0; At < Tail.size();) {
            const auto Lead = static_cast<unsigned char>(Tail[At]);
            if (Lead < 0x80) {
                Bytes += char(Lead);
                ++At;
            } else if (Lead == 0xC2 || Lead == 0xC3) {
                Bytes += char(((Lead & 0x03) << 6) | (Tail[At + 1] & 0x3F));
                At += 2;
            } else {
                Bytes += '?';
                // Skips the whole sequence by its lead: 0xF0 and above take four bytes, 0xE0 to
                // 0xEF three, and the rest two. For example, 日 (E6 97 A5) yields one "?" and
                // advances 3.
                At += Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
            }
        }
        return Bytes;
    }
    // Inverse of HeaderTailFor. A "?" anywhere gives no name, since it could stand for any lost
    // character. Bytes of 0x80 and above become two UTF-8 bytes, so 0xE0 becomes C3 A0 again.
    std::optional<std::string> TailFromHeader(std::string_view HeaderTail) const override
    {
        std::string Characters;
        for (const char Byte : HeaderTail) {
            const auto Code = static_cast<unsigned char>(Byte);
            if (Byte == '?') return std::nullopt;
            if (Code < 0x80) {
                Characters += Byte;
            } else {
                Characters += char(0xC0 | (Code >> 6));
                Characters += char(0x80 | (Code & 0x3F));
            }
        }
        return Characters;
    }

private:
    // Not owned; see the constructor.
    FileServices& m_Real;
};

// A scripted host whose Files() hands the engine the Latin-1 wrapper around its own FileService.
class CharacterNamesHost : public ScriptedHost {
public:
    FileServices& Files() override { return m_Names; }

private:
    // FileService belongs to the base class, which is built before this member, so the wrapper
    // binds to a live object.
    Latin1Names m_Names { FileService };
};

// A source name, the names expected for its first two pieces, and the name tail the headers should
// hold, as Latin-1 bytes.
struct AccentedCase {
    const char* Source;
    const char* FirstPiece;
    const char* SecondPiece;
    std::string HeaderTail;
};

TEST(NameCharactersTest, PiecesAreCutByCharactersAndTheTailKeptInTheCodePage)
{
    // "città" has too short a base to keep, so pieces take "ci" and headers keep "ttà", with à as
    // 0xE0. "perché.mp3" keeps its accented base and headers keep "mp3". Every case splits into
    // three pieces, hence the count 3 in each expected header.
    const AccentedCase Cases[] = {
        { "citt\xC3\xA0", "ci000", "ci001", "tt\xE0" },
        { "perch\xC3\xA9.mp3", "perch\xC3\xA9.000", "perch\xC3\xA9.001", "mp3" },
        { "file.gi\xC3\xA0", "file.000", "file.001", "gi\xE0" },
    };
    for (const AccentedCase& Case : Cases) {
        SCOPED_TRACE(Case.Source);
        TempFolder Folder;
        const std::string Bytes = PatternBytes(25000);
        const std::string Source = Folder.Write(Case.Source, Bytes);
        CharacterNamesHost Host;
        ASSERT_TRUE(SplitFileInto(Host, Source, 10240, {}));
        EXPECT_EQ(ReadAll(Folder / Case.FirstPiece).substr(0, 16),
            BuildPieceHeader(0, 3, Case.HeaderTail));
        EXPECT_EQ(ReadAll(Folder / Case.SecondPiece).substr(0, 16),
            BuildPieceHeader(1, 3, Case.HeaderTail));

        const SetReport Report = CheckSet(Host.Files(), Folder / Case.FirstPiece);
        EXPECT_TRUE(Report.JoinWouldSucceed());
        EXPECT_EQ(Report.Output, Source);
        // The join replaces what bears the source's name now, once the user
        // says so.
        Folder.Write(Case.Source, "vecchio");
        // One Yes for the join question and one for replacing "vecchio", which accounts for the
        // two messages checked below.
        Host.Answers = { MessageAnswer::Yes, MessageAnswer::Yes };
        EXPECT_EQ(AssembleFile(Host, Folder / Case.FirstPiece), JoinOutcome::Verified);
        EXPECT_TRUE(ReadAll(Source) == Bytes);
        EXPECT_EQ(Host.Messages().size(), 2u);
    }
}

// "?" stood for a character the code page lacks: the joined file would bear
// a name nobody gave it, so the join and the check refuse the set.
TEST(NameCharactersTest, ATailTheCodePageCouldNotKeepIsNotJoined)
{
    TempFolder Folder;
    // "foto.日本": the header can keep only ".??".
    const std::string Source = Folder.Write("foto.\xE6\x97\xA5\xE6\x9C\xAC", PatternBytes(25000));
    CharacterNamesHost Host;
    ASSERT_TRUE(SplitFileInto(Host, Source, 10240, {}));
    // Each CJK character took three UTF-8 bytes but left only one "?" in the header.
    EXPECT_EQ(ReadAll(Folder / "foto000").substr(0, 16), "SPLITIT000003.??");

    // TailFromHeader refuses the "?", so the check cannot spell the output name.
    EXPECT_EQ(CheckSet(Host.Files(), Folder / "foto000").Problem, SetProblem::TailNotSpelled);
    Host.Answers.push_back(MessageAnswer::Yes);
    EXPECT_EQ(AssembleFile(Host, Folder / "foto000"), JoinOutcome::NotJoined);
    EXPECT_EQ(Host.Messages().back(),
        (RecordedMessage { std::string(texts::TailNotSpelled), MessageKind::WarningMessage,
            "Nome file non valido" }));
    // The refused join added no file to the folder.
    EXPECT_EQ(Folder.Names().size(), 5u);
}

TEST(NameCharactersTest, ANameOfFewerThanThreeCharactersIsNotSplit)
{
    TempFolder Folder;
    // Four bytes, two characters.
    const std::string Source = Folder.Write("\xC3\xA0\xC3\xA8", PatternBytes(25000));
    CharacterNamesHost Host;
    EXPECT_FALSE(SplitFileInto(Host, Source, 10240, {}));
    EXPECT_EQ(Host.Messages(),
        (std::vector<RecordedMessage> { { std::string(texts::NameTooShort),
            MessageKind::WarningMessage, "Nome file non valido" } }));
    // Only the source remains, so the refusal came before any piece was written.
    EXPECT_EQ(Folder.Names().size(), 1u);
}

} // namespace
} // namespace fettarola::testing
