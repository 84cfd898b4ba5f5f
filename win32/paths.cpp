// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32/paths.h"

#include "host/failures.h"

#include <climits>
#include <windows.h>

namespace fettarola {

std::wstring WidePath(const std::string& Path)
{
    if (Path.empty()) return {};
    if (Path.find('\0') != std::string::npos || Path.size() > std::size_t(INT_MAX))
        throw MakeFailure(FailureKind::BadFileName, Path);
    const int Length = int(Path.size());
    const int Needed
        = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Path.data(), Length, nullptr, 0);
    if (Needed <= 0) throw FailureFromWin32Error(::GetLastError(), Path);
    std::wstring Wide(std::size_t(Needed), L'\0');
    if (::MultiByteToWideChar(
            CP_UTF8, MB_ERR_INVALID_CHARS, Path.data(), Length, Wide.data(), Needed)
        != Needed)
        throw FailureFromWin32Error(::GetLastError(), Path);
    return Wide;
}

std::wstring ExtendedLengthPath(std::wstring_view FullPath)
{
    if (FullPath.starts_with(LR"(\\?\)") || FullPath.starts_with(LR"(\\.\)")
        || FullPath.starts_with(LR"(\??\)"))
        return std::wstring(FullPath);
    if (FullPath.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + std::wstring(FullPath.substr(2));
    return LR"(\\?\)" + std::wstring(FullPath);
}

std::wstring SystemPath(const std::string& Path)
{
    std::wstring Wide = WidePath(Path);
    // Names already in the system's own spellings are the caller's choice.
    if (Wide.empty() || Wide.starts_with(LR"(\\?\)") || Wide.starts_with(LR"(\\.\)")) return Wide;
    // The full form's length is known only once made: a short relative name
    // may lie deep in the current folder.
    const DWORD Needed = ::GetFullPathNameW(Wide.c_str(), 0, nullptr, nullptr);
    // Needed counts the terminating NUL; the system refuses MAX_PATH
    // characters and more.
    if (Needed == 0 || Needed <= MAX_PATH) return Wide;
    std::wstring Full(Needed, L'\0');
    const DWORD Length = ::GetFullPathNameW(Wide.c_str(), Needed, Full.data(), nullptr);
    // Refused, or the current folder changed in between: the name as given,
    // which the call that takes it then refuses naming it.
    if (Length == 0 || Length >= Needed) return Wide;
    Full.resize(Length);
    return ExtendedLengthPath(Full);
}

std::wstring WideFromUtf8(std::string_view Text)
{
    if (Text.empty() || Text.size() > std::size_t(INT_MAX)) return {};
    const int Length = int(Text.size());
    const int Needed = ::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Length, nullptr, 0);
    if (Needed <= 0) return {};
    std::wstring Wide(std::size_t(Needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, 0, Text.data(), Length, Wide.data(), Needed) != Needed)
        return {};
    return Wide;
}

std::string Utf8FromWide(std::wstring_view Text)
{
    if (Text.empty() || Text.size() > std::size_t(INT_MAX)) return {};
    const int Length = int(Text.size());
    const int Needed
        = ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Length, nullptr, 0, nullptr, nullptr);
    if (Needed <= 0) return {};
    std::string Narrow(std::size_t(Needed), '\0');
    if (::WideCharToMultiByte(
            CP_UTF8, 0, Text.data(), Length, Narrow.data(), Needed, nullptr, nullptr)
        != Needed)
        return {};
    return Narrow;
}

namespace {

char DefaultCharacter(UINT CodePage)
{
    CPINFO Information;
    return ::GetCPInfo(CodePage, &Information) ? char(Information.DefaultChar[0]) : '?';
}

bool IsHighSurrogate(wchar_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }

} // namespace

std::string CodePageTail(std::string_view Tail, unsigned CodePage)
{
    const char Default = DefaultCharacter(CodePage);
    const std::wstring Wide = WideFromUtf8(Tail);
    std::string Bytes;
    for (std::size_t At = 0; At < Wide.size();) {
        const int Units = IsHighSurrogate(Wide[At]) && At + 1 < Wide.size() ? 2 : 1;
        // No flags: the system's best fit stands in where the code page
        // lacks the character itself.
        char Converted[8];
        const int Length = ::WideCharToMultiByte(CodePage, 0, Wide.data() + At, Units, Converted,
            int(sizeof Converted), nullptr, nullptr);
        Bytes += Length == 1 ? Converted[0] : Default;
        At += std::size_t(Units);
    }
    return Bytes;
}

std::optional<std::string> Utf8FromCodePageTail(std::string_view Bytes, unsigned CodePage)
{
    const char Default = DefaultCharacter(CodePage);
    std::wstring Wide;
    for (const char Byte : Bytes) {
        if (Byte == Default) return std::nullopt;
        wchar_t Converted[4];
        const int Length
            = ::MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, &Byte, 1, Converted, 4);
        if (Length <= 0) return std::nullopt;
        Wide.append(Converted, std::size_t(Length));
    }
    return Utf8FromWide(Wide);
}

} // namespace fettarola
