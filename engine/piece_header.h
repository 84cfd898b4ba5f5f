// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The 16 bytes at the start of every piece, and how pieces and the joined
// file are named. Names are cut by "the last three characters" of a path:
// its last three bytes where the host's files count bytes (POSIX), its last
// three UTF-8 characters where they count characters (Windows).

#include "host/host_services.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fettarola {

inline constexpr std::string_view PieceMagic = "SPLITIT";
inline constexpr std::size_t PieceHeaderSize = 16;
inline constexpr std::size_t NameTailSize = 3;
// Where the fields stand in the header, and how long the number fields are.
inline constexpr std::size_t PieceNumberOffset = 7;
inline constexpr std::size_t PieceCountOffset = 10;
inline constexpr std::size_t NameTailOffset = 13;
inline constexpr std::size_t NumberFieldSize = 3;
// Three digits number the pieces 000 to 998; 999 is only ever the number of
// the header-only piece that may follow the last one.
inline constexpr int MaxPieceCount = 999;
inline constexpr std::string_view FirstPieceEnding = "000";
// The splitter reads its source a block at a time.
inline constexpr std::int32_t BlockSize = 10240;
// Data bytes a piece may hold: one block at least; at most so much that 999
// pieces still count on 64 bits (a pebibyte).
inline constexpr std::int64_t SmallestPieceSize = BlockSize;
inline constexpr std::int64_t LargestPieceSize = std::int64_t(1) << 50;

// What ends a folder in a path: "/"; on Windows also a backslash and the ":" after
// a drive's letter. A name tail that holds one would lead out of the folder
// of the pieces (or, on Windows, into a file's hidden stream).
#ifdef _WIN32
inline constexpr std::string_view FolderSeparators = "/\\:";
#else
inline constexpr std::string_view FolderSeparators = "/";
#endif

// A header as the joiner reads it. PieceNumber and PieceCount read as the
// leading digits of their fields (blanks skipped, 0 when there are none).
struct PieceHeader {
    bool HasMagic = false;
    // The number and count fields hold nothing but digits and blanks, as
    // every splitter of the format writes them.
    bool FieldsWellFormed = false;
    std::int16_t PieceNumber = 0;
    std::int16_t PieceCount = 0;
    std::string NameTail;
};

// 0 gives "000", 42 gives "042".
std::string FormatPieceNumber(int Number);

// "SPLITIT", the number, the count and the tail: 16 bytes.
std::string BuildPieceHeader(int PieceNumber, int PieceCount, std::string_view NameTail);

// Reads the first 16 bytes of a piece. Fewer bytes hold no header: the
// result then has no magic.
PieceHeader ReadPieceHeader(std::string_view Bytes);

// How many characters Name holds, counted as Units says. In UTF-8 a byte
// that begins no well-formed character (a stray continuation byte, a cut or
// overlong sequence) counts as a character by itself.
std::size_t CharacterCount(std::string_view Name, NameCharacters Units);

// Where the last Count characters of Name begin, counted as Units says: 0
// when Name holds no more than Count. Never inside a UTF-8 character.
std::size_t LastCharactersStart(std::string_view Name, std::size_t Count, NameCharacters Units);

// The last three characters of Path; Path must have at least three.
std::string NameTailOf(std::string_view Path, NameCharacters Units = NameCharacters::Bytes);

// Path less its last three characters, followed by the piece's number.
std::string PieceName(
    std::string_view Path, int PieceNumber, NameCharacters Units = NameCharacters::Bytes);

// The first piece's path less its last three characters, followed by
// NameTail (characters as paths spell them).
std::string JoinedName(std::string_view FirstPiece, std::string_view NameTail,
    NameCharacters Units = NameCharacters::Bytes);

// True when Path's last three characters are "000".
bool EndsInFirstPiece(std::string_view Path);

// What follows the last folder separator of Path.
std::string_view FileNamePart(std::string_view Path);

// Name in Folder: Folder, a "/" unless it ends in a separator, and Name.
std::string PathInFolder(std::string_view Folder, std::string_view Name);

} // namespace fettarola
