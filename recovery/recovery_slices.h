// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// PAR2's Reed-Solomon code over GF(2^16). Every input slice has a constant
// (galois16.h), every recovery slice an exponent; each 16-bit word of a
// recovery slice is the sum, over the input slices, of the word at the same
// place times the slice's constant raised to the exponent. Exponent 0 is
// the exclusive or of the input slices. Slices shorter than the slice size
// (the end of a file) count as if padded with zeros.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::recovery {

// The recovery slices of the given exponents, made as the input slices
// come, in any order and each once: memory for the recovery slices only.
class RecoveryEncoder {
public:
    // SliceSize is even; InputSliceCount at most MostInputSlices.
    RecoveryEncoder(
        std::size_t SliceSize, std::size_t InputSliceCount, std::vector<std::uint32_t> Exponents);

    // Adds the input slice numbered Index (from 0, below InputSliceCount):
    // at most SliceSize bytes.
    void AddInputSlice(std::size_t Index, std::string_view Bytes);

    const std::vector<std::uint32_t>& Exponents() const { return m_Exponents; }
    // The recovery slices, in the order of Exponents(), SliceSize bytes each.
    const std::vector<std::string>& Slices() const { return m_Slices; }

private:
    std::size_t m_SliceSize;
    std::vector<std::uint16_t> m_Constants;
    std::vector<std::uint32_t> m_Exponents;
    std::vector<std::string> m_Slices;
};

struct IntactSlice {
    std::size_t Index; // its number among the input slices
    std::string_view Bytes; // at most the slice size
};

struct GivenRecoverySlice {
    std::uint32_t Exponent;
    std::string_view Bytes; // the slice size
};

// The input slices numbered Missing, rebuilt (SliceSize bytes each, in the
// order of Missing) from every other input slice, Intact, and the recovery
// slices Recovery (distinct exponents; only the first few beyond the
// missing slices' number are tried). Nothing when the recovery slices
// cannot determine them: fewer than the missing slices, or too few
// independent ones among them.
std::optional<std::vector<std::string>> RebuildInputSlices(std::size_t SliceSize,
    std::size_t InputSliceCount, const std::vector<IntactSlice>& Intact,
    const std::vector<std::size_t>& Missing, const std::vector<GivenRecoverySlice>& Recovery);

} // namespace fettarola::recovery
