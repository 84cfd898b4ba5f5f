#include "host/win32_paths.h"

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

} // namespace fettarola
