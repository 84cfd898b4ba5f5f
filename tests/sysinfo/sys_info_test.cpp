// SPDX-License-Identifier: GPL-3.0-or-later

#include "sysinfo/registry_location.h"
#include "sysinfo/sys_info.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fettarola::testing {
namespace {

const std::string Header = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string ToolSection
    = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n";
const std::string FolderSection
    = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n";

std::string HexList(const std::string& Bytes)
{
    std::string List;
    for (const char Byte : Bytes) {
        char Pair[4];
        std::snprintf(Pair, sizeof Pair, "%02x", unsigned(std::uint8_t(Byte)));
        List += (List.empty() ? "" : ",") + std::string(Pair);
    }
    return List;
}

struct ValueCase {
    const char* What;
    std::string Data; // what stands after "PATH"=
    bool Found;
    std::string Value;
};

TEST(GetKeyValueTest, ReadsEachTypeAsTheLookupAlwaysHas)
{
    const ValueCase Cases[] = {
        { "a string stored with its zero", "\"hardinfo -r\"", true, "hardinfo -r" },
        { "a string stored without it", "hex(1):68,61,72,64", true, "hard" },
        { "a string with two zeros keeps one", "hex(1):61,62,00,00", true, std::string("ab\0", 3) },
        { "a number 1", "dword:00000001", true, "&h000001" },
        { "a number 258", "dword:00000102", true, "&h000102" },
        { "a number whose top byte is not zero", "dword:12000001", true, "&h12000001" },
        { "another type reads as empty", "hex(2):25,00", true, "" },
        { "1024 bytes", "hex(1):" + HexList(std::string(1023, 'a') + '\0'), true,
            std::string(1023, 'a') },
        { "1025 bytes", "hex(1):" + HexList(std::string(1024, 'a') + '\0'), false, "" },
        { "continued lines", "hex(1):61,\\\r\n  62,00", true, "ab" },
    };
    for (const ValueCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        registry::Registry Registry(
            Folder.Write("registry.reg", Header + ToolSection + "\"PATH\"=" + Case.Data + "\r\n"));
        // A string that already holds text gets the value's text alone.
        for (const std::string Before : { "", "prima" }) {
            std::string Value = Before;
            EXPECT_EQ(
                GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, ToolKey, ToolValue, Value),
                Case.Found);
            EXPECT_EQ(Value, Case.Value);
            EXPECT_EQ(Registry.OpenKeys(), 0u);
        }
    }
}

TEST(GetKeyValueTest, AnythingMissingIsNotFound)
{
    TempFolder Folder;
    const std::string Good = Header + ToolSection + "\"PATH\"=\"x\"\r\n";
    struct Case {
        const char* What;
        std::string Path;
        const char* Key;
        const char* Value;
    };
    ASSERT_EQ(::mkdir((Folder / "cartella").c_str(), 0755), 0);
    const Case Cases[] = {
        { "a missing key", Folder.Write("a.reg", Good), FolderKey, FolderValue },
        { "a missing value", Folder.Write("b.reg", Good), ToolKey, "ALTRO" },
        { "a missing file", Folder / "manca.reg", ToolKey, ToolValue },
        { "a file that cannot be read", Folder / "cartella", ToolKey, ToolValue },
        { "a file of another format", Folder.Write("c.reg", "[MSINFO]\nPATH=x\n"), ToolKey,
            ToolValue },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        registry::Registry Registry(C.Path);
        std::string Value = "prima";
        EXPECT_FALSE(GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, C.Key, C.Value, Value));
        EXPECT_EQ(Value, "");
        EXPECT_EQ(Registry.OpenKeys(), 0u);
    }
}

TEST(GetKeyValueTest, AValueOfNoBytesIsAnErrorAndTheKeyIsClosed)
{
    TempFolder Folder;
    registry::Registry Registry(
        Folder.Write("registry.reg", Header + ToolSection + "\"PATH\"=hex(1):\r\n"));
    std::string Value;
    EXPECT_THROW(GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, ToolKey, ToolValue, Value),
        HostFailure);
    EXPECT_EQ(Registry.OpenKeys(), 0u);
}

TEST(GetKeyValueTest, ReadingNeedsNoWriteRights)
{
    TempFolder Folder;
    const std::string Path
        = Folder.Write("registry.reg", Header + ToolSection + "\"PATH\"=\"hardinfo\"\r\n");
    ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
    registry::Registry Registry(Path);
    registry::Key Key = 0;
    EXPECT_EQ(Registry.RegOpenKeyEx(registry::HKEY_LOCAL_MACHINE, ToolKey, 0, 0x2003F, Key),
        registry::ERROR_ACCESS_DENIED);
    std::string Value;
    EXPECT_TRUE(GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, ToolKey, ToolValue, Value));
    EXPECT_EQ(Value, "hardinfo");
}

struct LaunchCase {
    const char* What;
    std::string Registry; // sections after the header; $D is the folder
    bool ToolFileThere;
    bool LaunchFails;
    std::vector<std::string> Launched;
    bool Message;
};

TEST(StartSysInfoTest, TriesTheTwoLocationsInOrder)
{
    const std::string Folder2 = FolderSection + "\"MSINFO\"=\"$D/strumenti\"\r\n";
    const LaunchCase Cases[] = {
        { "PATH names the tool", ToolSection + "\"PATH\"=\"hardinfo -r\"\r\n" + Folder2, true,
            false, { "hardinfo -r" }, false },
        { "only the folder, with the tool's file", Folder2, true, false,
            { "'$D/strumenti/MSINFO32.EXE'" }, false },
        { "only the folder, without the file", Folder2, false, false, {}, true },
        { "neither location", "", false, false, {}, true },
        { "PATH of another type: an empty line fails to start",
            ToolSection + "\"PATH\"=hex(2):61,00\r\n" + Folder2, true, false, { "" }, true },
        { "a tool that cannot start", ToolSection + "\"PATH\"=\"manca\"\r\n", false, true,
            { "manca" }, true },
        { "PATH of no bytes: the message at once", ToolSection + "\"PATH\"=hex(1):\r\n" + Folder2,
            true, false, {}, true },
    };
    for (const LaunchCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TempFolder Folder;
        const auto In = [&Folder](std::string Text) {
            for (auto At = Text.find("$D"); At != std::string::npos; At = Text.find("$D"))
                Text.replace(At, 2, Folder.path());
            return Text;
        };
        ASSERT_EQ(::mkdir((Folder / "strumenti").c_str(), 0755), 0);
        if (Case.ToolFileThere) Folder.Write("strumenti/MSINFO32.EXE", "");
        registry::Registry Registry(Folder.Write("registry.reg", Header + In(Case.Registry)));
        ScriptedHost Host;
        ScriptedWindow Window(Host);
        Window.LaunchFails = Case.LaunchFails;
        StartSysInfo(Host, Window, Registry);
        std::vector<std::string> Expected;
        for (const std::string& Line : Case.Launched)
            Expected.push_back(In(Line));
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
}

// The window run from the build tree reads the file the build writes there;
// installed, or anywhere else, it reads the installed one.
TEST(RegistryLocationTest, OnlyAProgramAtTheTopOfTheBuildTreeReadsItsFile)
{
    TempFolder Folder;
    ASSERT_EQ(::symlink(BuildTree, (Folder / "collegamento").c_str()), 0);
    const std::string Tree = BuildTree;
    const struct {
        const char* What;
        std::string ProgramFile;
        std::string Expected;
    } Cases[] = {
        { "the window in the build tree", Tree + "/fettarola", BuildTreeRegistryFile },
        { "through a link to the tree", Folder / "collegamento/fettarola", BuildTreeRegistryFile },
        { "through .. in the path", Tree + "/tests/../fettarola", BuildTreeRegistryFile },
        { "installed", "/usr/bin/fettarola", InstalledRegistryFile },
        { "a folder below the tree", Tree + "/tests/fettarola", InstalledRegistryFile },
        { "a folder that is not there", Folder / "nessuna/fettarola", InstalledRegistryFile },
        { "no folder at all", "fettarola", InstalledRegistryFile },
        { "no program file", "", InstalledRegistryFile },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(RegistryFileFor(Case.ProgramFile), Case.Expected);
    }
    // This test program stands below the tree's top, as the other tests do.
    EXPECT_EQ(DefaultRegistryFile, InstalledRegistryFile);
    EXPECT_EQ(RunningProgramFile().substr(0, Tree.size() + 1), Tree + "/");
}

// The build tree's file names a tool, so "System Info..." starts it.
TEST(RegistryLocationTest, TheBuildTreesFileNamesTheTool)
{
    registry::Registry Registry(BuildTreeRegistryFile);
    std::string Tool;
    ASSERT_TRUE(GetKeyValue(Registry, registry::HKEY_LOCAL_MACHINE, ToolKey, ToolValue, Tool))
        << BuildTreeRegistryFile;
    EXPECT_EQ(Tool, "hardinfo");
}

} // namespace
} // namespace fettarola::testing
