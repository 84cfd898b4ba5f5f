// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The packets of a PAR2 2.0 set, as bytes (par2_set.h describes them).

#include "recovery/par2_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fettarola::recovery {

inline constexpr std::size_t PacketHeaderSize = 64;
inline constexpr std::string_view PacketMagic { "PAR2\0PKT", 8 };
inline constexpr std::string_view MainType { "PAR 2.0\0Main\0\0\0\0", 16 };
inline constexpr std::string_view FileDescriptionType { "PAR 2.0\0FileDesc", 16 };
inline constexpr std::string_view SliceChecksumType { "PAR 2.0\0IFSC\0\0\0\0", 16 };
inline constexpr std::string_view RecoverySliceType { "PAR 2.0\0RecvSlic", 16 };
inline constexpr std::string_view CreatorType { "PAR 2.0\0Creator\0", 16 };

// What the Creator packet says.
inline constexpr std::string_view CreatorText = "Created by Fettarola";

// A file's id: the MD5 of its first 16 KiB's MD5, its length and its name.
FileId FileIdOf(const InputFile& File);
// The order of ids in the Main packet: as 128-bit little-endian numbers.
bool FileIdBefore(const FileId& Left, const FileId& Right);

std::string MainPacketBody(const RecoverySet& Set);

// Whole packets, header included, of the set Set.
std::string MainPacket(const RecoverySet& Set);
std::string FileDescriptionPacket(const RecoverySet& Set, const InputFile& File);
std::string SliceChecksumPacket(const RecoverySet& Set, const InputFile& File);
std::string RecoverySlicePacket(
    const RecoverySet& Set, std::uint32_t Exponent, std::string_view Slice);
std::string CreatorPacket(const RecoverySet& Set);

// Little-endian numbers as the packets hold them.
void AppendNumber(std::string& Bytes, std::uint64_t Value, std::size_t Size);
std::uint64_t ReadNumber(std::string_view Bytes, std::size_t Size);

} // namespace fettarola::recovery
