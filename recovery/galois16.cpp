// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/galois16.h"

#include <numeric>

namespace fettarola::recovery {

namespace {

constexpr unsigned Generator = 0x1100B;

struct Tables {
    // Power[i] = 2^i for i < 2 * FieldOrder, so that the sum of two
    // logarithms needs no reduction; Log[0] is never read.
    std::array<FieldWord, 2 * FieldOrder> Power;
    std::array<std::uint32_t, FieldOrder + 1> Log;
    Tables()
    {
        unsigned Value = 1;
        for (unsigned Exponent = 0; Exponent < FieldOrder; ++Exponent) {
            Power[Exponent] = FieldWord(Value);
            Power[Exponent + FieldOrder] = FieldWord(Value);
            Log[Value] = Exponent;
            Value <<= 1;
            if (Value & 0x10000) Value ^= Generator;
        }
        Log[0] = 0;
    }
};

const Tables& FieldTables()
{
    static const Tables Made;
    return Made;
}

} // namespace

FieldWord FieldMultiply(FieldWord Left, FieldWord Right)
{
    if (Left == 0 || Right == 0) return 0;
    const Tables& Field = FieldTables();
    return Field.Power[Field.Log[Left] + Field.Log[Right]];
}

FieldWord FieldDivide(FieldWord Left, FieldWord Right)
{
    if (Left == 0) return 0;
    const Tables& Field = FieldTables();
    return Field.Power[Field.Log[Left] + FieldOrder - Field.Log[Right]];
}

FieldWord FieldPower(FieldWord Base, std::uint32_t Exponent)
{
    if (Exponent == 0) return 1;
    if (Base == 0) return 0;
    const Tables& Field = FieldTables();
    const std::uint64_t Log = std::uint64_t(Field.Log[Base]) * Exponent % FieldOrder;
    return Field.Power[Log];
}

std::vector<FieldWord> InputSliceConstants(std::size_t Count)
{
    std::vector<FieldWord> Constants;
    Constants.reserve(Count);
    const Tables& Field = FieldTables();
    for (unsigned Exponent = 1; Constants.size() < Count && Exponent < FieldOrder; ++Exponent)
        if (std::gcd(Exponent, FieldOrder) == 1) Constants.push_back(Field.Power[Exponent]);
    return Constants;
}

MultiplyTable::MultiplyTable(FieldWord Factor)
{
    for (unsigned Byte = 0; Byte < 256; ++Byte) {
        Low[Byte] = FieldMultiply(Factor, FieldWord(Byte));
        High[Byte] = FieldMultiply(Factor, FieldWord(Byte << 8));
    }
}

void MultiplyAdd(const MultiplyTable& Factor, const unsigned char* Source, unsigned char* Target,
    std::size_t Size)
{
    for (std::size_t At = 0; At + 1 < Size; At += 2) {
        const FieldWord Product = Factor.Low[Source[At]] ^ Factor.High[Source[At + 1]];
        Target[At] ^= static_cast<unsigned char>(Product & 0xff);
        Target[At + 1] ^= static_cast<unsigned char>(Product >> 8);
    }
}

} // namespace fettarola::recovery
