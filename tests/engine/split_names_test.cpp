// SPDX-License-Identifier: GPL-3.0-or-later

// The one rule for the names a split takes, whichever way it splits: a
// sums file is this set's own only when every line names this set's files
// in its own folder; anything else at the sums file's name is asked about,
// and No leaves everything as it was.

#include "engine/set_sums.h"
#include "engine/sums_file.h"
#include "tests/engine/split_in_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// Sums whose lines name prova.000, or the pieces after it, through another
// folder: the lines of another folder's set, never this set's.
const struct {
    const char* What;
    std::vector<std::string> Pieces; // the lines after the joined file's
} ElsewhereCases[] = {
    { "a folder below", { "sub/prova.000" } },
    { "a folder beside", { "../x/prova.000" } },
    { "a later piece below", { "prova.000", "sub/prova.001" } },
    { "a later piece beside", { "prova.000", "../x/prova.001" } },
};

std::string SumsNaming(const std::vector<std::string>& Pieces)
{
    std::vector<SumsLine> Lines { { "prova.zip", { 1, 2 } } };
    for (const std::string& Name : Pieces)
        Lines.push_back({ Name, { 3, 4 } });
    return ComposeSums(Lines);
}

TEST(SplitNamesTest, SumsNamingPiecesInAnotherFolderAreNoSetsOwn)
{
    for (const auto& Case : ElsewhereCases) {
        SCOPED_TRACE(Case.What);
        MemoryFiles Memory;
        Memory.Put("set/prova.zip.xxh128", SumsNaming(Case.Pieces));
        const SetSums Found = ReadSetSums(Memory, "set/prova.000", "prova.zip", 3);
        EXPECT_EQ(Found.State, SumsState::Foreign);
        // The message names the line at fault as it stands.
        EXPECT_NE(Found.Detail.find(Case.Pieces.back()), std::string::npos) << Found.Detail;
    }
}

TEST(SplitNamesTest, AsksBeforeReplacingSumsThatAreNotTheSetsOwn)
{
    for (const Way How : { Way::File, Way::Stream }) {
        for (const auto& Case : ElsewhereCases) {
            SCOPED_TRACE(std::string(WayName(How)) + ", " + Case.What);
            InMemory Files;
            Files.Memory.Put("set/prova.zip.xxh128", SumsNaming(Case.Pieces));
            const auto Before = Files.Snapshot("set/");
            Files.Host.Answers = { MessageAnswer::No };
            EXPECT_FALSE(Files.Split(How, PatternBytes(3 * OneBlock), OneBlock, "set"));
            EXPECT_EQ(Files.Host.Messages(),
                (std::vector<RecordedMessage> {
                    { "Il file 'set/prova.zip.xxh128' esiste già e non è il file delle somme di "
                      "questo file. Sostituirlo con le somme della nuova suddivisione?",
                        MessageKind::ConfirmQuestion, "Sostituisci" } }));
            EXPECT_TRUE(Files.Snapshot("set/") == Before);
        }
    }
}

} // namespace
} // namespace fettarola::testing
