// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A PAR2 2.0 recovery set as this program writes and reads it: the input
// files it protects, each cut into slices of one size, and recovery slices
// that rebuild as many lost input slices as there are of them.
//
// A set lives in packets, each with a 64-byte header: the magic
// "PAR2\0PKT", the packet's length (a multiple of 4, header included), the
// MD5 of everything after that hash, the set's id and the packet's type;
// numbers are little-endian. The packets:
//   Main: the slice size, the number of input files and their ids in
//     increasing order, the ids read as 128-bit little-endian numbers; the
//     set's id is the MD5 of this packet's body.
//   File Description: a file's id, the MD5 of the whole file and of its
//     first 16 KiB, its length and its name, padded with zeros to a multiple
//     of 4; the id is the MD5 of the last three, the name without padding.
//   Input File Slice Checksum: a file's id, then for each slice its MD5 and
//     CRC-32, a short last slice padded with zeros to the slice size first.
//   Recovery Slice: an exponent and the slice.
//   Creator: the program that wrote the set.
// The input slices take their constants (galois16.h) in the order of the
// files in the Main packet, and within a file in its order.

#include "recovery/checksums.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::recovery {

using FileId = Md5Digest;

struct SliceChecksum {
    Md5Digest Md5;
    std::uint32_t Crc32 = 0;
};

struct InputFile {
    FileId Id {};
    std::string Name; // as the set records it: a name in the set's folder
    std::uint64_t Length = 0;
    Md5Digest FullMd5 {};
    Md5Digest First16KiBMd5 {};
    std::vector<SliceChecksum> Slices; // one for each SliceSize bytes, the last maybe short
};

struct RecoverySet {
    Md5Digest Id {};
    std::uint64_t SliceSize = 0;
    // In the set's order, which gives each slice its constant.
    std::vector<InputFile> Files;
};

// The number of the first slice of Set.Files[File] among all input slices.
std::size_t FirstSliceOf(const RecoverySet& Set, std::size_t File);
std::size_t InputSliceCount(const RecoverySet& Set);

// The slice size that makes each of files of these lengths one slice: the
// longest rounded up to a multiple of 4 (at least 4).
std::uint64_t OneSlicePerFile(const std::vector<std::uint64_t>& Lengths);

// File Description and slice checksums of a file from its bytes.
InputFile DescribeInputFile(std::string Name, std::string_view Bytes, std::uint64_t SliceSize);

// The set of these files (in any order): put in the set's order, its id
// computed.
RecoverySet MakeRecoverySet(std::vector<InputFile> Files, std::uint64_t SliceSize);

} // namespace fettarola::recovery
