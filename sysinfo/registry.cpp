// SPDX-License-Identifier: GPL-3.0-or-later

#include "sysinfo/registry.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::registry {

namespace {

std::string Upper(std::string Text)
{
    for (char& Byte : Text)
        Byte = char(std::toupper(static_cast<unsigned char>(Byte)));
    return Text;
}

void AppendUtf8(std::string& Out, std::uint32_t Code)
{
    if (Code < 0x80) {
        Out += char(Code);
    } else if (Code < 0x800) {
        Out += char(0xC0 | (Code >> 6));
        Out += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += char(0xE0 | (Code >> 12));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    } else {
        Out += char(0xF0 | (Code >> 18));
        Out += char(0x80 | ((Code >> 12) & 0x3F));
        Out += char(0x80 | ((Code >> 6) & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    }
}

// Exports of version 5 are usually UTF-16 with a byte-order mark.
std::string ToUtf8(const std::string& Raw)
{
    if (Raw.starts_with("\xEF\xBB\xBF")) return Raw.substr(3);
    if (!Raw.starts_with("\xFF\xFE")) return Raw;
    std::string Out;
    for (std::size_t At = 2; At + 1 < Raw.size(); At += 2) {
        std::uint32_t Unit
            = std::uint8_t(Raw[At]) | (std::uint32_t(std::uint8_t(Raw[At + 1])) << 8);
        if (Unit >= 0xD800 && Unit < 0xDC00 && At + 3 < Raw.size()) {
            const std::uint32_t Low
                = std::uint8_t(Raw[At + 2]) | (std::uint32_t(std::uint8_t(Raw[At + 3])) << 8);
            Unit = 0x10000 + ((Unit - 0xD800) << 10) + (Low - 0xDC00);
            At += 2;
        }
        AppendUtf8(Out, Unit);
    }
    return Out;
}

// Lines without their ends, a final backslash joining a line to the next.
std::vector<std::string> LogicalLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::string Current;
    bool Continued = false;
    std::size_t At = 0;
    while (At <= Text.size()) {
        std::size_t End = Text.find('\n', At);
        if (End == std::string::npos) End = Text.size();
        std::string Line = Text.substr(At, End - At);
        At = End + 1;
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        if (Continued) Line.erase(0, std::min(Line.size(), Line.find_first_not_of(" \t")));
        Continued = !Line.empty() && Line.back() == '\\';
        if (Continued) Line.pop_back();
        Current += Line;
        if (!Continued) {
            Lines.push_back(std::move(Current));
            Current.clear();
        }
    }
    if (!Current.empty()) Lines.push_back(std::move(Current));
    return Lines;
}

// A quoted text from At (on its opening quote), with \\ and \" undone;
// At ends after the closing quote. False when it never closes.
bool ReadQuoted(const std::string& Line, std::size_t& At, std::string& Text)
{
    for (++At; At < Line.size(); ++At) {
        if (Line[At] == '\\' && At + 1 < Line.size()) {
            Text += Line[++At];
        } else if (Line[At] == '"') {
            ++At;
            return true;
        } else {
            Text += Line[At];
        }
    }
    return false;
}

bool ReadHexBytes(const std::string& List, std::vector<std::uint8_t>& Bytes)
{
    std::string Digits;
    const auto Flush = [&]() {
        if (Digits.empty()) return true;
        if (Digits.size() > 2) return false;
        Bytes.push_back(std::uint8_t(std::stoul(Digits, nullptr, 16)));
        Digits.clear();
        return true;
    };
    for (const char Byte : List) {
        if (Byte == ',') {
            if (!Flush()) return false;
        } else if (std::isxdigit(static_cast<unsigned char>(Byte))) {
            Digits += Byte;
        } else if (Byte != ' ' && Byte != '\t') {
            return false;
        }
    }
    return Flush();
}

bool ReadData(const std::string& Data, Value& Result)
{
    if (Data.starts_with("\"")) {
        std::size_t At = 0;
        std::string Text;
        if (!ReadQuoted(Data, At, Text)) return false;
        Result.Type = REG_SZ;
        Result.Data.assign(Text.begin(), Text.end());
        Result.Data.push_back(0); // stored with its terminating zero
        return true;
    }
    if (Upper(Data.substr(0, 6)) == "DWORD:") {
        const std::string Digits = Data.substr(6);
        if (Digits.empty() || Digits.size() > 8
            || Digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        const std::uint32_t Number = std::uint32_t(std::stoul(Digits, nullptr, 16));
        Result.Type = REG_DWORD;
        Result.Data = { std::uint8_t(Number), std::uint8_t(Number >> 8), std::uint8_t(Number >> 16),
            std::uint8_t(Number >> 24) };
        return true;
    }
    if (Upper(Data.substr(0, 4)) == "HEX:") {
        Result.Type = REG_BINARY;
        return ReadHexBytes(Data.substr(4), Result.Data);
    }
    if (Upper(Data.substr(0, 4)) == "HEX(") {
        const auto Close = Data.find("):");
        if (Close == std::string::npos || Close == 4) return false;
        const std::string Type = Data.substr(4, Close - 4);
        if (Type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos
            || Type.size() > 8)
            return false;
        Result.Type = std::uint32_t(std::stoul(Type, nullptr, 16));
        return ReadHexBytes(Data.substr(Close + 2), Result.Data);
    }
    return false;
}

// False for a file that is missing, cannot be read, or is no file.
bool ReadWholeFile(const std::string& Path, std::string& Text)
{
    const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0) return false;
    char Buffer[4096];
    ssize_t Got = 0;
    while ((Got = ::read(Descriptor, Buffer, sizeof Buffer)) != 0) {
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0) break;
        Text.append(Buffer, std::size_t(Got));
    }
    ::close(Descriptor);
    return Got == 0;
}

bool Writable(const std::string& Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0 && (Status.st_mode & 0222) != 0
        && ::access(Path.c_str(), W_OK) == 0;
}

} // namespace

bool ParseRegistryText(const std::string& Raw, Hive& Keys)
{
    const std::vector<std::string> Lines = LogicalLines(ToUtf8(Raw));
    std::size_t First = 0;
    while (First < Lines.size() && Lines[First].find_first_not_of(" \t") == std::string::npos)
        ++First;
    if (First == Lines.size()
        || (Lines[First] != "Windows Registry Editor Version 5.00" && Lines[First] != "REGEDIT4"))
        return false;

    static const std::string Machine = "HKEY_LOCAL_MACHINE\\";
    std::map<std::string, Value>* Current = nullptr;
    for (std::size_t Number = First + 1; Number < Lines.size(); ++Number) {
        std::string Line = Lines[Number];
        Line.erase(0, std::min(Line.size(), Line.find_first_not_of(" \t")));
        if (Line.empty() || Line[0] == ';') continue;
        if (Line[0] == '[') {
            const auto Close = Line.rfind(']');
            const std::string Path = Close == std::string::npos ? "" : Line.substr(1, Close - 1);
            Current = nullptr;
            if (Upper(Path).starts_with(Machine))
                Current = &Keys[Upper(Path.substr(Machine.size()))];
            continue;
        }
        if (Current == nullptr) continue;
        std::string Name;
        std::size_t At = 0;
        if (Line[0] == '@') {
            At = 1;
        } else if (Line[0] != '"' || !ReadQuoted(Line, At, Name)) {
            continue;
        }
        if (At >= Line.size() || Line[At] != '=') continue;
        Value Parsed;
        if (ReadData(Line.substr(At + 1), Parsed)) (*Current)[Upper(Name)] = std::move(Parsed);
    }
    return true;
}

Registry::Registry(std::string Path)
    : m_Path(std::move(Path))
{
}

long Registry::RegOpenKeyEx(
    Key Root, const std::string& SubKey, std::uint32_t, std::uint32_t Access, Key& Result)
{
    Result = 0;
    if (Root != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
    std::string Text;
    Hive Keys;
    if (!ReadWholeFile(m_Path, Text) || !ParseRegistryText(Text, Keys)) return ERROR_FILE_NOT_FOUND;
    const auto Found = Keys.find(Upper(SubKey));
    if (Found == Keys.end()) return ERROR_FILE_NOT_FOUND;
    if ((Access & KEY_WRITE_RIGHTS) != 0 && !Writable(m_Path)) return ERROR_ACCESS_DENIED;
    Result = m_NextHandle++;
    m_Opened[Result] = Found->second;
    return ERROR_SUCCESS;
}

long Registry::RegQueryValueEx(Key Open, const std::string& ValueName, std::uint32_t*,
    std::uint32_t& Type, std::uint8_t* Data, std::uint32_t& Size)
{
    const auto OpenedKey = m_Opened.find(Open);
    if (OpenedKey == m_Opened.end()) return ERROR_INVALID_HANDLE;
    const auto Found = OpenedKey->second.find(Upper(ValueName));
    if (Found == OpenedKey->second.end()) return ERROR_FILE_NOT_FOUND;
    const Value& Stored = Found->second;
    Type = Stored.Type;
    if (Stored.Data.size() > Size) {
        Size = std::uint32_t(Stored.Data.size());
        return ERROR_MORE_DATA;
    }
    std::copy(Stored.Data.begin(), Stored.Data.end(), Data);
    Size = std::uint32_t(Stored.Data.size());
    return ERROR_SUCCESS;
}

long Registry::RegCloseKey(Key Open)
{
    return m_Opened.erase(Open) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace fettarola::registry
