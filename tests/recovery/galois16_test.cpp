// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/galois16.h"

#include <gtest/gtest.h>

namespace fettarola::recovery {
namespace {

// The field's reduction, its inverses and the constants' order: a wrong
// polynomial or a constant out of place gives recovery data no other
// program can use, which the comparison with par2 would only show as a
// mismatch somewhere.
TEST(Galois16Test, ReducesByThePolynomialAndInverts)
{
    EXPECT_EQ(FieldMultiply(0x8000, 2), 0x100B);
    EXPECT_EQ(FieldMultiply(0x1234, 1), 0x1234);
    EXPECT_EQ(FieldMultiply(0, 0x1234), 0);
    EXPECT_EQ(FieldPower(2, FieldOrder), 1);
    EXPECT_EQ(FieldPower(0x1234, 0), 1);
    for (unsigned Left = 1; Left < 65536; Left += 251)
        for (unsigned Right = 1; Right < 65536; Right += 509) {
            const FieldWord Product = FieldMultiply(FieldWord(Left), FieldWord(Right));
            ASSERT_EQ(FieldDivide(Product, FieldWord(Right)), Left) << Left << " * " << Right;
        }
}

TEST(Galois16Test, ConstantsArePowersOfTwoOfFullOrder)
{
    const std::vector<FieldWord> Constants = InputSliceConstants(MostInputSlices);
    ASSERT_EQ(Constants.size(), MostInputSlices);
    // 2^1, 2^2, 2^4, 2^7, 2^8, 2^11: exponents 3, 5, 6, 9, 10 share a factor
    // with 65535.
    EXPECT_EQ(std::vector<FieldWord>(Constants.begin(), Constants.begin() + 6),
        (std::vector<FieldWord> { 2, 4, 16, 128, 256, 2048 }));
    for (unsigned Exponent : { 3u, 5u, 17u, 257u })
        EXPECT_NE(FieldPower(Constants.back(), FieldOrder / Exponent), 1);
}

} // namespace
} // namespace fettarola::recovery
