// SPDX-License-Identifier: GPL-3.0-or-later

// Our own repair over our own recovery files: as many lost slices as
// recovery slices rebuilt byte for byte, one more refused.

#include "recovery_fixture.h"

#include "recovery/par2_files.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

using recovery::RepairStatus;

enum class Damage { Deleted, ByteChanged, Truncated, Appended };

struct PieceDamage {
    std::size_t Piece;
    Damage What;
};

struct RepairCase {
    const char* Name;
    std::size_t RecoveryCount;
    std::uint64_t SliceSize; // 0: one slice a piece
    std::vector<PieceDamage> Damages;
    std::size_t LostSlices;
};

// CTest names the case, not its bytes.
void PrintTo(const RepairCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The pieces after Damages; Missing marks the deleted ones.
std::vector<recovery::NamedBytes> Damaged(
    std::vector<recovery::NamedBytes> Pieces, const RepairCase& Case, std::vector<bool>& Missing)
{
    Missing.assign(Pieces.size(), false);
    for (const PieceDamage& Harm : Case.Damages) {
        std::string& Bytes = Pieces[Harm.Piece].Bytes;
        switch (Harm.What) {
        case Damage::Deleted:
            Missing[Harm.Piece] = true;
            break;
        case Damage::ByteChanged:
            Bytes[Bytes.size() / 3] ^= 0x40;
            break;
        case Damage::Truncated:
            Bytes.resize(Bytes.size() - 1);
            break;
        case Damage::Appended:
            Bytes += "x";
            break;
        }
    }
    return Pieces;
}

class RepairTest : public ::testing::TestWithParam<RepairCase> { };

TEST_P(RepairTest, RebuildsWhatTheRecoverySlicesCover)
{
    const RepairCase& Case = GetParam();
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    const std::uint64_t SliceSize = Case.SliceSize ? Case.SliceSize : OneSliceEach(Pieces);
    const auto Files
        = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), SliceSize, Case.RecoveryCount);
    ASSERT_EQ(Files.size(), Case.RecoveryCount + 1);
    const auto Found = ReadFiles(Files);
    ASSERT_TRUE(Found);
    ASSERT_EQ(Found->RecoverySlices.size(), Case.RecoveryCount);

    std::vector<bool> Missing;
    const auto Harmed = Damaged(Pieces, Case, Missing);
    const auto Outcome = recovery::RepairFiles(*Found, CurrentFiles(Found->Set, Harmed, Missing));
    EXPECT_EQ(Outcome.LostSlices, Case.LostSlices);
    if (Case.LostSlices > Case.RecoveryCount) {
        EXPECT_EQ(Outcome.Status, RepairStatus::TooFewSlices);
        EXPECT_TRUE(Outcome.Rebuilt.empty());
        return;
    }
    ASSERT_EQ(Outcome.Status, RepairStatus::Repaired);
    std::vector<std::string> RebuiltNames;
    for (const recovery::RebuiltFile& Rebuilt : Outcome.Rebuilt) {
        const std::string& Name = Found->Set.Files[Rebuilt.File].Name;
        RebuiltNames.push_back(Name);
        for (const recovery::NamedBytes& Piece : Pieces) {
            if (Piece.Name == Name) {
                EXPECT_EQ(Rebuilt.Bytes, Piece.Bytes) << Name;
            }
        }
    }
    std::vector<std::string> DamagedNames;
    for (const PieceDamage& Harm : Case.Damages)
        DamagedNames.push_back(Pieces[Harm.Piece].Name);
    std::sort(RebuiltNames.begin(), RebuiltNames.end());
    std::sort(DamagedNames.begin(), DamagedNames.end());
    DamagedNames.erase(std::unique(DamagedNames.begin(), DamagedNames.end()), DamagedNames.end());
    EXPECT_EQ(RebuiltNames, DamagedNames);
}

// Pieces 0-3 are 1000 bytes, piece 4 (the last) 333. With 256-byte slices
// pieces 0-3 have four slices each and piece 4 two; the changed byte lies
// in a piece's second slice, a truncation in its last.
INSTANTIATE_TEST_SUITE_P(Cases, RepairTest,
    ::testing::Values(RepairCase { "OneDeleted", 1, 0, { { 0, Damage::Deleted } }, 1 },
        RepairCase { "OneLastShortDeleted", 1, 0, { { 4, Damage::Deleted } }, 1 },
        RepairCase { "OneByteChanged", 1, 0, { { 2, Damage::ByteChanged } }, 1 },
        RepairCase { "OneTruncated", 1, 0, { { 3, Damage::Truncated } }, 1 },
        RepairCase { "OneWithBytesAppended", 1, 0, { { 1, Damage::Appended } }, 0 },
        RepairCase {
            "TwoDeletedWithTheLast", 2, 0, { { 1, Damage::Deleted }, { 4, Damage::Deleted } }, 2 },
        RepairCase { "TwoChangedAndTruncated", 2, 0,
            { { 0, Damage::ByteChanged }, { 4, Damage::Truncated } }, 2 },
        RepairCase { "ThreeDeleted", 3, 0,
            { { 0, Damage::Deleted }, { 2, Damage::Deleted }, { 4, Damage::Deleted } }, 3 },
        RepairCase { "ThreeOfEveryKind", 3, 0,
            { { 1, Damage::Deleted }, { 3, Damage::ByteChanged }, { 4, Damage::Truncated } }, 3 },
        RepairCase { "SlicesAcrossPieces", 3, 256,
            { { 0, Damage::ByteChanged }, { 3, Damage::Truncated }, { 4, Damage::ByteChanged } },
            3 },
        RepairCase {
            "OneTooManyForOne", 1, 0, { { 0, Damage::Deleted }, { 4, Damage::ByteChanged } }, 2 },
        RepairCase { "OneTooManyForTwo", 2, 0,
            { { 0, Damage::Deleted }, { 1, Damage::Truncated }, { 4, Damage::Deleted } }, 3 },
        RepairCase { "OneTooManyForThree", 3, 0,
            { { 0, Damage::Deleted }, { 1, Damage::Deleted }, { 2, Damage::ByteChanged },
                { 4, Damage::Deleted } },
            4 },
        RepairCase { "WholePieceDeletedAmongSlices", 3, 256, { { 2, Damage::Deleted } }, 4 }),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RepairWholeSetTest, FindsNothingToRebuild)
{
    const std::vector<recovery::NamedBytes> Pieces = SamplePieces();
    const auto Files
        = recovery::MakeRecoveryFiles("foto.bin", AsInputs(Pieces), OneSliceEach(Pieces), 2);
    const auto Found = ReadFiles(Files);
    ASSERT_TRUE(Found);
    const auto Outcome = recovery::RepairFiles(*Found, CurrentFiles(Found->Set, Pieces));
    EXPECT_EQ(Outcome.Status, RepairStatus::Whole);
    EXPECT_EQ(Outcome.LostSlices, 0u);
    EXPECT_TRUE(Outcome.Rebuilt.empty());
}

} // namespace
} // namespace fettarola::testing
