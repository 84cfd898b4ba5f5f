#include "engine/piece_header.h"
#include "engine/set_rules.h"

#include <gtest/gtest.h>

namespace fettarola {
namespace {

TEST(PieceHeaderTest, BuildsSixteenBytesWithZeroFilledNumbers)
{
    EXPECT_EQ(FormatPieceNumber(0), "000");
    EXPECT_EQ(FormatPieceNumber(7), "007");
    EXPECT_EQ(FormatPieceNumber(42), "042");
    EXPECT_EQ(FormatPieceNumber(998), "998");
    EXPECT_EQ(BuildPieceHeader(1, 3, "jpg"), "SPLITIT001003jpg");
    EXPECT_EQ(BuildPieceHeader(0, 999, " \x01z"), std::string("SPLITIT000999 \x01z"));
}

struct NamingCase {
    const char* Source;
    const char* FirstPiece;
    const char* SecondPiece;
    const char* Tail;
};

TEST(PieceHeaderTest, NamesPiecesAndTheJoinedFileFromTheLastThreeBytes)
{
    const NamingCase Cases[] = {
        { "/dati/film.avi", "/dati/film.000", "/dati/film.001", "avi" },
        { "/dati/archivio.gz", "/dati/archivio000", "/dati/archivio001", ".gz" },
        { "/dati/pagina.html", "/dati/pagina.h000", "/dati/pagina.h001", "tml" },
        { "/dati/leggimi", "/dati/legg000", "/dati/legg001", "imi" },
        // Bytes, not characters: "à" is two bytes in UTF-8.
        { "/dati/città", "/dati/cit000", "/dati/cit001", "t\xC3\xA0" },
    };
    for (const NamingCase& Case : Cases) {
        SCOPED_TRACE(Case.Source);
        EXPECT_EQ(PieceName(Case.Source, 0), Case.FirstPiece);
        EXPECT_EQ(PieceName(Case.Source, 1), Case.SecondPiece);
        EXPECT_EQ(NameTailOf(Case.Source), Case.Tail);
        EXPECT_EQ(JoinedName(Case.FirstPiece, Case.Tail), Case.Source);
    }
}

struct ReadCase {
    const char* What;
    std::string Bytes;
    bool HasMagic;
    int Number;
    int Count;
    std::string Tail;
};

TEST(PieceHeaderTest, ReadsOddFieldsAsTheirLeadingDigits)
{
    const ReadCase Cases[] = {
        { "a plain header", "SPLITIT002003zip", true, 2, 3, "zip" },
        { "blanks around and between digits", "SPLITIT 1 0 3zip", true, 1, 3, "zip" },
        { "a field of blanks", "SPLITIT   003zip", true, 0, 3, "zip" },
        { "no digits", "SPLITITabc0x3zip", true, 0, 0, "zip" },
        { "digits then a letter", "SPLITIT1a2003zip", true, 1, 3, "zip" },
        { "a sign is no digit", "SPLITIT-01003zip", true, 0, 3, "zip" },
        { "a tail with blanks", "SPLITIT000003 a ", true, 0, 3, " a " },
        { "lower-case magic", "splitit000003zip", false, 0, 3, "zip" },
        { "magic that differs in one byte", "SPLITIS000003zip", false, 0, 3, "zip" },
        { "more than sixteen bytes", "SPLITIT000002abcREST", true, 0, 2, "abc" },
        { "fifteen bytes", "SPLITIT000003zi", false, 0, 0, "" },
        { "nothing", "", false, 0, 0, "" },
    };
    for (const ReadCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const PieceHeader Header = ReadPieceHeader(Case.Bytes);
        EXPECT_EQ(Header.HasMagic, Case.HasMagic);
        EXPECT_EQ(Header.PieceNumber, Case.Number);
        EXPECT_EQ(Header.PieceCount, Case.Count);
        EXPECT_EQ(Header.NameTail, Case.Tail);
    }
}

TEST(PieceHeaderTest, TellsFirstPiecesAndSplitsPaths)
{
    EXPECT_TRUE(EndsInFirstPiece("/dati/prova.000"));
    EXPECT_TRUE(EndsInFirstPiece("prova000"));
    EXPECT_FALSE(EndsInFirstPiece("/dati/prova.001"));
    EXPECT_FALSE(EndsInFirstPiece("00"));
    EXPECT_EQ(FileNamePart("/dati/prova.zip"), "prova.zip");
    EXPECT_EQ(FileNamePart("prova.zip"), "prova.zip");
    EXPECT_EQ(FileNamePart("/dati/"), "");
}

// A backslash and a colon are part of a name on POSIX; on Windows they end a
// folder or a drive, and a name tail holding one would put the joined file
// elsewhere (or in a hidden stream of another file).
TEST(PieceHeaderTest, FoldersEndWhereThePlatformSays)
{
#ifdef _WIN32
    const bool Windows = true;
#else
    const bool Windows = false;
#endif
    EXPECT_EQ(FileNamePart("C:\\dati\\prova.zip"), Windows ? "prova.zip" : "C:\\dati\\prova.zip");
    EXPECT_EQ(FileNamePart("C:prova.zip"), Windows ? "prova.zip" : "C:prova.zip");
    EXPECT_EQ(PathInFolder("D:\\uscita\\", "prova.zip"),
        Windows ? "D:\\uscita\\prova.zip" : "D:\\uscita\\/prova.zip");
    for (const char* Tail : { "x:y", "\\..", "a\\b" }) {
        SCOPED_TRACE(Tail);
        EXPECT_EQ(FirstPieceCanBeJoined(ReadPieceHeader(BuildPieceHeader(0, 3, Tail))), !Windows);
    }
    EXPECT_FALSE(FirstPieceCanBeJoined(ReadPieceHeader(BuildPieceHeader(0, 3, "a/b"))));
}

} // namespace
} // namespace fettarola
