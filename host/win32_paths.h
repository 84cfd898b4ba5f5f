#pragma once

// Paths on Windows: the engine's paths are UTF-8, the wide Win32 calls take
// UTF-16, so names that the ANSI code page cannot spell still work.

#include <string>
#include <string_view>

namespace fettarola {

// Path as UTF-16; throws "nome di file non valido" naming Path when it is
// not UTF-8 or holds a NUL byte.
std::wstring WidePath(const std::string& Path);

// UTF-8 Text as UTF-16, for showing: bytes that are not UTF-8 become
// U+FFFD.
std::wstring WideFromUtf8(std::string_view Text);

// UTF-16 Text as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view Text);

} // namespace fettarola
