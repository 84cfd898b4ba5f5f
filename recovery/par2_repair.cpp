// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/par2_repair.h"

#include "recovery/recovery_slices.h"

#include <algorithm>

namespace fettarola::recovery {

namespace {

Md5Digest PaddedMd5(std::string_view Slice, std::uint64_t SliceSize)
{
    // The padding in parts: the slice size comes from files that may lie.
    static const std::string Zeros(4096, '\0');
    Md5Hasher Hasher;
    Hasher.Add(Slice);
    for (std::uint64_t Padding = SliceSize - Slice.size(); Padding > 0;) {
        const std::size_t Chunk = std::min<std::uint64_t>(Padding, Zeros.size());
        Hasher.Add(std::string_view(Zeros).substr(0, Chunk));
        Padding -= Chunk;
    }
    return Hasher.Finish();
}

} // namespace

RepairOutcome RepairFiles(
    const FoundRecoverySet& Found, const std::vector<std::optional<std::string_view>>& Current)
{
    const RecoverySet& Set = Found.Set;
    RepairOutcome Outcome;
    Outcome.RecoverySlices = Found.RecoverySlices.size();
    if (Current.size() != Set.Files.size()) return Outcome;

    std::vector<IntactSlice> Intact;
    std::vector<std::size_t> Missing;
    std::vector<std::size_t> Damaged;
    for (std::size_t File = 0; File < Set.Files.size(); ++File) {
        const InputFile& Described = Set.Files[File];
        const std::string_view Bytes = Current[File].value_or(std::string_view());
        const bool Whole
            = Current[File] && Bytes.size() == Described.Length && Md5(Bytes) == Described.FullMd5;
        if (!Whole) Damaged.push_back(File);
        const std::size_t First = FirstSliceOf(Set, File);
        for (std::size_t Slice = 0; Slice < Described.Slices.size(); ++Slice) {
            const std::uint64_t Start = Slice * Set.SliceSize;
            const std::uint64_t Size
                = std::min<std::uint64_t>(Set.SliceSize, Described.Length - Start);
            const bool Present = Current[File] && Bytes.size() >= Start + Size;
            const std::string_view Piece = Present ? Bytes.substr(Start, Size) : std::string_view();
            if (Whole
                || (Present && PaddedMd5(Piece, Set.SliceSize) == Described.Slices[Slice].Md5))
                Intact.push_back({ First + Slice, Piece });
            else
                Missing.push_back(First + Slice);
        }
    }
    Outcome.LostSlices = Missing.size();
    if (Damaged.empty()) {
        Outcome.Status = RepairStatus::Whole;
        return Outcome;
    }
    if (Missing.size() > Found.RecoverySlices.size()) {
        Outcome.Status = RepairStatus::TooFewSlices;
        return Outcome;
    }
    auto Rebuilt = RebuildInputSlices(
        Set.SliceSize, InputSliceCount(Set), Intact, Missing, Found.RecoverySlices);
    if (!Rebuilt) {
        Outcome.Status = RepairStatus::TooFewSlices;
        return Outcome;
    }

    std::vector<std::string_view> Slices(InputSliceCount(Set));
    for (const IntactSlice& Kept : Intact)
        Slices[Kept.Index] = Kept.Bytes;
    for (std::size_t Lost = 0; Lost < Missing.size(); ++Lost)
        Slices[Missing[Lost]] = (*Rebuilt)[Lost];
    for (std::size_t File : Damaged) {
        const InputFile& Described = Set.Files[File];
        const std::size_t First = FirstSliceOf(Set, File);
        std::string Bytes;
        for (std::size_t Slice = 0; Slice < Described.Slices.size(); ++Slice)
            Bytes += Slices[First + Slice].substr(0, Described.Length - Bytes.size());
        if (Bytes.size() != Described.Length || Md5(Bytes) != Described.FullMd5) {
            Outcome.Rebuilt.clear();
            Outcome.Status = RepairStatus::Failed;
            return Outcome;
        }
        Outcome.Rebuilt.push_back({ File, std::move(Bytes) });
    }
    Outcome.Status = RepairStatus::Repaired;
    return Outcome;
}

} // namespace fettarola::recovery
