// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The registry calls that the system-information lookup makes, with the
// system's names and result codes. On Windows they are the machine's own
// registry; elsewhere, a registry of our own: HKEY_LOCAL_MACHINE is read
// from a text file in the registry-export format, and opened, queried and
// closed as the system calls would, with the same result codes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
// The system's key handle, without <windows.h>: its macros would rename
// members of other headers (GetOpenFileName) in every file that includes
// this one.
struct HKEY__;
#endif

namespace fettarola::registry {

// The keys, types, rights and result codes by the system's names and
// values. In a file that includes <windows.h> first they are its macros,
// of the same values; this code names them registry::... only where it has
// not.
#ifdef _WIN32
using Key = HKEY__*;
#ifndef HKEY_LOCAL_MACHINE
inline Key const HKEY_LOCAL_MACHINE
    = reinterpret_cast<Key>(std::intptr_t(std::int32_t(0x80000002)));
#endif
#else
using Key = std::uint32_t;
inline constexpr Key HKEY_LOCAL_MACHINE = 0x80000002;
#endif

#ifndef ERROR_SUCCESS
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;
#endif

#ifndef REG_SZ
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
#endif

#ifndef KEY_READ
// Read rights only: query values, enumerate sub-keys, notify, read control.
inline constexpr std::uint32_t KEY_READ = 0x20019;
#endif

#ifdef _WIN32

// The calls keep the system's names whatever <windows.h> makes of them.
#pragma push_macro("RegOpenKeyEx")
#pragma push_macro("RegQueryValueEx")
#undef RegOpenKeyEx
#undef RegQueryValueEx

// The machine's registry through the wide calls of advapi32. Names travel
// as UTF-8 and are turned into UTF-16 on the way; a name that is not UTF-8,
// or holds a zero, names nothing.
class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    long RegOpenKeyEx(Key Root, const std::string& SubKey, std::uint32_t Options,
        std::uint32_t Access, Key& Result);
    // As the ANSI call, with UTF-8 for the ANSI code page: the data of a
    // text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) comes as UTF-8, every zero
    // character as one zero byte, and Size counts those bytes, so the
    // caller's limit and its test of the last byte apply to the text as the
    // program holds it. Other types come as stored. ERROR_MORE_DATA when the
    // data does not fit in Size bytes; with no Data, only Type and Size.
    long RegQueryValueEx(Key Open, const std::string& ValueName, std::uint32_t* Reserved,
        std::uint32_t& Type, std::uint8_t* Data, std::uint32_t& Size);
    long RegCloseKey(Key Open);

    // Keys opened through this object and not closed yet.
    std::size_t OpenKeys() const { return m_OpenKeys; }

private:
    std::size_t m_OpenKeys = 0;
};

#pragma pop_macro("RegQueryValueEx")
#pragma pop_macro("RegOpenKeyEx")

#else

// The rights that change a key: set value, create sub-key, create link.
inline constexpr std::uint32_t KEY_WRITE_RIGHTS = 0x2 | 0x4 | 0x20;

struct Value {
    std::uint32_t Type = 0;
    std::vector<std::uint8_t> Data;
};

// Keys by their path in upper case (names compare without case), each with
// its values by name in upper case.
using Hive = std::map<std::string, std::map<std::string, Value>>;

// Reads Text in the export format: a first line "Windows Registry Editor
// Version 5.00" or "REGEDIT4", "[key]" sections, and values "name"="text",
// dword:, hex: and hex(N):, lines continued with a final backslash. Returns
// false when the first line is neither.
bool ParseRegistryText(const std::string& Text, Hive& Keys);

// The machine's keys, from the file at Path.
class Registry {
public:
    explicit Registry(std::string Path);

    // Opens SubKey under Root asking for Access. A missing or unreadable
    // file counts as a key that cannot be opened; write rights are refused
    // to whoever may not write the file.
    long RegOpenKeyEx(Key Root, const std::string& SubKey, std::uint32_t Options,
        std::uint32_t Access, Key& Result);
    // Copies the value's data into Data (Size bytes at most) and sets Type
    // and Size; ERROR_MORE_DATA when it does not fit.
    long RegQueryValueEx(Key Open, const std::string& ValueName, std::uint32_t* Reserved,
        std::uint32_t& Type, std::uint8_t* Data, std::uint32_t& Size);
    long RegCloseKey(Key Open);

    // Keys open now: zero once every way out has closed them.
    std::size_t OpenKeys() const { return m_Opened.size(); }

private:
    std::string m_Path;
    std::map<Key, std::map<std::string, Value>> m_Opened;
    Key m_NextHandle = 0x100;
};

#endif

} // namespace fettarola::registry
