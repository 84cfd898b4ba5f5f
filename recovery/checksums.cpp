// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/checksums.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fettarola::recovery {

namespace {

// libgcrypt wants its version checked once before any other call; no
// secure memory is asked for, so none is set up.
void StartLibrary()
{
    static const bool Started = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw std::runtime_error("libgcrypt is older than the one built against");
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)Started;
}

gcry_md_hd_t Open(int Algorithm)
{
    StartLibrary();
    gcry_md_hd_t Handle = nullptr;
    if (gcry_md_open(&Handle, Algorithm, 0) != 0)
        throw std::runtime_error("libgcrypt has no MD5 or CRC-32");
    return Handle;
}

} // namespace

struct Md5Hasher::State {
    gcry_md_hd_t Handle = nullptr;
};

Md5Hasher::Md5Hasher()
    : m_State(std::make_unique<State>())
{
    m_State->Handle = Open(GCRY_MD_MD5);
}

Md5Hasher::~Md5Hasher() { gcry_md_close(m_State->Handle); }

void Md5Hasher::Add(std::string_view Bytes)
{
    gcry_md_write(m_State->Handle, Bytes.data(), Bytes.size());
}

Md5Digest Md5Hasher::Finish()
{
    Md5Digest Digest;
    std::memcpy(Digest.data(), gcry_md_read(m_State->Handle, GCRY_MD_MD5), Digest.size());
    return Digest;
}

Md5Digest Md5(std::string_view Bytes)
{
    StartLibrary();
    Md5Digest Digest;
    gcry_md_hash_buffer(GCRY_MD_MD5, Digest.data(), Bytes.data(), Bytes.size());
    return Digest;
}

std::uint32_t Crc32(std::string_view Bytes, std::size_t ZeroPadding)
{
    gcry_md_hd_t Handle = Open(GCRY_MD_CRC32);
    gcry_md_write(Handle, Bytes.data(), Bytes.size());
    static const char Zeros[4096] = {};
    while (ZeroPadding > 0) {
        const std::size_t Chunk = std::min(ZeroPadding, sizeof Zeros);
        gcry_md_write(Handle, Zeros, Chunk);
        ZeroPadding -= Chunk;
    }
    // libgcrypt gives the CRC as its four bytes, the most significant first.
    const unsigned char* Value = gcry_md_read(Handle, GCRY_MD_CRC32);
    const std::uint32_t Crc = std::uint32_t(Value[0]) << 24 | std::uint32_t(Value[1]) << 16
        | std::uint32_t(Value[2]) << 8 | Value[3];
    gcry_md_close(Handle);
    return Crc;
}

} // namespace fettarola::recovery
