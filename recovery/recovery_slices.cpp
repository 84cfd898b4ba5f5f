// SPDX-License-Identifier: GPL-3.0-or-later

#include "recovery/recovery_slices.h"

#include "recovery/galois16.h"

#include <algorithm>
#include <cstring>

namespace fettarola::recovery {

namespace {

constexpr std::size_t SpareRows = 16;

// Target ^= Factor * Source; Source may be shorter than Target (zeros
// after its end add nothing).
void AddProduct(FieldWord Factor, std::string_view Source, std::string& Target)
{
    const auto* From = reinterpret_cast<const unsigned char*>(Source.data());
    auto* To = reinterpret_cast<unsigned char*>(Target.data());
    const std::size_t Size = std::min(Source.size(), Target.size());
    if (Factor == 0) return;
    if (Factor == 1) {
        // Eight bytes at a time: the compiler cannot tell that the two do
        // not overlap, and would go byte by byte.
        std::size_t At = 0;
        for (; At + 8 <= Size; At += 8) {
            std::uint64_t Source8, Target8;
            std::memcpy(&Source8, From + At, 8);
            std::memcpy(&Target8, To + At, 8);
            Target8 ^= Source8;
            std::memcpy(To + At, &Target8, 8);
        }
        for (; At < Size; ++At)
            To[At] ^= From[At];
        return;
    }
    const MultiplyTable Table(Factor);
    MultiplyAdd(Table, From, To, Size & ~std::size_t(1));
    // A source of odd length: its last byte is the low half of a word
    // whose high half is padding.
    if (Size % 2 == 1) {
        const FieldWord Product = Table.Low[From[Size - 1]];
        To[Size - 1] ^= static_cast<unsigned char>(Product & 0xff);
        if (Size < Target.size()) To[Size] ^= static_cast<unsigned char>(Product >> 8);
    }
}

} // namespace

RecoveryEncoder::RecoveryEncoder(
    std::size_t SliceSize, std::size_t InputSliceCount, std::vector<std::uint32_t> Exponents)
    : m_SliceSize(SliceSize)
    , m_Constants(InputSliceConstants(InputSliceCount))
    , m_Exponents(std::move(Exponents))
    , m_Slices(m_Exponents.size(), std::string(SliceSize, '\0'))
{
}

void RecoveryEncoder::AddInputSlice(std::size_t Index, std::string_view Bytes)
{
    const FieldWord Constant = m_Constants.at(Index);
    for (std::size_t Slice = 0; Slice < m_Slices.size(); ++Slice)
        AddProduct(FieldPower(Constant, m_Exponents[Slice]), Bytes.substr(0, m_SliceSize),
            m_Slices[Slice]);
}

std::optional<std::vector<std::string>> RebuildInputSlices(std::size_t SliceSize,
    std::size_t InputSliceCount, const std::vector<IntactSlice>& Intact,
    const std::vector<std::size_t>& Missing, const std::vector<GivenRecoverySlice>& Recovery)
{
    const std::size_t Unknowns = Missing.size();
    if (Unknowns == 0) return std::vector<std::string>();
    if (Recovery.size() < Unknowns) return std::nullopt;
    const std::vector<FieldWord> Constants = InputSliceConstants(InputSliceCount);
    for (std::size_t Index : Missing)
        if (Index >= Constants.size()) return std::nullopt;

    // One equation a recovery slice: its row holds the missing slices'
    // constants raised to its exponent. Gauss-Jordan elimination on every
    // row, its steps repeated on Combination (the identity at first), finds
    // for each missing slice the sum of recovery rows that leaves it alone;
    // a dependent row is passed over and the next one tried.
    // A few spare rows stand in for dependent ones; more would only cost a
    // matrix that grows with their square.
    const std::size_t Rows = std::min(Recovery.size(), Unknowns + SpareRows);
    std::vector<std::vector<FieldWord>> Matrix(Rows, std::vector<FieldWord>(Unknowns));
    std::vector<std::vector<FieldWord>> Combination(Rows, std::vector<FieldWord>(Rows, 0));
    for (std::size_t Row = 0; Row < Rows; ++Row) {
        for (std::size_t Column = 0; Column < Unknowns; ++Column)
            Matrix[Row][Column] = FieldPower(Constants[Missing[Column]], Recovery[Row].Exponent);
        Combination[Row][Row] = 1;
    }
    std::vector<std::size_t> PivotRow(Unknowns);
    std::vector<bool> Used(Rows, false);
    for (std::size_t Column = 0; Column < Unknowns; ++Column) {
        std::size_t Pivot = 0;
        while (Pivot < Rows && (Used[Pivot] || Matrix[Pivot][Column] == 0))
            ++Pivot;
        if (Pivot == Rows) return std::nullopt;
        Used[Pivot] = true;
        PivotRow[Column] = Pivot;
        const FieldWord Scale = Matrix[Pivot][Column];
        for (FieldWord& Value : Matrix[Pivot])
            Value = FieldDivide(Value, Scale);
        for (FieldWord& Value : Combination[Pivot])
            Value = FieldDivide(Value, Scale);
        for (std::size_t Row = 0; Row < Rows; ++Row) {
            const FieldWord Factor = Matrix[Row][Column];
            if (Row == Pivot || Factor == 0) continue;
            for (std::size_t Other = 0; Other < Unknowns; ++Other)
                Matrix[Row][Other] ^= FieldMultiply(Factor, Matrix[Pivot][Other]);
            for (std::size_t Other = 0; Other < Rows; ++Other)
                Combination[Row][Other] ^= FieldMultiply(Factor, Combination[Pivot][Other]);
        }
    }

    std::vector<std::string> Rebuilt(Unknowns, std::string(SliceSize, '\0'));
    for (std::size_t Row = 0; Row < Rows; ++Row) {
        bool Needed = false;
        for (std::size_t Column = 0; Column < Unknowns; ++Column)
            Needed = Needed || Combination[PivotRow[Column]][Row] != 0;
        if (!Needed) continue;
        // What the missing slices add to this recovery slice: the slice
        // less what the intact ones add (subtraction is addition).
        std::string Remainder(Recovery[Row].Bytes.substr(0, SliceSize));
        Remainder.resize(SliceSize, '\0');
        for (const IntactSlice& Slice : Intact)
            AddProduct(FieldPower(Constants.at(Slice.Index), Recovery[Row].Exponent),
                Slice.Bytes.substr(0, SliceSize), Remainder);
        for (std::size_t Column = 0; Column < Unknowns; ++Column)
            AddProduct(Combination[PivotRow[Column]][Row], Remainder, Rebuilt[Column]);
    }
    return Rebuilt;
}

} // namespace fettarola::recovery
