// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/piece_header.h"

#include <cstdio>
#include <vector>

namespace fettarola {

namespace {

// Old sets may carry blanks in their number fields: they are skipped
// wherever they stand, and reading stops at the first other non-digit.
bool IsBlank(char Byte) { return Byte == ' ' || Byte == '\t' || Byte == '\n'; }
bool IsDigit(char Byte) { return Byte >= '0' && Byte <= '9'; }

// Blanks are skipped wherever they stand, and the first other non-digit ends the number: " 7x"
// reads 7, "0 9" reads 9 and "1x2" reads 1. A three-byte field reads at most 999, which the
// int16_t holds.
std::int16_t ReadNumberField(std::string_view Field)
{
    int Value = 0;
    for (const char Byte : Field) {
        if (IsBlank(Byte)) continue;
        if (!IsDigit(Byte)) break;
        Value = Value * 10 + (Byte - '0');
    }
    return std::int16_t(Value);
}

// Every byte must be a blank or a digit, so "1x2" fails here although ReadNumberField still reads
// it as 1.
bool WellFormedField(std::string_view Field)
{
    for (const char Byte : Field) {
        if (!IsBlank(Byte) && !IsDigit(Byte)) return false;
    }
    return true;
}

bool IsContinuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of Rest (as
// Unicode defines it: no overlong forms, no surrogates, nothing past
// U+10FFFF), or 1 when none starts there.
std::size_t Utf8CharacterLength(std::string_view Rest)
{
    // Rest must not be empty; callers pass Name.substr(At) with At below Name.size().
    const auto Lead = static_cast<unsigned char>(Rest[0]);
    std::size_t Length = 1;
    // Low and High bound the second byte only. The narrowed ranges after E0, ED, F0 and F4 turn
    // away overlong forms, surrogates and values past U+10FFFF: E0 80 80 fails because 0x80 is
    // below 0xA0.
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        if (Lead == 0xE0) Low = 0xA0;
        if (Lead == 0xED) High = 0x9F;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        if (Lead == 0xF0) Low = 0x90;
        if (Lead == 0xF4) High = 0x8F;
    }
    // Lead bytes 80 to C1 and F5 to FF keep Length 1, and so does a sequence cut short by the end
    // of Rest.
    if (Length == 1 || Rest.size() < Length) return 1;
    const auto Second = static_cast<unsigned char>(Rest[1]);
    if (Second < Low || Second > High) return 1;
    for (std::size_t At = 2; At < Length; ++At) {
        if (!IsContinuation(static_cast<unsigned char>(Rest[At]))) return 1;
    }
    return Length;
}

} // namespace

std::size_t CharacterCount(std::string_view Name, NameCharacters Units)
{
    if (Units == NameCharacters::Bytes) return Name.size();
    std::size_t Count = 0;
    // Each step moves at least one byte, so the loop ends: "a" followed by C3 A9 counts 2, and a
    // lone A9 counts 1.
    for (std::size_t At = 0; At < Name.size(); At += Utf8CharacterLength(Name.substr(At)))
        ++Count;
    return Count;
}

std::size_t LastCharactersStart(std::string_view Name, std::size_t Count, NameCharacters Units)
{
    // In bytes the cut is plain arithmetic: "file.txt" with Count 3 gives 5.
    if (Units == NameCharacters::Bytes) return Name.size() > Count ? Name.size() - Count : 0;
    // Returning here also keeps the ring below from taking a modulo by zero.
    if (Count == 0) return Name.size();
    // Read from the front, as only there does a character's first byte say
    // where it ends; the starts of the last Count characters are kept in turn.
    std::vector<std::size_t> Starts(Count);
    std::size_t Seen = 0;
    for (std::size_t At = 0; At < Name.size(); At += Utf8CharacterLength(Name.substr(At)))
        Starts[Seen++ % Count] = At;
    // Starts is a ring of Count slots, so after the loop slot Seen % Count holds the start of the
    // Count-th character from the end. For "abcde" with Count 3, starts 0 to 4 land in slots 0, 1,
    // 2, 0, 1; Seen is 5, and slot 2 holds 2, giving "cde".
    return Seen > Count ? Starts[Seen % Count] : 0;
}

std::string FormatPieceNumber(int Number)
{
    char Digits[16];
    // "%03d" pads to three digits. A number above 999 prints more digits and a negative one a
    // minus sign; 16 bytes hold any int.
    std::snprintf(Digits, sizeof Digits, "%03d", Number);
    return Digits;
}

std::string BuildPieceHeader(int PieceNumber, int PieceCount, std::string_view NameTail)
{
    // The header is 16 bytes only when both numbers lie in 0 to 999 and NameTail is three bytes.
    std::string Header(PieceMagic);
    Header += FormatPieceNumber(PieceNumber);
    Header += FormatPieceNumber(PieceCount);
    Header += NameTail;
    return Header;
}

PieceHeader ReadPieceHeader(std::string_view Bytes)
{
    PieceHeader Header;
    // A shorter input leaves every field at its default.
    if (Bytes.size() < PieceHeaderSize) return Header;
    Header.HasMagic = Bytes.substr(0, PieceMagic.size()) == PieceMagic;
    const std::string_view NumberField = Bytes.substr(PieceNumberOffset, NumberFieldSize);
    const std::string_view CountField = Bytes.substr(PieceCountOffset, NumberFieldSize);
    Header.PieceNumber = ReadNumberField(NumberField);
    Header.PieceCount = ReadNumberField(CountField);
    Header.FieldsWellFormed = WellFormedField(NumberField) && WellFormedField(CountField);
    Header.NameTail = std::string(Bytes.substr(NameTailOffset, NameTailSize));
    return Header;
}

std::string NameTailOf(std::string_view Path, NameCharacters Units)
{
    // With Units in characters the tail may span more than three bytes.
    return std::string(Path.substr(LastCharactersStart(Path, NameTailSize, Units)));
}

std::string PieceName(std::string_view Path, int PieceNumber, NameCharacters Units)
{
    // In bytes, "prova.zip" with number 2 gives "prova.002".
    return std::string(Path.substr(0, LastCharactersStart(Path, NameTailSize, Units)))
        + FormatPieceNumber(PieceNumber);
}

std::string JoinedName(std::string_view FirstPiece, std::string_view NameTail, NameCharacters Units)
{
    // "prova.000" with tail "zip" gives "prova.zip".
    return std::string(FirstPiece.substr(0, LastCharactersStart(FirstPiece, NameTailSize, Units)))
        + std::string(NameTail);
}

// This compares bytes, whatever Units the host uses.
bool EndsInFirstPiece(std::string_view Path) { return Path.ends_with(FirstPieceEnding); }

std::string_view FileNamePart(std::string_view Path)
{
    const auto Separator = Path.find_last_of(FolderSeparators);
    // A Path with no separator is returned whole, and one that ends in a separator gives an empty
    // name.
    return Separator == std::string_view::npos ? Path : Path.substr(Separator + 1);
}

std::string PathInFolder(std::string_view Folder, std::string_view Name)
{
    std::string Path(Folder);
    // "dir" and "dir/" both give "dir/a" for Name "a", and an empty Folder gives Name alone.
    if (!Path.empty() && FolderSeparators.find(Path.back()) == std::string_view::npos) Path += '/';
    return Path + std::string(Name);
}

} // namespace fettarola
