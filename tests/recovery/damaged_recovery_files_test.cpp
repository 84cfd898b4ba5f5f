// SPDX-License-Identifier: GPL-3.0-or-later

// Recovery files that are themselves damaged: what is left whole is used,
// the rest passed over, and nothing read from them is trusted into a wrong
// repair or a crash.

#include "recovery_fixture.h"

#include "recovery/par2_files.h"
#include "recovery/par2_packets.h"

#include <gtest/gtest.h>

#include <random>

namespace fettarola::testing {
namespace {

using recovery::RepairStatus;

struct DamagedFilesCase {
    const char* Name;
    // Damages the recovery files (index first, then vol00, vol01, vol02).
    void (*Harm)(std::vector<recovery::NamedBytes>& Files);
    std::size_t WholeRecoverySlices;
};

// CTest names the case, not its bytes.
void PrintTo(const DamagedFilesCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A byte in the middle of a recovery slice's data.
void ChangeSliceByte(recovery::NamedBytes& Volume) { Volume.Bytes[64 + 4 + 100] ^= 0x10; }

// Another set's recovery slice for exponent 0, made from the same piece
// names with other bytes, read before ours.
void AddForeignSlice(std::vector<recovery::NamedBytes>& Files)
{
    std::vector<recovery::NamedBytes> Others = SamplePieces();
    for (recovery::NamedBytes& Other : Others)
        Other.Bytes[0] ^= 1;
    const auto OtherFiles
        = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Others), OneSliceEach(Others), 1);
    Files.insert(Files.begin(), OtherFiles[1]);
}

class DamagedRecoveryFilesTest : public ::testing::TestWithParam<DamagedFilesCase> { };

// Three recovery slices, piece 1 lost: whatever survives of them still
// rebuilds it, and a damaged slice is never used.
TEST_P(DamagedRecoveryFilesTest, UsesOnlyWholePackets)
{
    const DamagedFilesCase& Case = GetParam();
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    auto Files = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), 3);
    Case.Harm(Files);
    const auto Found = ReadFiles(Files);
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->RecoverySlices.size(), Case.WholeRecoverySlices);
    const auto Outcome
        = recovery::RepairFiles(*Found, CurrentFiles(Found->Set, Pieces, { false, true }));
    ASSERT_EQ(Outcome.Status, RepairStatus::Repaired);
    ASSERT_EQ(Outcome.Rebuilt.size(), 1u);
    EXPECT_EQ(Found->Set.Files[Outcome.Rebuilt[0].File].Name, Pieces[1].Name);
    EXPECT_EQ(Outcome.Rebuilt[0].Bytes, Pieces[1].Bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecoveryFilesTest,
    ::testing::Values(DamagedFilesCase { "VolumeTruncatedInItsSlice",
                          [](auto& Files) { Files[1].Bytes.resize(500); }, 2 },
        DamagedFilesCase {
            "VolumeCutAtItsStart", [](auto& Files) { Files[2].Bytes.erase(0, 10); }, 2 },
        DamagedFilesCase { "ByteChangedInTwoSlices",
            [](auto& Files) {
                ChangeSliceByte(Files[1]);
                ChangeSliceByte(Files[3]);
            },
            1 },
        DamagedFilesCase {
            "IndexMainPacketChanged", [](auto& Files) { Files[0].Bytes[64 + 2] ^= 1; }, 3 },
        DamagedFilesCase { "IndexLostAndBytesBeforeAVolume",
            [](auto& Files) {
                Files[0].Bytes.clear();
                Files[3].Bytes.insert(0, "garbage");
            },
            3 },
        DamagedFilesCase { "ForeignSliceFirst", AddForeignSlice, 3 }),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DamagedRecoveryFilesTest, NoWholeDescriptionIsNoSet)
{
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    auto Files = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), 2);
    // The first File Description packet follows the Main packet in every
    // file: with each copy changed, piece names are unknown.
    const std::size_t MainSize
        = recovery::ReadNumber(std::string_view(Files[0].Bytes).substr(8), 8);
    for (recovery::NamedBytes& File : Files) {
        const std::size_t Main = File.Bytes.find(recovery::MainType) - 48;
        File.Bytes[Main + MainSize + 64 + 20] ^= 1;
    }
    EXPECT_FALSE(ReadFiles(Files));
    EXPECT_FALSE(recovery::ReadRecoverySet({}));
}

// A set, whole and sound in every packet, that names a file outside its
// folder is refused: a repair must never write there.
TEST(DamagedRecoveryFilesTest, NamesOutsideTheFolderAreRefused)
{
    for (const char* Name : { "../foto.bin.001", "/tmp/foto.bin.001", "sub\\foto.bin.001", ".." }) {
        const std::string Bytes = PatternBytes(100);
        const auto Files = recovery::MakeRecoveryFiles("foto.bin", { { Name, Bytes } }, 100, 1);
        EXPECT_FALSE(ReadFiles(Files)) << Name;
    }
}

// Slices far longer than the files: checking a file against one would hash
// its padding, as long as the set cares to say; such a set is not read,
// while one whose slice is its file rounded up to 4 bytes is.
TEST(DamagedRecoveryFilesTest, SlicesLongerThanEveryFileAreRefused)
{
    const std::string Bytes = PatternBytes(101);
    EXPECT_FALSE(ReadFiles(recovery::MakeRecoveryFiles(
        "foto.bin", { { "foto.bin.001", Bytes } }, std::uint64_t(1) << 20, 1)));
    EXPECT_TRUE(
        ReadFiles(recovery::MakeRecoveryFiles("foto.bin", { { "foto.bin.001", Bytes } }, 104, 1)));
}

// Random damage to the recovery files, a piece lost: the reader and the
// repair either rebuild it byte for byte or refuse, never crash, never
// return other bytes.
TEST(DamagedRecoveryFilesTest, RandomDamageNeverRepairsWrongly)
{
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    const auto Sound
        = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), 2);
    std::mt19937 Random(27);
    std::size_t Repaired = 0;
    for (int Round = 0; Round < 300; ++Round) {
        auto Files = Sound;
        for (int Harm = 0; Harm < 4; ++Harm) {
            std::string& Bytes = Files[Random() % Files.size()].Bytes;
            if (Bytes.empty()) continue;
            const std::size_t At = Random() % Bytes.size();
            switch (Random() % 4) {
            case 0:
                Bytes.resize(At);
                break;
            case 1:
                Bytes.erase(At, Random() % 200);
                break;
            case 2:
                Bytes.insert(At, std::string(Random() % 9, char(Random())));
                break;
            default:
                Bytes[At] = char(Random());
                break;
            }
        }
        const auto Found = ReadFiles(Files);
        if (!Found) continue;
        const auto Outcome
            = recovery::RepairFiles(*Found, CurrentFiles(Found->Set, Pieces, { true }));
        if (Outcome.Status != RepairStatus::Repaired) {
            EXPECT_TRUE(Outcome.Rebuilt.empty());
            continue;
        }
        ++Repaired;
        ASSERT_EQ(Outcome.Rebuilt.size(), 1u);
        EXPECT_EQ(Outcome.Rebuilt[0].Bytes, Pieces[0].Bytes) << "round " << Round;
    }
    // The damage leaves most sets repairable: the rounds did test repairs.
    EXPECT_GT(Repaired, 100u);
}

} // namespace
} // namespace fettarola::testing
