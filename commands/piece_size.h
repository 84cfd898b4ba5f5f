// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How big a piece is: the sizes of the window's list, the one way a typed
// size is read (the list's own form "700 Kb" and the units of GNU split),
// and the size that cuts a file into a given number of pieces.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fettarola {

// The list: 100 to 1900 Kb in steps of 100, 1900 chosen at start and the
// command line's size when none is given.
inline constexpr std::int32_t ListSmallestKilobytes = 100;
inline constexpr std::int32_t ListLargestKilobytes = 1900;
inline constexpr std::int32_t ListStepKilobytes = 100;
inline constexpr std::int32_t DefaultKilobytes = 1900;

// Data bytes a piece holds, from a size as a user writes it: a whole number
// of kilobytes ("700", "700 Kb", "700K"; 1 Kb = 1024 bytes, as the list has
// always meant), or with a unit: K, M, G (powers of 1024, also KiB, MiB,
// GiB) or KB, MB, GB (powers of 1000). Blanks may stand around the number
// and before the unit. Nothing when the text is none of these or the size is
// under 10240 bytes or past the largest a piece may hold.
std::optional<std::int64_t> ParsePieceSize(std::string_view Text);

// Bytes as GNU split -b reads them: blanks and a "+" may lead; a plain
// number is bytes; "b" multiplies by 512; K, M, G, T, P, E, Z, Y (and k,
// m) by powers of 1024, alone or followed by "iB", and by powers of 1000
// followed by "B"; a unit alone counts one. Nothing when the text is none of
// these or the count does not fit in 63 bits. Any count, however small: the
// caller judges it.
std::optional<std::int64_t> ParseSplitBytes(std::string_view Text);

// Data bytes a piece holds so that a source of SourceLength bytes makes
// Count pieces of the same size, the last one shorter, and no header-only
// piece after it (Count from 2).
std::int64_t PieceSizeForCount(std::int64_t SourceLength, int Count);

} // namespace fettarola
