#include "engine/piece_header.h"

#include <cstdio>

namespace fettarola {

namespace {

// Old sets may carry blanks in their number fields: they are skipped
// wherever they stand, and reading stops at the first other non-digit.
bool IsBlank(char Byte) { return Byte == ' ' || Byte == '\t' || Byte == '\n'; }
bool IsDigit(char Byte) { return Byte >= '0' && Byte <= '9'; }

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

bool WellFormedField(std::string_view Field)
{
    for (const char Byte : Field) {
        if (!IsBlank(Byte) && !IsDigit(Byte)) return false;
    }
    return true;
}

} // namespace

std::string FormatPieceNumber(int Number)
{
    char Digits[16];
    std::snprintf(Digits, sizeof Digits, "%03d", Number);
    return Digits;
}

std::string BuildPieceHeader(int PieceNumber, int PieceCount, std::string_view NameTail)
{
    std::string Header(PieceMagic);
    Header += FormatPieceNumber(PieceNumber);
    Header += FormatPieceNumber(PieceCount);
    Header += NameTail;
    return Header;
}

PieceHeader ReadPieceHeader(std::string_view Bytes)
{
    PieceHeader Header;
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

std::string NameTailOf(std::string_view Path)
{
    return std::string(Path.substr(Path.size() - NameTailSize));
}

std::string PieceName(std::string_view Path, int PieceNumber)
{
    return std::string(Path.substr(0, Path.size() - NameTailSize)) + FormatPieceNumber(PieceNumber);
}

std::string JoinedName(std::string_view FirstPiece, std::string_view NameTail)
{
    return std::string(FirstPiece.substr(0, FirstPiece.size() - NameTailSize))
        + std::string(NameTail);
}

bool EndsInFirstPiece(std::string_view Path) { return Path.ends_with(FirstPieceEnding); }

std::string_view FileNamePart(std::string_view Path)
{
    const auto Separator = Path.find_last_of(FolderSeparators);
    return Separator == std::string_view::npos ? Path : Path.substr(Separator + 1);
}

std::string PathInFolder(std::string_view Folder, std::string_view Name)
{
    std::string Path(Folder);
    if (!Path.empty() && FolderSeparators.find(Path.back()) == std::string_view::npos) Path += '/';
    return Path + std::string(Name);
}

} // namespace fettarola
