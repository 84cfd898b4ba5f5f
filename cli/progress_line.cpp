// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/progress_line.h"

#include "cli/cli_texts.h"
#include "cli/cli_texts_in_context.h"
#include "cli/formatted_text.h"

#include <cstdio>
#include <vector>

namespace fettarola {

namespace {

// Decimals with the separator of the user's language, a comma in Italian:
// printf writes a point, as LC_NUMERIC stays the C locale's.
std::string Decimal(double Value, int Decimals, std::string_view Separator)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, Value);
    std::string Result(Text);
    if (const std::size_t Point = Result.find('.'); Point != std::string::npos)
        Result.replace(Point, 1, Separator);
    return Result;
}

// "m:ss", or "h:mm:ss" from an hour.
std::string Duration(double Seconds)
{
    const long long Whole = static_cast<long long>(Seconds + 0.5);
    char Text[64];
    if (Whole >= 3600)
        std::snprintf(
            Text, sizeof Text, "%lld:%02lld:%02lld", Whole / 3600, Whole / 60 % 60, Whole % 60);
    else
        std::snprintf(Text, sizeof Text, "%lld:%02lld", Whole / 60, Whole % 60);
    return Text;
}

// Characters a terminal gives a column each.
std::size_t Width(const std::string& Text)
{
    std::size_t Count = 0;
    for (const char Byte : Text)
        Count += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
    return Count;
}

// Text's first Count characters.
std::string FirstCharacters(const std::string& Text, std::size_t Count)
{
    std::size_t At = 0;
    for (std::size_t Taken = 0; At < Text.size(); ++At) {
        if ((static_cast<unsigned char>(Text[At]) & 0xC0) == 0x80) continue;
        if (Taken++ == Count) break;
    }
    return Text.substr(0, At);
}

} // namespace

std::string ProgressLine(
    const std::string& Caption, std::int64_t Done, std::int64_t Total, double Seconds, int Columns)
{
    // The parts after the caption, in their order on the line; an empty one
    // is not shown.
    std::string Share, Amounts, Rate, Left;
    if (Total > 0) {
        constexpr double KiB = 1024.0;
        const double Unit = Total >= KiB * KiB * KiB ? KiB * KiB * KiB
            : Total >= KiB * KiB                     ? KiB * KiB
                                                     : KiB;
        const std::string UnitName(Unit == KiB ? texts::cli::Kibibytes
                : Unit == KiB * KiB            ? texts::cli::Mebibytes
                                               : texts::cli::Gibibytes);
        const std::string_view Separator = texts::cli::DecimalSeparator;
        Share = Formatted(texts::cli::ProgressShare, int(Done * 100 / Total));
        Amounts = Formatted(texts::cli::ProgressAmounts,
            Decimal(double(Done) / Unit, 2, Separator).c_str(),
            Decimal(double(Total) / Unit, 2, Separator).c_str(), UnitName.c_str());
        if (Done > 0 && Seconds >= 0.05) {
            const double PerSecond = double(Done) / Seconds / (KiB * KiB);
            Rate = Formatted(texts::cli::ProgressRate,
                Decimal(PerSecond, PerSecond < 10 ? 1 : 0, Separator).c_str());
        }
        if (Done > 0 && Done < Total && Seconds >= 1)
            Left = Formatted(texts::cli::ProgressLeft,
                Duration(Seconds * double(Total - Done) / double(Done)).c_str());
    }
    const auto Joined = [&](const std::vector<const std::string*>& Shown) {
        std::string Line = Caption;
        for (const std::string* Part : Shown) {
            if (!Part->empty()) Line += "  " + *Part;
        }
        return Line;
    };
    // What a narrower terminal leaves out first: the rate, then the amounts,
    // then the time left.
    const std::vector<std::vector<const std::string*>> Choices = {
        { &Share, &Amounts, &Rate, &Left },
        { &Share, &Amounts, &Left },
        { &Share, &Left },
        { &Share },
    };
    if (Columns <= 0) return Joined(Choices.front());
    const std::size_t Room = std::size_t(Columns - 1);
    for (const auto& Shown : Choices) {
        if (std::string Line = Joined(Shown); Width(Line) <= Room) return Line;
    }
    // The caption gives way to the share, which matters most.
    const std::string Tail = Share.empty() ? std::string() : "  " + Share;
    if (Width(Tail) < Room) return FirstCharacters(Caption, Room - Width(Tail)) + Tail;
    return FirstCharacters(Caption + Tail, Room);
}

} // namespace fettarola
