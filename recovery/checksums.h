// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The sums PAR2 records: MD5 (of packets, files, their first 16 KiB and
// slices) and CRC-32 (of slices), both from libgcrypt.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fettarola::recovery {

using Md5Digest = std::array<unsigned char, 16>;

// MD5 of a stream of bytes fed in parts.
class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;

    void Add(std::string_view Bytes);
    // The digest of every byte added; the hasher is spent after it.
    Md5Digest Finish();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

Md5Digest Md5(std::string_view Bytes);

// CRC-32 as zlib and PAR2 compute it (ISO 3309), of Bytes followed by
// ZeroPadding zero bytes.
std::uint32_t Crc32(std::string_view Bytes, std::size_t ZeroPadding = 0);

} // namespace fettarola::recovery
