// SPDX-License-Identifier: GPL-3.0-or-later

// Debian's par2 as the judge: it makes the same recovery slices as we do
// for the same files and slice size, finds a set of ours whole, and
// repairs from our files what they cover. Skipped, saying so, where par2
// is not installed.

#include "recovery_fixture.h"

#include "recovery/par2_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fettarola::testing {
namespace {

bool Par2Installed() { return std::system("par2 --version >/dev/null 2>&1") == 0; }

// par2 run in Folder with Arguments, quietly; true when it says it succeeded.
bool RunPar2(const TempFolder& Folder, const std::string& Arguments)
{
    const std::string Command
        = "cd '" + Folder.path() + "' && par2 " + Arguments + " >/dev/null 2>&1";
    return std::system(Command.c_str()) == 0;
}

void WriteAll(const TempFolder& Folder, const std::vector<recovery::NamedBytes>& Files)
{
    for (const recovery::NamedBytes& File : Files)
        Folder.Write(File.Name, File.Bytes);
}

std::string PieceNames(const std::vector<recovery::NamedBytes>& Pieces)
{
    std::string Names;
    for (const recovery::NamedBytes& Piece : Pieces)
        Names += " '" + Piece.Name + "'";
    return Names;
}

struct SameSlicesCase {
    const char* Name;
    std::uint64_t SliceSize; // 0: one slice a piece
    std::size_t RecoveryCount;
};

// CTest names the case, not its bytes.
void PrintTo(const SameSlicesCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Par2CreateTest : public ::testing::TestWithParam<SameSlicesCase> { };

TEST_P(Par2CreateTest, MakesTheSameSetAndRecoverySlices)
{
    if (!Par2Installed()) GTEST_SKIP() << "needs Debian's par2 (scripts/setup.sh installs it)";
    const SameSlicesCase& Case = GetParam();
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    const std::uint64_t SliceSize = Case.SliceSize ? Case.SliceSize : OneSliceEach(Pieces);
    TempFolder Folder;
    WriteAll(Folder, Pieces);
    ASSERT_TRUE(RunPar2(Folder,
        "create -q -s" + std::to_string(SliceSize) + " -c" + std::to_string(Case.RecoveryCount)
            + " tool.par2" + PieceNames(Pieces)));
    std::vector<recovery::NamedBytes> TheirFiles;
    for (const std::string& Name : Folder.Names())
        if (Name.starts_with("tool.")) TheirFiles.push_back({ Name, ReadAll(Folder / Name) });
    const auto Theirs = ReadFiles(TheirFiles);
    ASSERT_TRUE(Theirs) << "our reader finds no set in par2's files";

    const auto OurFiles
        = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), SliceSize, Case.RecoveryCount);
    const auto Ours = ReadFiles(OurFiles);
    ASSERT_TRUE(Ours);
    // The set's id hashes the slice size and every file's id in the set's
    // order: equal ids mean equal descriptions and the same constants.
    EXPECT_EQ(Ours->Set.Id, Theirs->Set.Id);
    ASSERT_EQ(Theirs->RecoverySlices.size(), Case.RecoveryCount);
    for (const recovery::GivenRecoverySlice& Their : Theirs->RecoverySlices) {
        ASSERT_LT(Their.Exponent, Ours->RecoverySlices.size());
        for (const recovery::GivenRecoverySlice& Our : Ours->RecoverySlices) {
            if (Our.Exponent == Their.Exponent) {
                EXPECT_TRUE(Our.Bytes == Their.Bytes) << "exponent " << Their.Exponent;
            }
        }
    }
    for (std::size_t File = 0; File < Ours->Set.Files.size(); ++File) {
        const recovery::InputFile& Our = Ours->Set.Files[File];
        const recovery::InputFile& Their = Theirs->Set.Files[File];
        EXPECT_EQ(Our.Name, Their.Name);
        ASSERT_EQ(Our.Slices.size(), Their.Slices.size()) << Our.Name;
        for (std::size_t Slice = 0; Slice < Our.Slices.size(); ++Slice) {
            EXPECT_EQ(Our.Slices[Slice].Md5, Their.Slices[Slice].Md5) << Our.Name << Slice;
            EXPECT_EQ(Our.Slices[Slice].Crc32, Their.Slices[Slice].Crc32) << Our.Name << Slice;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Par2CreateTest,
    ::testing::Values(SameSlicesCase { "OneSliceAPieceOneRecovery", 0, 1 },
        SameSlicesCase { "OneSliceAPieceThreeRecovery", 0, 3 },
        SameSlicesCase { "SmallSlicesFiveRecovery", 256, 5 }),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Par2VerifyTest, FindsOurSetWhole)
{
    if (!Par2Installed()) GTEST_SKIP() << "needs Debian's par2 (scripts/setup.sh installs it)";
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    TempFolder Folder;
    WriteAll(Folder, Pieces);
    WriteAll(
        Folder, recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), 2));
    EXPECT_TRUE(RunPar2(Folder, "verify -q foto.bin.par2"));
    // A damaged piece and verify says so: the check above is not par2
    // accepting anything.
    Folder.Write(Pieces[1].Name, Pieces[0].Bytes);
    EXPECT_FALSE(RunPar2(Folder, "verify -q foto.bin.par2"));
}

enum class Harm { Deleted, ByteChanged };

struct ToolRepairCase {
    const char* Name;
    std::size_t RecoveryCount;
    std::vector<std::pair<std::size_t, Harm>> Damages;
    bool Repairable;
};

// CTest names the case, not its bytes.
void PrintTo(const ToolRepairCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Par2RepairTest : public ::testing::TestWithParam<ToolRepairCase> { };

TEST_P(Par2RepairTest, RebuildsFromOurFiles)
{
    if (!Par2Installed()) GTEST_SKIP() << "needs Debian's par2 (scripts/setup.sh installs it)";
    const ToolRepairCase& Case = GetParam();
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    TempFolder Folder;
    WriteAll(Folder, Pieces);
    WriteAll(Folder,
        recovery::MakeRecoveryFiles(
            "foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), Case.RecoveryCount));
    for (const auto& [Piece, What] : Case.Damages) {
        if (What == Harm::Deleted) {
            ASSERT_EQ(std::remove((Folder / Pieces[Piece].Name).c_str()), 0);
        } else {
            std::string Bytes = Pieces[Piece].Bytes;
            Bytes[Bytes.size() / 2] ^= 0x01;
            Folder.Write(Pieces[Piece].Name, Bytes);
        }
    }
    EXPECT_EQ(RunPar2(Folder, "repair -q foto.bin.par2"), Case.Repairable);
    for (const auto& [Piece, What] : Case.Damages) {
        const std::string Path = Folder / Pieces[Piece].Name;
        if (Case.Repairable) {
            EXPECT_EQ(ReadAll(Path), Pieces[Piece].Bytes) << Pieces[Piece].Name;
        } else if (What == Harm::Deleted) {
            EXPECT_FALSE(Exists(Path)) << Pieces[Piece].Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Par2RepairTest,
    ::testing::Values(ToolRepairCase { "OneDeleted", 1, { { 2, Harm::Deleted } }, true },
        ToolRepairCase { "OneByteChanged", 1, { { 0, Harm::ByteChanged } }, true },
        ToolRepairCase { "LastShortDeleted", 1, { { 4, Harm::Deleted } }, true },
        ToolRepairCase { "ThreeOfThree", 3,
            { { 0, Harm::Deleted }, { 3, Harm::ByteChanged }, { 4, Harm::Deleted } }, true },
        ToolRepairCase { "OneTooMany", 2,
            { { 0, Harm::Deleted }, { 1, Harm::Deleted }, { 2, Harm::Deleted } }, false }),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace fettarola::testing
