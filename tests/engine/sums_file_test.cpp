// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/sums_file.h"

#include "engine/sums_dispatch.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace fettarola {
namespace {

using namespace std::string_literals;
using testing::PatternBytes;

// Sizes on either side of each of XXH3's own paths (up to 16, 128 and 240
// bytes, then stripes of 64 and blocks of 1024) and of the hasher's buffer
// of 256, up to several MiB.
const std::size_t Sizes[] = { 0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 255, 256, 257, 1024,
    1025, 64 * 1024 + 1, 5 * 1024 * 1024 + 7 };

// Parts that fall across every boundary above.
const std::size_t PartSizes[] = { 1, 63, 64, 255, 256, 1000, 4096, 65537, 131072 };

Digest HashWhole(std::string_view Bytes)
{
    Hasher Sum;
    Sum.Add(Bytes);
    return Sum.Result();
}

// Bytes fed in uneven parts, with a look at the result between them, which
// must change nothing.
Digest HashInParts(std::string_view Bytes)
{
    Hasher Sum;
    std::size_t Next = 0;
    while (!Bytes.empty()) {
        const std::size_t Part = std::min(PartSizes[Next++ % std::size(PartSizes)], Bytes.size());
        Sum.Add(Bytes.substr(0, Part));
        Bytes.remove_prefix(Part);
        Sum.Result();
    }
    Sum.Add({});
    return Sum.Result();
}

// The path the Hashers of one test take, back to the fastest afterwards.
class HashPathScope {
public:
    explicit HashPathScope(HashPath Path) { SetHashPath(Path); }
    ~HashPathScope() { SetHashPath(HashPath::Fastest); }
};

struct KnownAnswer {
    const char* What;
    std::string Bytes;
    const char* Text;
};

// Printed by xxhsum 0.8.1 -H2 on the same bytes; these also run where the
// tool is not, under Wine among others.
TEST(HasherTest, GivesTheSumsXxhsumPrinted)
{
    std::string Printable;
    for (int At = 0; At < 1000000; ++At)
        Printable += char(32 + At % 95);
    const KnownAnswer Answers[] = {
        { "nothing", "", "99aa06d3014798d86001c324468d497f" },
        { "abc", "abc", "06b05ab6733a618578af5f94892f3950" },
        { "300 x", std::string(300, 'x'), "125237ea2ad7bc7aa5d1b4607dc83554" },
        { "a million printable bytes", Printable, "c005095adb6b1004522e7f803e881d50" },
    };
    for (const HashPath Path : { HashPath::Fastest, HashPath::Baseline }) {
        HashPathScope Scope(Path);
        for (const KnownAnswer& Answer : Answers) {
            SCOPED_TRACE(Answer.What);
            EXPECT_EQ(DigestText(HashWhole(Answer.Bytes)), Answer.Text);
            EXPECT_EQ(DigestText(HashInParts(Answer.Bytes)), Answer.Text);
        }
    }
}

#if !defined(_WIN32)
// The line xxhsum prints for the file at Path, or nothing when it fails.
std::optional<std::string> XxhsumLine(const std::string& Path)
{
    FILE* Pipe = ::popen(("xxhsum -H2 '" + Path + "' 2>/dev/null").c_str(), "r");
    if (Pipe == nullptr) return std::nullopt;
    std::string Printed;
    char Buffer[256];
    std::size_t Got = 0;
    while ((Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Printed.append(Buffer, Got);
    if (::pclose(Pipe) != 0) return std::nullopt;
    return Printed;
}
#endif

// The whole line, not only the digits: the sums file must read to xxhsum
// as its own.
TEST(HasherTest, WritesTheLinesXxhsumWritesForTheSameBytes)
{
#if defined(_WIN32)
    GTEST_SKIP() << "compares with xxhsum, which runs on Linux: the known answers cover Windows";
#else
    if (std::system("command -v xxhsum >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xxhsum (Debian's package xxhash, which scripts/setup.sh installs)";
    testing::TempFolder Folder;
    for (const std::size_t Size : Sizes) {
        SCOPED_TRACE(Size);
        const std::string Bytes = PatternBytes(std::int64_t(Size), unsigned(Size));
        const std::string Path = Folder.Write("dati.bin", Bytes);
        const std::optional<std::string> Expected = XxhsumLine(Path);
        ASSERT_TRUE(Expected) << "xxhsum failed on " << Path;
        EXPECT_EQ(ComposeSums({ { Path, HashWhole(Bytes) } }), *Expected);
        EXPECT_EQ(ComposeSums({ { Path, HashInParts(Bytes) } }), *Expected);
    }
#endif
}

TEST(HasherTest, TheAvx2AndTheBaselineBuildsAgree)
{
    if (!HashPathRuns(HashPath::Avx2))
        GTEST_SKIP() << "needs an x86 build made by GCC or clang, on a processor with AVX2";
    for (const std::size_t Size : Sizes) {
        SCOPED_TRACE(Size);
        const std::string Bytes = PatternBytes(std::int64_t(Size), unsigned(Size) + 7);
        Digest Baseline;
        {
            HashPathScope Scope(HashPath::Baseline);
            Baseline = HashInParts(Bytes);
            EXPECT_EQ(HashWhole(Bytes), Baseline);
        }
        HashPathScope Scope(HashPath::Avx2);
        EXPECT_EQ(HashInParts(Bytes), Baseline);
        EXPECT_EQ(HashWhole(Bytes), Baseline);
    }
}

TEST(DigestTextTest, IsTheHighHalfThenTheLowOneInLowercase)
{
    const Digest Sum { 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull };
    EXPECT_EQ(DigestText(Sum), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(DigestFromText("0123456789abcdeffedcba9876543210"), Sum);
    EXPECT_EQ(DigestFromText("0123456789ABCDEFFEDCBA9876543210"), Sum);
    EXPECT_EQ(DigestText(Digest {}), std::string(32, '0'));
    for (const char* Wrong : { "", "0123456789abcdeffedcba987654321",
             "0123456789abcdeffedcba98765432100", "0123456789abcdefgedcba9876543210",
             " 123456789abcdeffedcba9876543210", "0x23456789abcdeffedcba9876543210" }) {
        SCOPED_TRACE(Wrong);
        EXPECT_FALSE(DigestFromText(Wrong));
    }
}

const std::string SumA = "06b05ab6733a618578af5f94892f3950";
const std::string SumB = "99aa06d3014798d86001c324468d497f";
const std::string SumAUpper = "06B05AB6733A618578AF5F94892F3950";

struct ParseCase {
    const char* What;
    std::string Text;
    SumsProblem Problem;
    int Line;
    std::vector<std::string> Names; // each with SumA, SumB, SumA, ... in turn
};

TEST(ParseSumsTest, ReadsGoodFilesAndNamesTheFirstLineAtFault)
{
    const std::string TwoLines = SumA + "  foto.bin\n" + SumB + "  foto.000\n";
    const std::string FullName(LargestSumsFile - 35, 'n');
    const ParseCase Cases[] = {
        { "LF", TwoLines, SumsProblem::None, 0, { "foto.bin", "foto.000" } },
        { "CRLF", SumA + "  foto.bin\r\n" + SumB + "  foto.000\r\n", SumsProblem::None, 0,
            { "foto.bin", "foto.000" } },
        { "no end on the last line", SumA + "  foto.bin\r\n" + SumB + "  foto.000",
            SumsProblem::None, 0, { "foto.bin", "foto.000" } },
        { "a CR alone ends the last line", SumA + "  foto.bin\r", SumsProblem::None, 0,
            { "foto.bin" } },
        { "uppercase digits", SumAUpper + "  foto.bin\n", SumsProblem::None, 0, { "foto.bin" } },
        { "blanks and a tab in a name, kept at both ends", SumA + "   le mie\tfoto \n",
            SumsProblem::None, 0, { " le mie\tfoto " } },
        { "a UTF-8 name", SumA + "  citt\xC3\xA0.bin\n", SumsProblem::None, 0,
            { "citt\xC3\xA0.bin" } },
        // As xxhsum itself writes such a name: only a leading backslash
        // means escapes.
        { "a backslash on a plain line is itself", SumA + "  a\\nb\n", SumsProblem::None, 0,
            { "a\\nb" } },
        { "escaped names", "\\" + SumA + "  a\\\\b\\nc\\rd\n\\" + SumB + "  \\\\\n",
            SumsProblem::None, 0, { "a\\b\nc\rd", "\\" } },
        { "an escaped line with nothing escaped", "\\" + SumA + "  foto.bin\n", SumsProblem::None,
            0, { "foto.bin" } },
        { "as large as allowed", SumA + "  " + FullName + "\n", SumsProblem::None, 0,
            { FullName } },

        { "nothing", "", SumsProblem::Empty, 0, {} },
        { "larger than allowed", SumA + "  " + FullName + "n\n", SumsProblem::TooLarge, 0, {} },
        { "a NUL", TwoLines + SumA + "  a\0b\n"s, SumsProblem::NotText, 3, {} },
        // POSIX names may hold them.
        { "DEL in a name", SumA + "  a\x7F\n", SumsProblem::None, 0, { "a\x7F" } },
        { "an escape byte in a name", SumA + "  a\x1B[0m\n", SumsProblem::None, 0, { "a\x1B[0m" } },
        { "UTF-16",
            std::string("\xFF\xFE"
                        "0\0"
                        "6\0",
                6),
            SumsProblem::NotText, 1, {} },
        { "a NUL outweighs an earlier malformed line", "nulla\n" + SumA + "  \0\n"s,
            SumsProblem::NotText, 2, {} },
        { "a blank line", SumA + "  a\n\n" + SumB + "  b\n", SumsProblem::Malformed, 2, {} },
        { "a blank line at the end", TwoLines + "\n", SumsProblem::Malformed, 3, {} },
        { "a blank CRLF line", "\r\n", SumsProblem::Malformed, 1, {} },
        { "no name", TwoLines + SumA + "  \n", SumsProblem::Malformed, 3, {} },
        { "one blank", SumA + " foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "the binary marker", SumA + " *foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "a blank first", " " + SumA + "  foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "31 digits", SumA.substr(1) + "  foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "33 digits", SumA + "0  foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "not a digit", SumA.substr(0, 31) + "g  foto.bin\n", SumsProblem::Malformed, 1, {} },
        { "the tagged form", "XXH128 (foto.bin) = " + SumA + "\n", SumsProblem::Malformed, 1, {} },
        { "a CR inside a name", SumA + "  a\rb\n", SumsProblem::Malformed, 1, {} },
        { "an unknown escape", TwoLines + "\\" + SumA + "  a\\tb\n", SumsProblem::Malformed, 3,
            {} },
        { "an escape cut short", "\\" + SumA + "  a\\", SumsProblem::Malformed, 1, {} },
        { "a backslash alone", "\\\n", SumsProblem::Malformed, 1, {} },
        { "a name twice", TwoLines + SumA + "  foto.bin\n", SumsProblem::TwiceNamed, 3, {} },
        { "a name twice, once escaped", SumA + "  a\\b\n\\" + SumB + "  a\\\\b\n",
            SumsProblem::TwiceNamed, 2, {} },
        { "a name twice, once before CRLF", SumA + "  a\r\n" + SumB + "  a\n",
            SumsProblem::TwiceNamed, 2, {} },
    };
    for (const ParseCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const SumsReading Reading = ParseSums(Case.Text);
        EXPECT_EQ(Reading.Problem, Case.Problem);
        EXPECT_EQ(Reading.Line, Case.Line);
        std::vector<SumsLine> Expected;
        for (const std::string& Name : Case.Names)
            Expected.push_back({ Name, *DigestFromText(Expected.size() % 2 == 0 ? SumA : SumB) });
        EXPECT_EQ(Reading.Lines, Expected);
    }
}

TEST(ComposeSumsTest, WritesLinesThatReadBackEscapingWhereNeeded)
{
    const Digest First = *DigestFromText(SumA);
    const Digest Second = *DigestFromText(SumB);
    EXPECT_EQ(ComposeSums({ { "foto.bin", First }, { "a\\b\nc\rd", Second } }),
        SumA + "  foto.bin\n\\" + SumB + "  a\\\\b\\nc\\rd\n");
    EXPECT_EQ(ComposeSums({}), "");

    const std::vector<SumsLine> Lines = {
        { "foto.bin", First },
        { "foto.000", Second },
        { " con spazi\t", First },
        { "citt\xC3\xA0", Second },
        { "\\", First },
        { "\\n", Second },
        { "riga\nnuova", First },
        { "fine\r", Second },
        { "\r\n", First },
    };
    const SumsReading Reading = ParseSums(ComposeSums(Lines));
    EXPECT_EQ(Reading.Problem, SumsProblem::None);
    EXPECT_EQ(Reading.Lines, Lines);
}

} // namespace
} // namespace fettarola
