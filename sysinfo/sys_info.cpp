// SPDX-License-Identifier: GPL-3.0-or-later

#include "sysinfo/sys_info.h"

#include "host/failures.h"
#include "sysinfo/sys_info_texts.h"

#include <array>
#include <cstdio>

namespace fettarola {

namespace {

constexpr std::uint32_t DataBufferSize = 1024;

class OpenKey {
public:
    explicit OpenKey(registry::Registry& Registry)
        : m_Registry(Registry)
    {
    }
    ~OpenKey()
    {
        if (Handle != registry::Key {}) m_Registry.RegCloseKey(Handle);
    }
    registry::Key Handle {};

private:
    registry::Registry& m_Registry;
};

#ifdef _WIN32
constexpr char FolderSeparator = '\\';

// Double quotes keep a path whole as the first word of a Windows command
// line; no Windows path holds one.
std::string Quoted(const std::string& Path) { return '"' + Path + '"'; }
#else
constexpr char FolderSeparator = '/';

// Single quotes keep a path whole through the launch's word splitting.
std::string Quoted(const std::string& Path)
{
    std::string Result = "'";
    for (const char Byte : Path)
        Result += Byte == '\'' ? std::string("'\\''") : std::string(1, Byte);
    return Result + "'";
}
#endif

} // namespace

bool GetKeyValue(registry::Registry& Registry, registry::Key KeyRoot, const std::string& KeyName,
    const std::string& SubKeyRef, std::string& KeyVal)
{
    OpenKey Key(Registry);
    // Read rights are all a lookup needs: asking for write rights too
    // would fail for every user who may not change the key.
    if (Registry.RegOpenKeyEx(KeyRoot, KeyName, 0, registry::KEY_READ, Key.Handle)
        != registry::ERROR_SUCCESS) {
        Key.Handle = {};
        KeyVal.clear();
        return false;
    }
    std::array<std::uint8_t, DataBufferSize> Data {};
    std::uint32_t Size = DataBufferSize;
    std::uint32_t Type = 0;
    if (Registry.RegQueryValueEx(Key.Handle, SubKeyRef, nullptr, Type, Data.data(), Size)
        != registry::ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    if (Size == 0) throw MakeFailure(FailureKind::InvalidArgument, SubKeyRef);
    const std::uint32_t Kept = Data[Size - 1] == 0 ? Size - 1 : Size;
    // The value's text alone, whatever the caller's string held before.
    KeyVal.clear();
    if (Type == registry::REG_SZ) {
        KeyVal.assign(reinterpret_cast<const char*>(Data.data()), Kept);
    } else if (Type == registry::REG_DWORD) {
        KeyVal = "&h";
        for (std::uint32_t Byte = Kept; Byte > 0; --Byte) {
            char Digits[3];
            std::snprintf(Digits, sizeof Digits, "%02X", unsigned(Data[Byte - 1]));
            KeyVal += Digits;
        }
    }
    return true;
}

void StartSysInfo(HostServices& Host, WindowServices& Window, registry::Registry& Registry)
{
    try {
        std::string Value;
        if (GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, ToolKey, ToolValue, Value)) {
            Window.Launch(Value);
            return;
        }
        Value.clear();
        if (GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, FolderKey, FolderValue, Value)) {
            const std::string Tool = Value + FolderSeparator + ToolFile;
            if (Window.FileExists(Tool)) {
                Window.Launch(Quoted(Tool));
                return;
            }
        }
    } catch (const HostFailure&) {
        // Shown below, like every other way of not finding the tool.
    }
    Host.ShowMessage(std::string(texts::SystemInfoUnavailable), MessageKind::PlainMessage);
}

#ifdef _WIN32
void StartSysInfo(HostServices& Host, WindowServices& Window)
{
    registry::Registry Machine;
    StartSysInfo(Host, Window, Machine);
}
#endif

} // namespace fettarola
