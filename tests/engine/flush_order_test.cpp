// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fettarola::testing {
namespace {

const char* OperationName(Operation Op)
{
    switch (Op) {
    case Operation::Copy:
        return "copy";
    case Operation::Write:
        return "write";
    case Operation::WriteAt:
        return "header";
    case Operation::Flush:
        return "flush";
    case Operation::Rename:
        return "rename";
    case Operation::SetAside:
        return "aside";
    case Operation::FlushFolder:
        return "folder";
    default:
        return nullptr;
    }
}

// What a host's files were asked to do, as "operation file-name" lines; the
// reads and the creations are left out.
class Recorder {
public:
    explicit Recorder(ScriptedHost& Host)
    {
        Host.FileService.BeforeOperation = [this](Operation Op, const std::string& Path) {
            if (const char* Name = OperationName(Op))
                m_Events.push_back(std::string(Name) + " " + std::string(FileNamePart(Path)));
        };
    }
    // Where the first and the last events of that line stand; -1 when none.
    int First(const std::string& Event) const
    {
        const auto Found = std::find(m_Events.begin(), m_Events.end(), Event);
        return Found == m_Events.end() ? -1 : int(Found - m_Events.begin());
    }
    int Last(const std::string& Event) const
    {
        const auto Found = std::find(m_Events.rbegin(), m_Events.rend(), Event);
        return Found == m_Events.rend() ? -1 : int(m_Events.rend() - Found) - 1;
    }
    const std::vector<std::string>& Events() const { return m_Events; }

private:
    std::vector<std::string> m_Events;
};

// Each piece's data reaches the device before its header is written, the
// header before the piece takes its name, the names before the split says
// "Terminato"; the sums file and the first piece take their names last.
// Over an earlier set, its sums file and first piece are set aside before
// any new piece takes its name.
TEST(FlushOrderTest, DataFlushHeaderRenameFolderForASplit)
{
    for (const bool OverEarlierSet : { false, true }) {
        SCOPED_TRACE(OverEarlierSet ? "over an earlier set" : "in an empty folder");
        TempFolder Folder;
        const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
        if (OverEarlierSet) {
            ScriptedHost Earlier;
            ASSERT_TRUE(SplitFile(Earlier, Path, 100));
        }
        ScriptedHost Host;
        const Recorder Files(Host);
        Host.OnCaption = [&](const std::string& Caption) {
            if (Caption == "Terminato") {
                EXPECT_EQ(Files.Last("folder "), int(Files.Events().size()) - 1);
            }
        };
        ASSERT_TRUE(SplitFile(Host, Path, 100));
        const std::vector<std::string> Events = Files.Events();
        ASSERT_NE(Files.Last("folder "), -1) << ::testing::PrintToString(Events);
        for (const char* Piece : { "prova.000", "prova.001", "prova.002" }) {
            SCOPED_TRACE(Piece);
            const std::string Name = Piece;
            const int Header = Files.First("header " + Name);
            ASSERT_NE(Header, -1);
            EXPECT_LT(Files.Last("copy " + Name), Files.First("flush " + Name));
            EXPECT_LT(Files.First("flush " + Name), Header);
            EXPECT_LT(Header, Files.Last("flush " + Name));
            const int Rename = Files.First("rename " + Name);
            // A piece made under its own free name has it already.
            if (Rename != -1) {
                EXPECT_LT(Files.Last("flush " + Name), Rename);
            }
            EXPECT_LT(std::max(Rename, Header), Files.Last("folder "));
        }
        EXPECT_LT(Files.Last("write prova.zip.xxh128"), Files.First("flush prova.zip.xxh128"));
        EXPECT_LT(Files.First("rename prova.zip.xxh128"), Files.First("rename prova.000"));
        EXPECT_LT(Files.First("rename prova.000"), Files.Last("folder "));
        for (const char* Other : { "rename prova.001", "rename prova.002" })
            EXPECT_LT(Files.First(Other), Files.First("rename prova.zip.xxh128"));
        if (OverEarlierSet) {
            EXPECT_LT(Files.First("aside prova.zip.xxh128"), Files.First("aside prova.000"));
            EXPECT_LT(Files.First("aside prova.000"), Files.First("rename prova.001"));
        }
    }
}

TEST(FlushOrderTest, DataFlushRenameFolderForAJoin)
{
    TempFolder Folder;
    ScriptedHost Splitter;
    ASSERT_TRUE(SplitFile(Splitter, Folder.Write("prova.zip", PatternBytes(250000)), 100));
    TempFolder Into;
    ScriptedHost Host;
    const Recorder Files(Host);
    Host.OnCaption = [&](const std::string& Caption) {
        if (Caption == "Terminato") {
            EXPECT_EQ(Files.Last("folder "), int(Files.Events().size()) - 1);
        }
    };
    Host.Answers = { MessageAnswer::Yes };
    ASSERT_EQ(AssembleFileInto(Host, Folder / "prova.000", Into.path()), JoinOutcome::Verified);
    EXPECT_LT(Files.Last("copy prova.zip"), Files.First("flush prova.zip"));
    EXPECT_LT(Files.First("flush prova.zip"), Files.First("rename prova.zip"));
    EXPECT_LT(Files.First("rename prova.zip"), Files.Last("folder "));
}

} // namespace
} // namespace fettarola::testing
