#include "cli/progress_line.h"

#include <cstdio>

namespace fettarola {

namespace {

// Two decimals with a comma, as Italian writes them.
std::string Decimal(double Value, int Decimals)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, Value);
    std::string Result(Text);
    for (char& Byte : Result) {
        if (Byte == '.') Byte = ',';
    }
    return Result;
}

} // namespace

std::string ProgressLine(
    const std::string& Caption, std::int64_t Done, std::int64_t Total, double Seconds)
{
    if (Total <= 0) return Caption;
    // One unit for both figures, the one that suits the whole.
    const double Unit = Total >= 1000000000 ? 1e9 : Total >= 1000000 ? 1e6 : 1e3;
    const char* UnitName = Total >= 1000000000 ? "GB" : Total >= 1000000 ? "MB" : "KB";
    std::string Line = Caption + "  " + std::to_string(Done * 100 / Total) + " %  "
        + Decimal(double(Done) / Unit, 2) + " di " + Decimal(double(Total) / Unit, 2) + " "
        + UnitName;
    if (Done > 0 && Seconds >= 0.05) {
        const double Rate = double(Done) / Seconds / 1e6;
        Line += "  " + Decimal(Rate, Rate < 10 ? 1 : 0) + " MB/s";
    }
    return Line;
}

} // namespace fettarola
