// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/par2_packets.h"

namespace fettarola::recovery {

namespace {

std::string_view AsText(const Md5Digest& Digest)
{
    return { reinterpret_cast<const char*>(Digest.data()), Digest.size() };
}

std::string Packet(const RecoverySet& Set, std::string_view Type, std::string_view Body)
{
    std::string Hashed;
    Hashed.reserve(32 + Body.size());
    Hashed += AsText(Set.Id);
    Hashed += Type;
    Hashed += Body;
    std::string Bytes(PacketMagic);
    AppendNumber(Bytes, PacketHeaderSize + Body.size(), 8);
    Bytes += AsText(Md5(Hashed));
    Bytes += Hashed;
    return Bytes;
}

void PadToFour(std::string& Bytes) { Bytes.resize((Bytes.size() + 3) / 4 * 4, '\0'); }

} // namespace

void AppendNumber(std::string& Bytes, std::uint64_t Value, std::size_t Size)
{
    for (std::size_t Byte = 0; Byte < Size; ++Byte)
        Bytes.push_back(static_cast<char>(Value >> (8 * Byte) & 0xff));
}

std::uint64_t ReadNumber(std::string_view Bytes, std::size_t Size)
{
    std::uint64_t Value = 0;
    for (std::size_t Byte = Size; Byte-- > 0;)
        Value = Value << 8 | static_cast<unsigned char>(Bytes[Byte]);
    return Value;
}

FileId FileIdOf(const InputFile& File)
{
    std::string Hashed(AsText(File.First16KiBMd5));
    AppendNumber(Hashed, File.Length, 8);
    Hashed += File.Name;
    return Md5(Hashed);
}

bool FileIdBefore(const FileId& Left, const FileId& Right)
{
    for (std::size_t Byte = Left.size(); Byte-- > 0;)
        if (Left[Byte] != Right[Byte]) return Left[Byte] < Right[Byte];
    return false;
}

std::string MainPacketBody(const RecoverySet& Set)
{
    std::string Body;
    AppendNumber(Body, Set.SliceSize, 8);
    AppendNumber(Body, Set.Files.size(), 4);
    for (const InputFile& File : Set.Files)
        Body += AsText(File.Id);
    return Body;
}

std::string MainPacket(const RecoverySet& Set)
{
    return Packet(Set, MainType, MainPacketBody(Set));
}

std::string FileDescriptionPacket(const RecoverySet& Set, const InputFile& File)
{
    std::string Body(AsText(File.Id));
    Body += AsText(File.FullMd5);
    Body += AsText(File.First16KiBMd5);
    AppendNumber(Body, File.Length, 8);
    Body += File.Name;
    PadToFour(Body);
    return Packet(Set, FileDescriptionType, Body);
}

std::string SliceChecksumPacket(const RecoverySet& Set, const InputFile& File)
{
    std::string Body(AsText(File.Id));
    for (const SliceChecksum& Slice : File.Slices) {
        Body += AsText(Slice.Md5);
        AppendNumber(Body, Slice.Crc32, 4);
    }
    return Packet(Set, SliceChecksumType, Body);
}

std::string RecoverySlicePacket(
    const RecoverySet& Set, std::uint32_t Exponent, std::string_view Slice)
{
    std::string Body;
    Body.reserve(4 + Slice.size());
    AppendNumber(Body, Exponent, 4);
    Body += Slice;
    return Packet(Set, RecoverySliceType, Body);
}

std::string CreatorPacket(const RecoverySet& Set)
{
    std::string Body(CreatorText);
    PadToFour(Body);
    return Packet(Set, CreatorType, Body);
}

} // namespace fettarola::recovery
