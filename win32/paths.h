// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Paths on Windows: the engine's paths are UTF-8, the wide Win32 calls take
// UTF-16, so names that the ANSI code page cannot spell still work.

#include <optional>
#include <string>
#include <string_view>

namespace fettarola {

// Path as UTF-16; throws "nome di file non valido" naming Path when it is
// not UTF-8 or holds a NUL byte.
std::wstring WidePath(const std::string& Path);

// Path as the system's file calls take it: WidePath's UTF-16, and when its
// full form (GetFullPathNameW: made absolute against the current folder,
// "/" turned into "\", "." and ".." resolved) is MAX_PATH (260)
// characters or longer, that full form in its extended-length spelling
// (ExtendedLengthPath), which the system takes past MAX_PATH whether or not
// long paths are enabled. Shorter names go as they were given. Throws as
// WidePath does.
std::wstring SystemPath(const std::string& Path);

// A full path FullPath in the extended-length spelling: "\\?\" in front of
// a drive's path ("\\?\C:\..."), "\\?\UNC\" in place of the "\\" of a
// network one ("\\?\UNC\server\share\..."); a path already spelt so, or a
// device's ("\\.\"), as it is. Nothing is resolved here: "/", "." and ".."
// would be taken literally, so FullPath comes from GetFullPathNameW.
std::wstring ExtendedLengthPath(std::wstring_view FullPath);

// UTF-8 Text as UTF-16, for showing: bytes that are not UTF-8 become
// U+FFFD.
std::wstring WideFromUtf8(std::string_view Text);

// UTF-16 Text as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view Text);

// Tail, characters of a name in UTF-8, as one byte a character in CodePage
// (an ANSI code page): the character where the code page has it, else the
// system's best fit, else the code page's default character ("?"), which
// also stands for a character the code page writes in two bytes.
std::string CodePageTail(std::string_view Tail, unsigned CodePage);

// Bytes in CodePage, one a character, as UTF-8; nothing when one of them is
// the code page's default character (it stood for a character the code page
// lacked) or is no character of its own there.
std::optional<std::string> Utf8FromCodePageTail(std::string_view Bytes, unsigned CodePage);

} // namespace fettarola
