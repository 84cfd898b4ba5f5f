// SPDX-License-Identifier: GPL-3.0-or-later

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

struct CutCase {
    const char* What;
    std::string Source;
    std::string FirstPiece;
    std::string Tail;
    std::size_t Characters;
};

// Where names are characters (Windows), a piece's name never ends inside a
// UTF-8 character; a byte that begins none counts as a character by itself.
TEST(PieceHeaderTest, CutsUtf8NamesByCharacters)
{
    const CutCase Cases[] = {
        { "ASCII", "d/film.avi", "d/film.000", "avi", 10 },
        { "two-byte letters", "d/citt\xC3\xA0", "d/ci000", "tt\xC3\xA0", 7 },
        { "an accent before the tail", "d/perch\xC3\xA9.mp3", "d/perch\xC3\xA9.000", "mp3", 12 },
        { "three-byte characters", "d/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "d/000",
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5 },
        { "a four-byte character", "d/a.b\xF0\x9F\x98\x80", "d/a000", ".b\xF0\x9F\x98\x80", 6 },
        { "a stray continuation byte", "d/xyz\x80", "d/x000", "yz\x80", 6 },
        { "a sequence cut short", "d/xy\xE2\x82", "d/x000", "y\xE2\x82", 6 },
        { "an overlong form", "d/x\xC0\xAF", "d/000", "x\xC0\xAF", 5 },
        { "a surrogate's bytes", "d/\xED\xA0\x80", "d/000", "\xED\xA0\x80", 5 },
        { "a stray byte before a letter", "d/ab\x80\xC3\xA9", "d/a000", "b\x80\xC3\xA9", 6 },
        { "three characters and no more", "\xC3\xA0\xC3\xA8\xC3\xAC", "000",
            "\xC3\xA0\xC3\xA8\xC3\xAC", 3 },
    };
    for (const CutCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(CharacterCount(Case.Source, NameCharacters::Utf8), Case.Characters);
        EXPECT_EQ(PieceName(Case.Source, 0, NameCharacters::Utf8), Case.FirstPiece);
        EXPECT_EQ(NameTailOf(Case.Source, NameCharacters::Utf8), Case.Tail);
        EXPECT_EQ(JoinedName(Case.FirstPiece, Case.Tail, NameCharacters::Utf8), Case.Source);
    }
    // Fewer characters than three: nothing to cut off, whatever the bytes.
    EXPECT_EQ(CharacterCount("\xC3\xA0\xC3\xA8", NameCharacters::Utf8), 2u);
    EXPECT_EQ(CharacterCount("\xC3\xA0\xC3\xA8", NameCharacters::Bytes), 4u);
    EXPECT_EQ(LastCharactersStart("\xC3\xA0\xC3\xA8", 3, NameCharacters::Utf8), 0u);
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
