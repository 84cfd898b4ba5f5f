// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/par2_set.h"

#include "recovery/par2_packets.h"

#include <algorithm>

namespace fettarola::recovery {

std::size_t FirstSliceOf(const RecoverySet& Set, std::size_t File)
{
    std::size_t First = 0;
    for (std::size_t Earlier = 0; Earlier < File; ++Earlier)
        First += Set.Files[Earlier].Slices.size();
    return First;
}

std::size_t InputSliceCount(const RecoverySet& Set) { return FirstSliceOf(Set, Set.Files.size()); }

std::uint64_t OneSlicePerFile(const std::vector<std::uint64_t>& Lengths)
{
    std::uint64_t Longest = 4;
    for (std::uint64_t Length : Lengths)
        Longest = std::max(Longest, Length);
    return (Longest + 3) / 4 * 4;
}

InputFile DescribeInputFile(std::string Name, std::string_view Bytes, std::uint64_t SliceSize)
{
    InputFile File;
    File.Name = std::move(Name);
    File.Length = Bytes.size();
    File.FullMd5 = Md5(Bytes);
    File.First16KiBMd5 = Md5(Bytes.substr(0, 16384));
    File.Id = FileIdOf(File);
    for (std::uint64_t At = 0; At < Bytes.size(); At += SliceSize) {
        const std::string_view Slice = Bytes.substr(At, SliceSize);
        const std::size_t Padding = SliceSize - Slice.size();
        Md5Hasher Hasher;
        Hasher.Add(Slice);
        Hasher.Add(std::string(Padding, '\0'));
        File.Slices.push_back({ Hasher.Finish(), Crc32(Slice, Padding) });
    }
    return File;
}

RecoverySet MakeRecoverySet(std::vector<InputFile> Files, std::uint64_t SliceSize)
{
    RecoverySet Set;
    Set.SliceSize = SliceSize;
    Set.Files = std::move(Files);
    std::sort(
        Set.Files.begin(), Set.Files.end(), [](const InputFile& Left, const InputFile& Right) {
            return FileIdBefore(Left.Id, Right.Id);
        });
    Set.Id = Md5(MainPacketBody(Set));
    return Set;
}

} // namespace fettarola::recovery
