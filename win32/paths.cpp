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
