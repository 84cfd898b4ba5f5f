// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Pieces of a set in memory and their recovery files, for the recovery
// suites.

#include "recovery/par2_files.h"
#include "recovery/par2_reader.h"
#include "recovery/par2_repair.h"
#include "tests/support/temp_folder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::testing {

// Four pieces of 1000 bytes and a last short one of odd length, as a split
// leaves them.
inline std::vector<recovery::NamedBytes> SamplePieces()
{
    std::vector<recovery::NamedBytes> Pieces;
    for (unsigned Piece = 0; Piece < 5; ++Piece)
        Pieces.push_back({ "foto.bin.00" + std::to_string(Piece + 1),
            PatternBytes(Piece < 4 ? 1000 : 333, Piece + 7) });
    return Pieces;
}

inline std::vector<recovery::NamedInput> AsInputs(const std::vector<recovery::NamedBytes>& Files)
{
    std::vector<recovery::NamedInput> Inputs;
    for (const recovery::NamedBytes& File : Files)
        Inputs.push_back({ File.Name, File.Bytes });
    return Inputs;
}

inline std::uint64_t OneSliceEach(const std::vector<recovery::NamedBytes>& Pieces)
{
    std::vector<std::uint64_t> Lengths;
    for (const recovery::NamedBytes& Piece : Pieces)
        Lengths.push_back(Piece.Bytes.size());
    return recovery::OneSlicePerFile(Lengths);
}

inline std::optional<recovery::FoundRecoverySet> ReadFiles(
    const std::vector<recovery::NamedBytes>& Files)
{
    std::vector<std::string_view> Bytes;
    for (const recovery::NamedBytes& File : Files)
        Bytes.push_back(File.Bytes);
    return recovery::ReadRecoverySet(Bytes);
}

// The pieces as the set orders them; a piece named in Missing is absent.
inline std::vector<std::optional<std::string_view>> CurrentFiles(const recovery::RecoverySet& Set,
    const std::vector<recovery::NamedBytes>& Pieces, const std::vector<bool>& Missing = {})
{
    std::vector<std::optional<std::string_view>> Current;
    for (const recovery::InputFile& File : Set.Files) {
        Current.emplace_back();
        for (std::size_t Piece = 0; Piece < Pieces.size(); ++Piece)
            if (Pieces[Piece].Name == File.Name && !(Piece < Missing.size() && Missing[Piece]))
                Current.back() = Pieces[Piece].Bytes;
    }
    return Current;
}

} // namespace fettarola::testing
