// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"
#include "engine/set_check.h"
#include "engine/split_file.h"
#include "system/system_files.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace fettarola::testing {
namespace {

using namespace std::string_literals;

// prova.zip of 250000 bytes cut at 100 Kb: prova.000 and .001 hold 102400
// bytes of data each, prova.002 the last 45200, and prova.zip.xxh128 their
// sums.
class DamagedSetTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Source = PatternBytes(250000);
        ScriptedHost Host;
        ASSERT_TRUE(SplitFile(Host, Folder.Write("prova.zip", Source), 100));
        ASSERT_EQ(::unlink((Folder / "prova.zip").c_str()), 0);
    }

    // Rewrites a file of the set through Change.
    void Change(const std::string& Name, const std::function<void(std::string&)>& How)
    {
        std::string Bytes = ReadAll(Folder / Name);
        How(Bytes);
        Folder.Write(Name, Bytes);
    }

    TempFolder Folder;
    std::string Source;
    std::unique_ptr<FileServices> Files = MakeSystemFiles();
};

// Flips one byte at Offset (counted from the end when negative).
std::function<void(std::string&)> Flip(std::int64_t Offset)
{
    return [Offset](std::string& Bytes) {
        Bytes[std::size_t(Offset >= 0 ? Offset : std::int64_t(Bytes.size()) + Offset)] ^= 0x20;
    };
}

struct DamageCase {
    const char* What;
    std::function<void(DamagedSetTest&)> Damage;
    // The pieces the check finds damaged, and why; the join stops at the
    // first. None when the sums file itself stops them.
    std::vector<int> Pieces;
    PieceProblem Problem = PieceProblem::None;
    SumsState Sums = SumsState::Usable;
};

TEST_F(DamagedSetTest, TheCheckAndTheJoinFindEveryDamageAndAgree)
{
    using Set = DamagedSetTest;
    const auto Piece = [](const char* Name, std::function<void(std::string&)> How) {
        return [Name, How](Set& S) { S.Change(Name, How); };
    };
    const auto Sums = [](std::function<void(std::string&)> How) {
        return [How](Set& S) { S.Change("prova.zip.xxh128", How); };
    };
    const auto Lines = [](Set& S) { return ReadAll(S.Folder / "prova.zip.xxh128"); };
    const DamageCase Cases[] = {
        { "the first data byte of the first piece", Piece("prova.000", Flip(16)), { 0 },
            PieceProblem::Damaged },
        { "a middle byte of the second piece", Piece("prova.001", Flip(16 + 51200)), { 1 },
            PieceProblem::Damaged },
        { "the last byte of the last piece", Piece("prova.002", Flip(-1)), { 2 },
            PieceProblem::Damaged },
        // A blank for a leading zero reads the same: only the sum tells.
        { "a header that still reads right", Piece("prova.001", [](std::string& B) { B[7] = ' '; }),
            { 1 }, PieceProblem::Damaged },
        { "the last piece cut short",
            Piece("prova.002", [](std::string& B) { B.resize(B.size() - 1000); }), { 2 },
            PieceProblem::Damaged },
        { "the last piece but its header", Piece("prova.002", [](std::string& B) { B.resize(16); }),
            { 2 }, PieceProblem::Damaged },
        { "two pieces' data swapped under their headers",
            [](Set& S) {
                std::string First = ReadAll(S.Folder / "prova.000");
                std::string Second = ReadAll(S.Folder / "prova.001");
                S.Folder.Write("prova.000", First.substr(0, 16) + Second.substr(16));
                S.Folder.Write("prova.001", Second.substr(0, 16) + First.substr(16));
            },
            { 0, 1 }, PieceProblem::Damaged },
        { "a piece of an older split of the same file",
            [](Set& S) {
                TempFolder Older;
                ScriptedHost Host;
                ASSERT_TRUE(
                    SplitFile(Host, Older.Write("prova.zip", PatternBytes(250000, 7)), 100));
                S.Folder.Write("prova.001", ReadAll(Older / "prova.001"));
            },
            { 1 }, PieceProblem::Damaged },
        { "the sums cut in the middle of a line",
            Sums([](std::string& B) { B.resize(B.size() - 20); }), {}, PieceProblem::None,
            SumsState::Damaged },
        { "the sums cut after a line",
            Sums([](std::string& B) { B.resize(B.rfind('\n', B.size() - 2) + 1); }), { 2 },
            PieceProblem::NotInSums },
        { "the sums' last line gone, and a line for another file in its place",
            Sums([](std::string& B) {
                B.resize(B.rfind('\n', B.size() - 2) + 1);
                B += std::string(32, '0') + "  altro.txt\n";
            }),
            {}, PieceProblem::None, SumsState::Foreign },
        { "a line for a piece past the count and past the header-only piece",
            Sums([](std::string& B) { B += std::string(32, '0') + "  prova.004\n"; }), {},
            PieceProblem::None, SumsState::Foreign },
        { "sums of another set",
            [&Lines](Set& S) {
                std::string Text = Lines(S);
                for (std::size_t At = 0; (At = Text.find("prova", At)) != std::string::npos;)
                    Text.replace(At, 5, "altro");
                S.Folder.Write("prova.zip.xxh128", Text);
            },
            {}, PieceProblem::None, SumsState::Foreign },
        { "an empty sums file", Sums([](std::string& B) { B.clear(); }), {}, PieceProblem::None,
            SumsState::Damaged },
        { "a sums file that is no text", Sums([](std::string& B) { B = "\xFF\xFE\0\0"s; }), {},
            PieceProblem::None, SumsState::Damaged },
        { "the joined file's line wrong",
            Sums([](std::string& B) { B[0] = B[0] == '0' ? '1' : '0'; }), {}, PieceProblem::None,
            SumsState::Usable },
        // Line ends a Windows editor may leave: the sums hold all the same.
        { "CRLF line ends", Sums([](std::string& B) {
             std::string Crlf;
             for (const char Byte : B)
                 Crlf += Byte == '\n' ? std::string("\r\n") : std::string(1, Byte);
             B = Crlf;
         }),
            {}, PieceProblem::None, SumsState::Usable },
    };
    const std::vector<std::string> Whole = Folder.Names();
    for (const DamageCase& C : Cases) {
        SCOPED_TRACE(C.What);
        std::vector<std::pair<std::string, std::string>> Kept;
        for (const std::string& Name : Whole)
            Kept.emplace_back(Name, ReadAll(Folder / Name));
        C.Damage(*this);
        std::vector<std::pair<std::string, std::string>> Damaged;
        for (const std::string& Name : Whole)
            Damaged.emplace_back(Name, ReadAll(Folder / Name));

        const SetReport Report = CheckSet(*Files, Folder / "prova.000");
        EXPECT_EQ(Report.Sums.State, C.Sums);
        const bool JoinedLineWrong = std::string(C.What) == "the joined file's line wrong";
        EXPECT_EQ(Report.JoinedMismatch, JoinedLineWrong);
        for (const PieceReport& Each : Report.Pieces) {
            const bool Found
                = std::find(C.Pieces.begin(), C.Pieces.end(), Each.Number) != C.Pieces.end();
            EXPECT_EQ(Each.Problem, Found ? C.Problem : PieceProblem::None) << Each.Path;
        }

        TempFolder Into;
        ScriptedHost Join;
        Join.Answers = { MessageAnswer::Yes };
        const JoinOutcome Outcome = AssembleFileInto(Join, Folder / "prova.000", Into.path());
        const bool Joined = Outcome != JoinOutcome::NotJoined;
        EXPECT_EQ(Joined, Report.JoinWouldSucceed());
        if (Joined) {
            EXPECT_EQ(Outcome, JoinOutcome::Verified);
        }
        const std::vector<RecordedMessage> Shown = Join.Messages();
        if (Joined) {
            EXPECT_TRUE(ReadAll(Into / "prova.zip") == Source);
        } else {
            // The question, then the warning that names what stopped it;
            // nothing is left where the joined file would have gone.
            ASSERT_EQ(Shown.size(), 2u);
            EXPECT_EQ(Shown[1].Kind, MessageKind::WarningMessage);
            EXPECT_EQ(Shown[1].Title, "Verifica non riuscita");
            const std::string Named = !C.Pieces.empty()
                ? Folder / ("prova.00" + std::to_string(C.Pieces.front()))
                : Folder / "prova.zip.xxh128";
            EXPECT_NE(Shown[1].Text.find("'" + Named + "'"), std::string::npos) << Shown[1].Text;
            EXPECT_TRUE(Into.Names().empty());
        }
        // Neither touched the set.
        for (const auto& [Name, Bytes] : Damaged)
            EXPECT_TRUE(ReadAll(Folder / Name) == Bytes) << Name;
        for (const auto& [Name, Bytes] : Kept)
            Folder.Write(Name, Bytes);
    }
}

// A set split before sums were written beside sets joins by its headers, as
// it always did, and the check says that only the headers were read.
TEST_F(DamagedSetTest, ASetWithoutSumsIsJudgedByItsHeaders)
{
    ASSERT_EQ(::unlink((Folder / "prova.zip.xxh128").c_str()), 0);
    Change("prova.001", Flip(16 + 5));
    const SetReport Report = CheckSet(*Files, Folder / "prova.000");
    EXPECT_EQ(Report.Sums.State, SumsState::Absent);
    EXPECT_TRUE(Report.JoinWouldSucceed());
    ScriptedHost Join;
    Join.Answers = { MessageAnswer::Yes };
    EXPECT_EQ(AssembleFile(Join, Folder / "prova.000"), JoinOutcome::HeadersOnly);
    EXPECT_EQ(ReadAll(Folder / "prova.zip").size(), Source.size());
}

// A split of a new version of the file runs while a join reads the set:
// the join gives the earlier file, the new one, or refuses; never a mix.
// Without sums, as older splitters left sets, the first piece's identity
// tells that the set changed under the join.
TEST_F(DamagedSetTest, AJoinRacingASplitGivesOneVersionOrRefuses)
{
    for (const bool WithSums : { true, false }) {
        SCOPED_TRACE(WithSums ? "with sums" : "without sums");
        TempFolder Race;
        const std::string Path = Race.Write("prova.zip", Source);
        ScriptedHost Splitter;
        ASSERT_TRUE(SplitFile(Splitter, Path, 100));
        if (!WithSums) {
            ASSERT_EQ(::unlink((Race / "prova.zip.xxh128").c_str()), 0);
        }
        const std::string Newer = PatternBytes(250000, 9);
        TempFolder Into;
        ScriptedHost Join;
        bool Split = false;
        bool Resplit = false;
        Join.FileService.BeforeOperation = [&](Operation Op, const std::string& File) {
            if (Split || Op != Operation::Copy || !File.ends_with("prova.001")) return;
            Split = true;
            Race.Write("prova.zip", Newer);
            ScriptedHost Again;
            Resplit = SplitFile(Again, Path, 100);
            Again.Forget();
        };
        Join.Answers = { MessageAnswer::Yes };
        const bool Joined
            = AssembleFileInto(Join, Race / "prova.000", Into.path()) != JoinOutcome::NotJoined;
        ASSERT_TRUE(Split);
        // Windows lets nobody rename a file that is being read: there the
        // split fails and leaves the earlier set, which the join copies.
#ifdef _WIN32
        EXPECT_FALSE(Resplit);
#else
        EXPECT_TRUE(Resplit);
#endif
        if (Joined) {
            const std::string Bytes = ReadAll(Into / "prova.zip");
            EXPECT_TRUE(Bytes == Source || Bytes == Newer);
        } else {
            // The refusal says why.
            EXPECT_EQ(Join.Messages().back().Title, "Verifica non riuscita");
            EXPECT_TRUE(Into.Names().empty());
        }
    }
}

} // namespace
} // namespace fettarola::testing
