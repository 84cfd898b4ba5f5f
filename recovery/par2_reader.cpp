// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/par2_reader.h"

#include "recovery/galois16.h"
#include "recovery/par2_packets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace fettarola::recovery {

namespace {

constexpr std::array KnownTypes { MainType, FileDescriptionType, SliceChecksumType,
    RecoverySliceType };

struct Packet {
    Md5Digest SetId;
    std::string_view Type;
    std::string_view Body;
};

Md5Digest DigestAt(std::string_view Bytes)
{
    Md5Digest Digest;
    std::memcpy(Digest.data(), Bytes.data(), Digest.size());
    return Digest;
}

// Every packet in Bytes whose length is sound and whose MD5 holds.
void FindPackets(std::string_view Bytes, std::vector<Packet>& Found)
{
    std::size_t At = 0;
    while (At < Bytes.size()) {
        const std::size_t Start = Bytes.find(PacketMagic, At);
        if (Start == std::string_view::npos || Bytes.size() - Start < PacketHeaderSize) return;
        const std::uint64_t Length = ReadNumber(Bytes.substr(Start + 8), 8);
        // Only the packets read below are worth hashing: a type of another
        // kind is passed over before its MD5 is computed.
        const std::string_view Type = Bytes.substr(Start + 48, 16);
        if (std::find(KnownTypes.begin(), KnownTypes.end(), Type) == KnownTypes.end()
            || Length < PacketHeaderSize || Length % 4 != 0 || Length > Bytes.size() - Start
            || Md5(Bytes.substr(Start + 32, Length - 32)) != DigestAt(Bytes.substr(Start + 16))) {
            At = Start + 1;
            continue;
        }
        Found.push_back({ DigestAt(Bytes.substr(Start + 32)), Bytes.substr(Start + 48, 16),
            Bytes.substr(Start + PacketHeaderSize, Length - PacketHeaderSize) });
        At = Start + Length;
    }
}

// A name the set may give a file: one in the set's own folder.
bool PlainName(std::string_view Name)
{
    return !Name.empty() && Name != "." && Name != ".."
        && Name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<InputFile> Described(
    const std::vector<const Packet*>& Packets, const FileId& Id, std::uint64_t SliceSize)
{
    InputFile File;
    bool Found = false;
    for (const Packet* Candidate : Packets) {
        const std::string_view Body = Candidate->Body;
        if (Candidate->Type != FileDescriptionType || Body.size() < 56 || DigestAt(Body) != Id)
            continue;
        File.Id = Id;
        File.FullMd5 = DigestAt(Body.substr(16));
        File.First16KiBMd5 = DigestAt(Body.substr(32));
        File.Length = ReadNumber(Body.substr(48), 8);
        std::string_view Name = Body.substr(56);
        while (!Name.empty() && Name.back() == '\0')
            Name.remove_suffix(1);
        File.Name = std::string(Name);
        if (FileIdOf(File) == Id && PlainName(File.Name)) {
            Found = true;
            break;
        }
    }
    if (!Found) return std::nullopt;
    const std::uint64_t Slices = File.Length / SliceSize + (File.Length % SliceSize != 0);
    if (Slices > MostInputSlices) return std::nullopt;
    for (const Packet* Candidate : Packets) {
        const std::string_view Body = Candidate->Body;
        if (Candidate->Type != SliceChecksumType || Body.size() != 16 + 20 * Slices
            || DigestAt(Body) != Id)
            continue;
        for (std::size_t Slice = 0; Slice < Slices; ++Slice)
            File.Slices.push_back({ DigestAt(Body.substr(16 + 20 * Slice)),
                std::uint32_t(ReadNumber(Body.substr(32 + 20 * Slice), 4)) });
        return File;
    }
    return std::nullopt;
}

std::optional<FoundRecoverySet> SetOf(const std::vector<const Packet*>& Packets)
{
    const Packet* Main = nullptr;
    for (const Packet* Candidate : Packets)
        if (Candidate->Type == MainType && Candidate->Body.size() >= 12
            && (Candidate->Body.size() - 12) % 16 == 0 && Md5(Candidate->Body) == Candidate->SetId)
            Main = Candidate;
    if (!Main) return std::nullopt;
    FoundRecoverySet Found;
    Found.Set.Id = Main->SetId;
    Found.Set.SliceSize = ReadNumber(Main->Body, 8);
    const std::uint64_t FileCount = ReadNumber(Main->Body.substr(8), 4);
    if (Found.Set.SliceSize == 0 || Found.Set.SliceSize % 4 != 0
        || FileCount > (Main->Body.size() - 12) / 16)
        return std::nullopt;
    std::size_t SliceCount = 0;
    for (std::uint64_t File = 0; File < FileCount; ++File) {
        auto Input
            = Described(Packets, DigestAt(Main->Body.substr(12 + 16 * File)), Found.Set.SliceSize);
        if (!Input) return std::nullopt;
        SliceCount += Input->Slices.size();
        if (SliceCount > MostInputSlices) return std::nullopt;
        Found.Set.Files.push_back(std::move(*Input));
    }
    // Slices longer than every file serve no set, and checking a short file
    // against one would hash all its padding: such a set is not read.
    std::vector<std::uint64_t> Lengths;
    for (const InputFile& File : Found.Set.Files)
        Lengths.push_back(File.Length);
    if (Found.Set.SliceSize > OneSlicePerFile(Lengths)) return std::nullopt;
    for (const Packet* Candidate : Packets) {
        if (Candidate->Type != RecoverySliceType
            || Candidate->Body.size() != 4 + Found.Set.SliceSize)
            continue;
        const auto Exponent = std::uint32_t(ReadNumber(Candidate->Body, 4));
        const bool Known = std::any_of(Found.RecoverySlices.begin(), Found.RecoverySlices.end(),
            [&](const GivenRecoverySlice& Slice) { return Slice.Exponent == Exponent; });
        if (!Known) Found.RecoverySlices.push_back({ Exponent, Candidate->Body.substr(4) });
    }
    return Found;
}

} // namespace

std::optional<FoundRecoverySet> ReadRecoverySet(const std::vector<std::string_view>& Files)
{
    std::vector<Packet> Packets;
    for (std::string_view File : Files)
        FindPackets(File, Packets);
    std::map<Md5Digest, std::vector<const Packet*>> BySet;
    for (const Packet& Found : Packets)
        BySet[Found.SetId].push_back(&Found);
    std::vector<std::pair<std::size_t, const std::vector<const Packet*>*>> Ranked;
    for (const auto& [Id, SetPackets] : BySet)
        Ranked.emplace_back(SetPackets.size(), &SetPackets);
    std::stable_sort(Ranked.begin(), Ranked.end(),
        [](const auto& Left, const auto& Right) { return Left.first > Right.first; });
    for (const auto& [Count, SetPackets] : Ranked)
        if (auto Found = SetOf(*SetPackets)) return Found;
    return std::nullopt;
}

} // namespace fettarola::recovery
