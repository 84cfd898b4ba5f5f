// SPDX-License-Identifier: GPL-3.0-or-later

// The lookup against the machine's own registry, under Wine: values are
// written by the tests through the system's calls, so that each type, each
// length and a missing terminating zero can be stored exactly, and removed
// afterwards; one test stores its values with the system's own registry
// tool, as an administrator would. GetKeyValue reads keys of each test's own under
// HKEY_CURRENT_USER; StartSysInfo's fixed places under HKEY_LOCAL_MACHINE
// are written by one test alone, so that tests run side by side never meet
// there, and are put back as they were found.

#include "sysinfo/sys_info.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"
#include "win32/paths.h"

#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

namespace fettarola::testing {
namespace {

std::string Bytes(const std::wstring& Text)
{
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size() * sizeof(wchar_t));
}

std::string Dword(std::uint32_t Number) { return std::string(reinterpret_cast<char*>(&Number), 4); }

std::string Repeated(const std::string& Text, int Count)
{
    std::string Result;
    for (int At = 0; At < Count; ++At)
        Result += Text;
    return Result;
}

std::string Backslashed(std::string Path)
{
    for (char& Byte : Path)
        if (Byte == '/') Byte = '\\';
    return Path;
}

struct StoredValue {
    DWORD Type = 0;
    std::string Data;
};

// Creates Key under Root (when missing) and stores the value there; false
// when the key cannot be written.
bool Store(HKEY Root, const std::wstring& Key, const std::wstring& Name, const StoredValue& Value)
{
    HKEY Open = nullptr;
    if (::RegCreateKeyExW(Root, Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &Open, nullptr)
        != ERROR_SUCCESS)
        return false;
    // The system adds a text's terminating zero that the count left out when
    // one follows the data in memory: here none does.
    const std::string Followed = Value.Data + "\xFF\xFF";
    const LONG Status = ::RegSetValueExW(Open, Name.c_str(), 0, Value.Type,
        reinterpret_cast<const BYTE*>(Followed.data()), DWORD(Value.Data.size()));
    ::RegCloseKey(Open);
    return Status == ERROR_SUCCESS;
}

std::optional<StoredValue> Load(HKEY Root, const std::wstring& Key, const std::wstring& Name)
{
    DWORD Type = 0;
    DWORD Size = 0;
    if (::RegGetValueW(
            Root, Key.c_str(), Name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &Type, nullptr, &Size)
        != ERROR_SUCCESS)
        return std::nullopt;
    std::string Data(Size, '\0');
    if (::RegGetValueW(
            Root, Key.c_str(), Name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &Type, Data.data(), &Size)
        != ERROR_SUCCESS)
        return std::nullopt;
    Data.resize(Size);
    return StoredValue { Type, Data };
}

void Remove(HKEY Root, const std::wstring& Key, const std::wstring& Name)
{
    ::RegDeleteKeyValueW(Root, Key.c_str(), Name.c_str());
}

// A key of the running test's own under HKEY_CURRENT_USER, removed with
// everything in it at the end.
class OwnKey {
public:
    OwnKey()
        : Path(L"Software\\FettarolaTest\\" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + WideFromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
    }
    ~OwnKey()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, Path.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, Path.c_str());
        // Gone only when no other test's key is left in it.
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\FettarolaTest");
    }
    OwnKey(const OwnKey&) = delete;
    OwnKey& operator=(const OwnKey&) = delete;

    std::string Name() const { return Utf8FromWide(Path); }
    const std::wstring Path;
};

struct ValueCase {
    const char* What;
    DWORD Type;
    std::string Data;
    bool Found;
    std::string Value;
};

TEST(Win32GetKeyValueTest, ReadsEachTypeAsTheLookupAlwaysHas)
{
    const ValueCase Cases[] = {
        { "a text stored with its zero", REG_SZ, Bytes(std::wstring(L"hardinfo -r\0", 12)), true,
            "hardinfo -r" },
        { "a text stored without it", REG_SZ, Bytes(L"hard"), true, "hard" },
        { "a text with two zeros keeps one", REG_SZ, Bytes(std::wstring(L"ab\0\0", 4)), true,
            std::string("ab\0", 3) },
        { "a text beyond ASCII comes as UTF-8", REG_SZ, Bytes(std::wstring(L"citt\u00E0\0", 6)),
            true, "citt" + std::string("\xC3\xA0") },
        { "a number 1", REG_DWORD, Dword(1), true, "&h000001" },
        { "a number 258", REG_DWORD, Dword(258), true, "&h000102" },
        { "a number whose top byte is not zero", REG_DWORD, Dword(0x12000001), true, "&h12000001" },
        { "another type reads as empty", REG_EXPAND_SZ, Bytes(std::wstring(L"%SystemRoot%\0", 13)),
            true, "" },
        { "1024 bytes with the zero", REG_SZ,
            Bytes(std::wstring(1023, L'a') + std::wstring(1, L'\0')), true,
            std::string(1023, 'a') },
        { "1025 bytes with the zero", REG_SZ,
            Bytes(std::wstring(1024, L'a') + std::wstring(1, L'\0')), false, "" },
        // The limit counts the text as the program holds it, not UTF-16.
        { "700 characters, 1402 bytes in UTF-16", REG_SZ,
            Bytes(std::wstring(700, L'a') + std::wstring(1, L'\0')), true, std::string(700, 'a') },
        { "512 two-byte letters and no zero: 1024 bytes", REG_SZ,
            Bytes(std::wstring(512, L'\u00E8')), true, Repeated("\xC3\xA8", 512) },
        { "the same with its zero: 1025 bytes", REG_SZ,
            Bytes(std::wstring(512, L'\u00E8') + std::wstring(1, L'\0')), false, "" },
    };
    OwnKey Key;
    for (const ValueCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ASSERT_TRUE(Store(HKEY_CURRENT_USER, Key.Path, L"PATH", { Case.Type, Case.Data }));
        registry::Registry Registry;
        // A string that already holds text gets the value's text alone.
        for (const std::string Before : { "", "prima" }) {
            std::string Value = Before;
            EXPECT_EQ(
                GetKeyValue(Registry, HKEY_CURRENT_USER, Key.Name(), "PATH", Value), Case.Found);
            EXPECT_EQ(Value, Case.Value);
            EXPECT_EQ(Registry.OpenKeys(), 0u);
        }
    }
}

TEST(Win32GetKeyValueTest, AnythingMissingIsNotFound)
{
    OwnKey Key;
    ASSERT_TRUE(Store(HKEY_CURRENT_USER, Key.Path, L"PATH", { REG_SZ, Bytes(L"x") }));
    struct Case {
        const char* What;
        std::string Key;
        std::string Value;
    };
    const Case Cases[] = {
        { "a missing key", Key.Name() + "\\manca", "PATH" },
        { "a missing value", Key.Name(), "ALTRO" },
        { "a key name that is not UTF-8", Key.Name() + "\\\xFF", "PATH" },
        { "a value name cut by a zero", Key.Name(), std::string("PATH\0x", 6) },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        registry::Registry Registry;
        std::string Value = "prima";
        EXPECT_FALSE(GetKeyValue(Registry, HKEY_CURRENT_USER, C.Key, C.Value, Value));
        EXPECT_EQ(Value, "");
        EXPECT_EQ(Registry.OpenKeys(), 0u);
    }
}

TEST(Win32GetKeyValueTest, AValueOfNoBytesIsAnErrorAndTheKeyIsClosed)
{
    OwnKey Key;
    ASSERT_TRUE(Store(HKEY_CURRENT_USER, Key.Path, L"PATH", { REG_SZ, "" }));
    registry::Registry Registry;
    std::string Value;
    EXPECT_THROW(GetKeyValue(Registry, HKEY_CURRENT_USER, Key.Name(), "PATH", Value), HostFailure);
    EXPECT_EQ(Registry.OpenKeys(), 0u);
}

// Runs the system's own registry tool with Arguments and waits for it;
// its exit status, or -1 when it cannot be started.
int RunRegTool(const std::wstring& Arguments)
{
    std::wstring Line = L"reg.exe " + Arguments;
    STARTUPINFOW Startup {};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process {};
    if (!::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
            nullptr, &Startup, &Process))
        return -1;
    ::WaitForSingleObject(Process.hProcess, 60000);
    DWORD Status = DWORD(-1);
    ::GetExitCodeProcess(Process.hProcess, &Status);
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return int(Status);
}

// Values as an administrator stores them with the system's own tool
// ("reg add", under Wine "wine reg add"), read back as the lookup reads
// the tool's places; "reg delete" removes them again.
TEST(Win32GetKeyValueTest, ReadsWhatRegAddStores)
{
    OwnKey Key;
    const std::wstring Where = L"\"HKCU\\" + Key.Path + L"\"";
    ASSERT_EQ(RunRegTool(L"add " + Where
                  + L" /v PATH /t REG_SZ /d \"\\\"C:\\Programmi\\Città\\tool.exe\\\" /a\" /f"),
        0);
    ASSERT_EQ(RunRegTool(L"add " + Where + L" /v MSINFO /t REG_DWORD /d 258 /f"), 0);
    registry::Registry Registry;
    std::string Value;
    EXPECT_TRUE(GetKeyValue(Registry, HKEY_CURRENT_USER, Key.Name(), "PATH", Value));
    EXPECT_EQ(Value, "\"C:\\Programmi\\Citt\xC3\xA0\\tool.exe\" /a");
    Value.clear();
    EXPECT_TRUE(GetKeyValue(Registry, HKEY_CURRENT_USER, Key.Name(), "MSINFO", Value));
    EXPECT_EQ(Value, "&h000102");
    EXPECT_EQ(Registry.OpenKeys(), 0u);

    ASSERT_EQ(RunRegTool(L"delete " + Where + L" /f"), 0);
    Value = "prima";
    EXPECT_FALSE(GetKeyValue(Registry, HKEY_CURRENT_USER, Key.Name(), "PATH", Value));
    EXPECT_EQ(Value, "");
}

// One of StartSysInfo's two places as it was before the test, put back at
// the end: the value, and the key when the test made it.
class Borrowed {
public:
    Borrowed(const std::wstring& Key, const std::wstring& Name)
        : m_Key(Key)
        , m_Name(Name)
        , m_Before(Load(HKEY_LOCAL_MACHINE, Key, Name))
    {
        HKEY Open = nullptr;
        m_KeyWasThere
            = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key.c_str(), 0, KEY_READ, &Open) == ERROR_SUCCESS;
        if (m_KeyWasThere) ::RegCloseKey(Open);
    }
    ~Borrowed()
    {
        if (m_Before)
            Store(HKEY_LOCAL_MACHINE, m_Key, m_Name, *m_Before);
        else
            Remove(HKEY_LOCAL_MACHINE, m_Key, m_Name);
        if (!m_KeyWasThere) ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_Key.c_str());
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    // The value for one case: stored, or removed when there is none.
    bool Set(const std::optional<StoredValue>& Value)
    {
        if (Value) return Store(HKEY_LOCAL_MACHINE, m_Key, m_Name, *Value);
        Remove(HKEY_LOCAL_MACHINE, m_Key, m_Name);
        return true;
    }

private:
    std::wstring m_Key;
    std::wstring m_Name;
    std::optional<StoredValue> m_Before;
    bool m_KeyWasThere = false;
};

struct LaunchCase {
    const char* What;
    std::optional<StoredValue> Path;
    bool FolderValue; // MSINFO names the test's folder
    bool ToolFileThere;
    bool LaunchFails;
    std::vector<std::string> Launched; // $D is the folder
    bool Message;
};

// The only test that writes the machine's places.
TEST(Win32StartSysInfoTest, TriesTheTwoLocationsInOrder)
{
    Borrowed Tool(WideFromUtf8(ToolKey), WideFromUtf8(ToolValue));
    Borrowed Folder(WideFromUtf8(FolderKey), WideFromUtf8(FolderValue));
    if (!Tool.Set(StoredValue { REG_SZ, Bytes(L"x") }))
        GTEST_SKIP() << "needs the right to write HKEY_LOCAL_MACHINE (Wine, or an administrator)";
    const std::string Sz = "C:\\Strumenti\\info.exe /r";
    const LaunchCase Cases[] = {
        { "PATH names the tool", StoredValue { REG_SZ, Bytes(WideFromUtf8(Sz) + L'\0') }, true,
            true, false, { Sz }, false },
        { "only the folder, with the tool's file", std::nullopt, true, true, false,
            { "\"$D\\MSINFO32.EXE\"" }, false },
        { "only the folder, without the file", std::nullopt, true, false, false, {}, true },
        { "neither location", std::nullopt, false, false, false, {}, true },
        { "PATH of another type: an empty line fails to start",
            StoredValue { REG_EXPAND_SZ, Bytes(std::wstring(L"a\0", 2)) }, true, true, false,
            { "" }, true },
        { "a tool that cannot start", StoredValue { REG_SZ, Bytes(L"manca.exe") }, false, false,
            true, { "manca.exe" }, true },
        { "PATH of no bytes: the message at once", StoredValue { REG_SZ, "" }, true, true, false,
            {}, true },
    };
    for (const LaunchCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Files;
        const std::string Tools = Backslashed(Files / "strumenti di prova");
        ASSERT_TRUE(::CreateDirectoryW(WidePath(Tools).c_str(), nullptr));
        if (Case.ToolFileThere) Files.Write("strumenti di prova/MSINFO32.EXE", "");
        ASSERT_TRUE(Tool.Set(Case.Path));
        ASSERT_TRUE(Folder.Set(Case.FolderValue
                ? std::optional(StoredValue { REG_SZ, Bytes(WideFromUtf8(Tools) + L'\0') })
                : std::nullopt));

        registry::Registry Registry;
        ScriptedHost Host;
        ScriptedWindow Window(Host);
        Window.LaunchFails = Case.LaunchFails;
        StartSysInfo(Host, Window, Registry);
        std::vector<std::string> Expected;
        for (std::string Line : Case.Launched) {
            if (const auto At = Line.find("$D"); At != std::string::npos)
                Line.replace(At, 2, Tools);
            Expected.push_back(Line);
        }
        EXPECT_EQ(Window.Launched, Expected);
        if (Case.Message) {
            EXPECT_EQ(Host.Messages(),
                (std::vector<RecordedMessage> { { "Informazioni sul sistema non disponibili",
                    MessageKind::PlainMessage, "" } }));
        } else {
            EXPECT_TRUE(Host.Messages().empty());
        }
        EXPECT_EQ(Registry.OpenKeys(), 0u);
    }

    // The About box's call reads the same machine's registry.
    ASSERT_TRUE(Tool.Set(StoredValue { REG_SZ, Bytes(WideFromUtf8(Sz)) }));
    ScriptedHost Host;
    ScriptedWindow Window(Host);
    StartSysInfo(Host, Window);
    EXPECT_EQ(Window.Launched, std::vector<std::string> { Sz });
    EXPECT_TRUE(Host.Messages().empty());
}

} // namespace
} // namespace fettarola::testing
