// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/par2_files.h"

#include "recovery/par2_packets.h"
#include "recovery/recovery_slices.h"

#include <algorithm>
#include <numeric>

namespace fettarola::recovery {

namespace {

std::string Padded(std::size_t Number, std::size_t Width)
{
    std::string Digits = std::to_string(Number);
    if (Digits.size() < Width) Digits.insert(0, Width - Digits.size(), '0');
    return Digits;
}

// Main, File Description and slice checksum packets: what every file
// of the set carries.
std::string Description(const RecoverySet& Set)
{
    std::string Bytes = MainPacket(Set);
    for (const InputFile& File : Set.Files)
        Bytes += FileDescriptionPacket(Set, File);
    for (const InputFile& File : Set.Files)
        Bytes += SliceChecksumPacket(Set, File);
    return Bytes;
}

} // namespace

std::string IndexFileName(std::string_view Base) { return std::string(Base) + ".par2"; }

std::string VolumeFileName(std::string_view Base, std::uint32_t Exponent, std::size_t SliceCount)
{
    const std::size_t Width = std::max<std::size_t>(2, std::to_string(SliceCount).size());
    return std::string(Base) + ".vol" + Padded(Exponent, Width) + "+" + Padded(1, Width) + ".par2";
}

std::vector<NamedBytes> RecoveryFiles(
    std::string_view Base, const RecoverySet& Set, const std::vector<std::string>& Slices)
{
    const std::string Described = Description(Set);
    const std::string Creator = CreatorPacket(Set);
    std::vector<NamedBytes> Files;
    Files.push_back({ IndexFileName(Base), Described + Creator });
    for (std::uint32_t Exponent = 0; Exponent < Slices.size(); ++Exponent)
        Files.push_back({ VolumeFileName(Base, Exponent, Slices.size()),
            RecoverySlicePacket(Set, Exponent, Slices[Exponent]) + Described + Creator });
    return Files;
}

std::vector<NamedBytes> MakeRecoveryFiles(std::string_view Base,
    const std::vector<NamedInput>& Inputs, std::uint64_t SliceSize, std::size_t RecoveryCount)
{
    std::vector<InputFile> Described;
    for (const NamedInput& Input : Inputs)
        Described.push_back(DescribeInputFile(Input.Name, Input.Bytes, SliceSize));
    const RecoverySet Set = MakeRecoverySet(std::move(Described), SliceSize);

    std::vector<std::uint32_t> Exponents(RecoveryCount);
    std::iota(Exponents.begin(), Exponents.end(), 0u);
    RecoveryEncoder Encoder(SliceSize, InputSliceCount(Set), std::move(Exponents));
    for (std::size_t File = 0; File < Set.Files.size(); ++File) {
        const auto Input = std::find_if(Inputs.begin(), Inputs.end(),
            [&](const NamedInput& Named) { return Named.Name == Set.Files[File].Name; });
        const std::size_t First = FirstSliceOf(Set, File);
        for (std::size_t Slice = 0; Slice < Set.Files[File].Slices.size(); ++Slice)
            Encoder.AddInputSlice(First + Slice, Input->Bytes.substr(Slice * SliceSize, SliceSize));
    }
    return RecoveryFiles(Base, Set, Encoder.Slices());
}

} // namespace fettarola::recovery
