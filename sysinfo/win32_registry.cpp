// SPDX-License-Identifier: GPL-3.0-or-later

#include "sysinfo/registry.h"

#include "win32/paths.h"

#include <climits>
#include <cstring>
#include <type_traits>
#include <windows.h>

// The members bear the system's names; its calls are named here in full.
#undef RegOpenKeyEx
#undef RegQueryValueEx

namespace fettarola::registry {

static_assert(std::is_same_v<Key, HKEY>);

namespace {

// A key or value name in UTF-16; false for one that is not UTF-8 or holds a
// zero, which must not be cut short into the name of another key.
bool WideName(const std::string& Name, std::wstring& Wide)
{
    Wide.clear();
    if (Name.empty()) return true;
    if (Name.find('\0') != std::string::npos || Name.size() > std::size_t(INT_MAX)) return false;
    const int Length = int(Name.size());
    const int Needed
        = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Name.data(), Length, nullptr, 0);
    if (Needed <= 0) return false;
    Wide.assign(std::size_t(Needed), L'\0');
    return ::MultiByteToWideChar(
               CP_UTF8, MB_ERR_INVALID_CHARS, Name.data(), Length, Wide.data(), Needed)
        == Needed;
}

bool IsText(DWORD Type) { return Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ; }

} // namespace

long Registry::RegOpenKeyEx(
    Key Root, const std::string& SubKey, std::uint32_t Options, std::uint32_t Access, Key& Result)
{
    Result = nullptr;
    std::wstring Name;
    if (!WideName(SubKey, Name)) return ERROR_FILE_NOT_FOUND;
    const LONG Status = ::RegOpenKeyExW(Root, Name.c_str(), Options, Access, &Result);
    if (Status != ERROR_SUCCESS) {
        Result = nullptr;
        return Status;
    }
    ++m_OpenKeys;
    return ERROR_SUCCESS;
}

long Registry::RegQueryValueEx(Key Open, const std::string& ValueName, std::uint32_t* Reserved,
    std::uint32_t& Type, std::uint8_t* Data, std::uint32_t& Size)
{
    std::wstring Name;
    if (!WideName(ValueName, Name)) return ERROR_FILE_NOT_FOUND;
    const wchar_t* const NameOrDefault = Name.empty() ? nullptr : Name.c_str();
    LPDWORD const ReservedWord = reinterpret_cast<LPDWORD>(Reserved);
    // The stored data whole, whatever its length; the caller's limit is
    // applied below to what it will get. Asked again while it grows.
    DWORD RawType = 0;
    DWORD RawSize = 0;
    LONG Status
        = ::RegQueryValueExW(Open, NameOrDefault, ReservedWord, &RawType, nullptr, &RawSize);
    std::vector<BYTE> Raw;
    while (Status == ERROR_SUCCESS && RawSize > 0) {
        Raw.resize(RawSize);
        DWORD Got = RawSize;
        Status = ::RegQueryValueExW(Open, NameOrDefault, ReservedWord, &RawType, Raw.data(), &Got);
        if (Status == ERROR_MORE_DATA) {
            RawSize = Got > RawSize ? Got : RawSize + 1024;
            Status = ERROR_SUCCESS;
            continue;
        }
        Raw.resize(Got);
        break;
    }
    if (Status != ERROR_SUCCESS) return Status;

    std::string Bytes;
    if (IsText(RawType)) {
        // An odd last byte is half a character: left out.
        std::wstring Text(Raw.size() / sizeof(wchar_t), L'\0');
        std::memcpy(Text.data(), Raw.data(), Text.size() * sizeof(wchar_t));
        Bytes = Utf8FromWide(Text);
    } else {
        Bytes.assign(Raw.begin(), Raw.end());
    }
    Type = RawType;
    if (Data == nullptr) {
        Size = std::uint32_t(Bytes.size());
        return ERROR_SUCCESS;
    }
    if (Bytes.size() > Size) {
        Size = std::uint32_t(Bytes.size());
        return ERROR_MORE_DATA;
    }
    if (!Bytes.empty()) std::memcpy(Data, Bytes.data(), Bytes.size());
    Size = std::uint32_t(Bytes.size());
    return ERROR_SUCCESS;
}

long Registry::RegCloseKey(Key Open)
{
    const LONG Status = ::RegCloseKey(Open);
    if (Status == ERROR_SUCCESS && m_OpenKeys > 0) --m_OpenKeys;
    return Status;
}

} // namespace fettarola::registry
