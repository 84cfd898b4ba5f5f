// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The field PAR2 computes its recovery data in: GF(2^16), its elements
// 16-bit words, its sum the exclusive or, its product taken modulo the
// polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B), for which 2 generates
// every non-zero element. Products go through logarithm and power tables
// of 2, made once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fettarola::recovery {

using FieldWord = std::uint16_t;

// The number of non-zero elements: the order of 2, and of every power of 2
// whose exponent shares no factor (3, 5, 17, 257) with it.
inline constexpr unsigned FieldOrder = 65535;

FieldWord FieldMultiply(FieldWord Left, FieldWord Right);
// Left / Right; Right is never 0 (the solve never divides by 0).
FieldWord FieldDivide(FieldWord Left, FieldWord Right);
// Base raised to Exponent (any exponent: powers repeat every FieldOrder).
FieldWord FieldPower(FieldWord Base, std::uint32_t Exponent);

// The constants of the first Count input slices, in the order PAR2 gives
// them: the powers of 2 whose exponents are prime to 65535 (1, 2, 4, 7, 8,
// 11, ...), so that each has the field's full order. At most 32768 exist.
std::vector<FieldWord> InputSliceConstants(std::size_t Count);
inline constexpr std::size_t MostInputSlices = 32768;

// Multiplication by one constant, a byte of the word at a time: the
// product of a word is Low[word & 0xff] ^ High[word >> 8].
struct MultiplyTable {
    explicit MultiplyTable(FieldWord Factor);
    std::array<FieldWord, 256> Low;
    std::array<FieldWord, 256> High;
};

// Target ^= Factor * Source, word by word, over Size bytes (even; words
// little-endian as PAR2 stores them).
void MultiplyAdd(const MultiplyTable& Factor, const unsigned char* Source, unsigned char* Target,
    std::size_t Size);

} // namespace fettarola::recovery
