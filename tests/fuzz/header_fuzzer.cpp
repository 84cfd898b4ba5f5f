// SPDX-License-Identifier: GPL-3.0-or-later

// The header reader on any bytes: it never reads past them, and what it
// calls well formed reads back as the digits it holds.

#include "engine/piece_header.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using namespace fettarola;
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    const PieceHeader Header = ReadPieceHeader(Bytes);
    if (Size < PieceHeaderSize && (Header.HasMagic || Header.FieldsWellFormed)) std::abort();
    if (Header.FieldsWellFormed
        && (Header.PieceNumber < 0 || Header.PieceNumber > 999 || Header.PieceCount < 0
            || Header.PieceCount > 999))
        std::abort();
    if (Header.HasMagic && Header.FieldsWellFormed && Bytes.find_first_of(" \t\n", 7) > 12
        && BuildPieceHeader(Header.PieceNumber, Header.PieceCount, Header.NameTail)
            != Bytes.substr(0, PieceHeaderSize))
        std::abort();
    return 0;
}
