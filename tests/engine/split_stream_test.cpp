// SPDX-License-Identifier: GPL-3.0-or-later

// The split of a stream, over files in memory: its pieces are those a file
// of the same bytes gives, the join gives the bytes back, a stream that is
// no set's worth is refused with everything as it was, and a name taken by
// anything but this set's own pieces is asked about first.

#include "engine/piece_header.h"
#include "tests/engine/split_in_memory.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

TEST(SplitStreamTest, CutsAsAFileOfTheSameBytesAndJoinsBack)
{
    const struct {
        std::int64_t PieceSize;
        std::int64_t Length;
    } Cases[] = {
        { OneBlock, OneBlock + 1 }, { P100, 2 * P100 }, // ends in a header-only piece
        { P100, 2 * P100 - 1 }, // ends in a further header-only piece
        { P100, 1000003 }, // chunks of the stream end inside pieces
        { 15000, 50000 }, // a size that is no whole number of blocks
        { OneBlock, 999 * OneBlock - 1 }, // 999 pieces and the header-only piece 999
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.PieceSize) + ", " + std::to_string(Case.Length));
        const std::string Source = PatternBytes(Case.Length, unsigned(Case.Length));
        InMemory Files;
        ASSERT_TRUE(Files.Split(Way::File, Source, Case.PieceSize, "file"));
        const std::vector<std::string> FileCaptions = Files.Host.Captions();
        Files.Host.Forget();
        ASSERT_TRUE(Files.Split(Way::Stream, Source, Case.PieceSize, "stream"));
        EXPECT_EQ(Files.Host.Captions(), FileCaptions);
        EXPECT_TRUE(Files.Host.Messages().empty());

        const std::vector<std::string> Names = Files.NamesIn("stream/");
        ASSERT_EQ(Names, Files.NamesIn("file/"));
        for (const std::string& Name : Names) {
            EXPECT_TRUE(Files.Memory.Files().at("stream/" + Name)->Bytes
                == Files.Memory.Files().at("file/" + Name)->Bytes)
                << Name;
        }
        EXPECT_TRUE(Files.Joined("stream/prova.000") == Source);
    }
}

// Whatever is refused, once it is known: every piece written goes, and an
// earlier set of the same name stays as it was.
TEST(SplitStreamTest, RefusesAStreamThatIsNoSetsWorth)
{
    const std::string Small = "Questo file è più piccolo della grandezza in cui va suddiviso!";
    const std::string Many
        = "Il file è troppo grande per questa grandezza: servirebbero più di 999 pezzi. "
          "Scegli una grandezza maggiore.";
    const struct {
        const char* What;
        std::string Bytes;
        RecordedMessage Told;
    } Cases[] = {
        { "nothing", "", { Small, MessageKind::WarningMessage, "Grandezza file" } },
        { "one byte", "x", { Small, MessageKind::WarningMessage, "Grandezza file" } },
        { "exactly one piece", PatternBytes(OneBlock),
            { Small, MessageKind::WarningMessage, "Grandezza file" } },
        { "a piece already", "SPLITIT000003zip" + PatternBytes(2 * OneBlock),
            { "Il file è già stato suddiviso!", MessageKind::PlainMessage, "" } },
        { "999 pieces' worth", PatternBytes(999 * OneBlock),
            { Many, MessageKind::WarningMessage, "Grandezza file" } },
        { "more, in the middle of a chunk", PatternBytes(999 * OneBlock + 5000),
            { Many, MessageKind::WarningMessage, "Grandezza file" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        InMemory Files;
        ASSERT_TRUE(Files.Split(Way::Stream, PatternBytes(5 * OneBlock), OneBlock, "set"));
        const auto Before = Files.Snapshot("set/");
        Files.Host.Forget();
        EXPECT_FALSE(Files.Split(Way::Stream, Case.Bytes, OneBlock, "set"));
        EXPECT_EQ(Files.Host.Messages(), std::vector<RecordedMessage> { Case.Told });
        EXPECT_TRUE(Files.Snapshot("set/") == Before);
    }
}

// A name taken by a file that is no piece, or by another file's piece, is
// asked about when the stream's piece reaches it. No leaves everything as
// it was; Yes replaces it, with the rest of the other file's set and its
// sums.
TEST(SplitStreamTest, AsksBeforeReplacingWhatIsNotItsOwn)
{
    const std::string Other = "Il file 'set/prova.001' esiste già e non è un pezzo di questo "
                              "file. Sostituirlo con un pezzo della nuova suddivisione?";
    const std::string OtherSet
        = "Il file 'set/prova.000' è un pezzo della suddivisione di 'set/prova.dat', un altro "
          "file. Sostituire quella suddivisione con questa?";
    const struct {
        const char* What;
        bool OtherFilesSet;
        MessageAnswer Answer;
    } Cases[] = {
        { "no piece, No", false, MessageAnswer::No },
        { "no piece, Yes", false, MessageAnswer::Yes },
        { "another file's set, No", true, MessageAnswer::No },
        { "another file's set, Yes", true, MessageAnswer::Yes },
    };
    const std::string Source = PatternBytes(2 * OneBlock + 7);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        InMemory Files;
        if (Case.OtherFilesSet) {
            Files.Memory.Put("in/prova.dat", PatternBytes(4 * OneBlock + 1, 9));
            ASSERT_TRUE(SplitFileInto(Files.Host, "in/prova.dat", OneBlock, "set"));
        } else {
            Files.Memory.Put("set/prova.001", "appunti");
        }
        const auto Before = Files.Snapshot("set/");
        Files.Host.Answers = { Case.Answer };
        const bool Yes = Case.Answer == MessageAnswer::Yes;
        EXPECT_EQ(Files.Split(Way::Stream, Source, OneBlock, "set"), Yes);
        EXPECT_EQ(Files.Host.Messages(),
            (std::vector<RecordedMessage> { { Case.OtherFilesSet ? OtherSet : Other,
                MessageKind::ConfirmQuestion, "Sostituisci" } }));
        if (!Yes) {
            EXPECT_TRUE(Files.Snapshot("set/") == Before);
            continue;
        }
        EXPECT_EQ(Files.NamesIn("set/"), SetOf(3));
        EXPECT_TRUE(Files.Joined("set/prova.000") == Source);
    }
}

} // namespace
} // namespace fettarola::testing
