// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/piece_size.h"

#include "engine/piece_header.h"

#include <array>
#include <limits>
#include <utility>

namespace fettarola {

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t KB = 1000;

// Case matters for the "b": "Kb" is the list's kilobyte of 1024 bytes, "KB"
// the kilobyte of 1000 that GNU split reads.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 14> Units { {
    { "", KiB },
    { "K", KiB },
    { "k", KiB },
    { "Kb", KiB },
    { "kb", KiB },
    { "KiB", KiB },
    { "KB", KB },
    { "kB", KB },
    { "M", KiB* KiB },
    { "MiB", KiB* KiB },
    { "MB", KB* KB },
    { "G", KiB* KiB* KiB },
    { "GiB", KiB* KiB* KiB },
    { "GB", KB* KB* KB },
} };

bool IsBlank(char Byte) { return Byte == ' ' || Byte == '\t'; }

std::string_view Trimmed(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

} // namespace

std::optional<std::int64_t> ParsePieceSize(std::string_view Text)
{
    Text = Trimmed(Text);
    std::int64_t Number = 0;
    std::size_t Digits = 0;
    for (; Digits < Text.size() && Text[Digits] >= '0' && Text[Digits] <= '9'; ++Digits) {
        Number = Number * 10 + (Text[Digits] - '0');
        if (Number > LargestPieceSize) return std::nullopt;
    }
    if (Digits == 0) return std::nullopt;
    const std::string_view Unit = Trimmed(Text.substr(Digits));
    for (const auto& [Name, Multiplier] : Units) {
        if (Unit != Name) continue;
        if (Number > LargestPieceSize / Multiplier) return std::nullopt;
        const std::int64_t Bytes = Number * Multiplier;
        if (Bytes < SmallestPieceSize) return std::nullopt;
        return Bytes;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseSplitBytes(std::string_view Text)
{
    while (
        !Text.empty() && (IsBlank(Text.front()) || (Text.front() >= '\n' && Text.front() <= '\r')))
        Text.remove_prefix(1);
    if (Text.starts_with('+')) Text.remove_prefix(1);
    constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
    std::int64_t Number = 1; // a unit alone
    std::size_t Digits = 0;
    for (; Digits < Text.size() && Text[Digits] >= '0' && Text[Digits] <= '9'; ++Digits) {
        if (Digits == 0) Number = 0;
        if (Number > (Most - (Text[Digits] - '0')) / 10) return std::nullopt;
        Number = Number * 10 + (Text[Digits] - '0');
    }
    std::string_view Unit = Text.substr(Digits);
    if (Unit.empty()) return Digits > 0 ? std::optional(Number) : std::nullopt;
    std::int64_t Base = KiB;
    int Power = 0;
    if (Unit == "b") return Number > Most / 512 ? std::nullopt : std::optional(Number * 512);
    constexpr std::string_view Powers = "KMGTPEZY";
    if (Unit.front() == 'k')
        Power = 1;
    else if (Unit.front() == 'm')
        Power = 2;
    else if (const std::size_t At = Powers.find(Unit.front()); At != std::string_view::npos)
        Power = int(At) + 1;
    else
        return std::nullopt;
    Unit.remove_prefix(1);
    if (Unit == "B")
        Base = KB;
    else if (!Unit.empty() && Unit != "iB")
        return std::nullopt;
    for (; Power > 0; --Power) {
        if (Number > Most / Base) return std::nullopt;
        Number *= Base;
    }
    return Number;
}

std::int64_t PieceSizeForCount(std::int64_t SourceLength, int Count)
{
    // With one byte more than an even share, Count - 1 pieces fall short of
    // the source and Count pieces cover it. A last piece 1 to 15 bytes short
    // of full would make the splitter add a header-only piece: each byte more
    // a piece takes leaves the last one Count bytes shorter, while Count - 1
    // pieces stay short of the source.
    std::int64_t Size = SourceLength / Count + 1;
    while (Size - (SourceLength - (Count - 1) * Size) < std::int64_t(PieceHeaderSize)
        && (Count - 1) * (Size + 1) < SourceLength)
        ++Size;
    return Size;
}

} // namespace fettarola
