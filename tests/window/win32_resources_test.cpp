// SPDX-License-Identifier: GPL-3.0-or-later

// The programs as Explorer sees them: each built .exe carries the icon, one
// 32 × 32 picture in 16 colours, and a version block in Italian and in
// English; the window's also carries the About box's logo. Both carry one
// application manifest, which the system accepts.

#include "resources/resource_ids.h"
#include "win32/paths.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

namespace fettarola::testing {
namespace {

struct Program {
    const char* Name;
    const char* Path;
    const char* OriginalFilename;
    bool HasLogo;
    const char* EnglishDescription;
};

const Program Programs[] = {
    { "Cli", FETTAROLA_CLI, "fettarola-cli.exe", false,
        "Fettarola on the command line: splits and joins files" },
#ifdef FETTAROLA_WINDOW
    { "Window", FETTAROLA_WINDOW, "fettarola.exe", true, "Fettarola: splits and joins files" },
#endif
};

// Names the program in a test's description, not its bytes.
void PrintTo(const Program& Which, std::ostream* Out) { *Out << Which.Name; }

class ResourcesTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        Module = LoadLibraryExW(WidePath(GetParam().Path).c_str(), nullptr,
            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Module, nullptr) << "cannot open " << GetParam().Path;
    }
    void TearDown() override
    {
        if (Module) FreeLibrary(Module);
    }
    HMODULE Module = nullptr;
};

TEST_P(ResourcesTest, CarriesTheIcon)
{
    // The icon group as stored: one entry, 32 × 32, 16 colours at 4 bits.
    HRSRC Found = FindResourceW(
        Module, MAKEINTRESOURCEW(IDI_FETTAROLA), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
    ASSERT_NE(Found, nullptr);
    const auto* Group = static_cast<const BYTE*>(LockResource(LoadResource(Module, Found)));
    ASSERT_NE(Group, nullptr);
    ASSERT_GE(SizeofResource(Module, Found), 6u + 14u);
    WORD Type = 0, Count = 0, BitCount = 0;
    std::memcpy(&Type, Group + 2, 2);
    std::memcpy(&Count, Group + 4, 2);
    std::memcpy(&BitCount, Group + 6 + 6, 2);
    EXPECT_EQ(Type, 1);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Group[6], 32); // width
    EXPECT_EQ(Group[7], 32); // height
    EXPECT_EQ(Group[8], 16); // colours
    EXPECT_EQ(BitCount, 4);

    // And as the system loads it.
    auto Icon = static_cast<HICON>(
        LoadImageW(Module, MAKEINTRESOURCEW(IDI_FETTAROLA), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(Icon, nullptr);
    ICONINFO Info {};
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    BITMAP Colours {};
    ASSERT_NE(Info.hbmColor, nullptr);
    GetObjectW(Info.hbmColor, sizeof Colours, &Colours);
    EXPECT_EQ(Colours.bmWidth, 32);
    EXPECT_EQ(Colours.bmHeight, 32);
    DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
    DestroyIcon(Icon);
}

TEST_P(ResourcesTest, CarriesTheLogoWhenItShowsTheAboutBox)
{
    auto Logo = static_cast<HBITMAP>(
        LoadImageW(Module, MAKEINTRESOURCEW(IDB_EXAMPLE_LOGO), IMAGE_BITMAP, 0, 0, 0));
    EXPECT_EQ(Logo != nullptr, GetParam().HasLogo);
    if (!Logo) return;
    BITMAP Picture {};
    GetObjectW(Logo, sizeof Picture, &Picture);
    EXPECT_EQ(Picture.bmWidth, 78);
    EXPECT_EQ(Picture.bmHeight, 24);
    DeleteObject(Logo);
}

TEST_P(ResourcesTest, CarriesItalianAndEnglishVersionBlocks)
{
    const std::wstring Path = WidePath(GetParam().Path);
    DWORD Ignored = 0;
    const DWORD Size = GetFileVersionInfoSizeW(Path.c_str(), &Ignored);
    ASSERT_GT(Size, 0u) << "no version block";
    std::vector<BYTE> Block(Size);
    ASSERT_TRUE(GetFileVersionInfoW(Path.c_str(), 0, Size, Block.data()));

    void* Value = nullptr;
    UINT Length = 0;
    ASSERT_TRUE(VerQueryValueW(Block.data(), L"\\", &Value, &Length));
    const auto* Fixed = static_cast<const VS_FIXEDFILEINFO*>(Value);
    EXPECT_EQ(
        Fixed->dwFileVersionMS, DWORD(MAKELONG(FETTAROLA_VERSION_MINOR, FETTAROLA_VERSION_MAJOR)));
    EXPECT_EQ(Fixed->dwFileType, DWORD(VFT_APP));

    // Italian first, the program's own language, then English.
    ASSERT_TRUE(VerQueryValueW(Block.data(), L"\\VarFileInfo\\Translation", &Value, &Length));
    ASSERT_EQ(Length, 8u);
    const auto* Languages = static_cast<const WORD*>(Value);
    EXPECT_EQ(Languages[0], 0x0410); // Italian
    EXPECT_EQ(Languages[1], 1252);
    EXPECT_EQ(Languages[2], 0x0409); // English
    EXPECT_EQ(Languages[3], 1252);

    const std::pair<const wchar_t*, std::string> Strings[] = {
        { L"CompanyName", "gli sviluppatori di Fettarola" },
        { L"LegalCopyright", "Copyright (C) gli sviluppatori di Fettarola" },
        { L"ProductName", "Fettarola" },
        { L"FileVersion", FETTAROLA_VERSION },
        { L"ProductVersion", FETTAROLA_VERSION },
        { L"OriginalFilename", GetParam().OriginalFilename },
    };
    for (const auto& [Name, Expected] : Strings) {
        const std::wstring Query = std::wstring(L"\\StringFileInfo\\041004E4\\") + Name;
        ASSERT_TRUE(VerQueryValueW(Block.data(), Query.c_str(), &Value, &Length))
            << Utf8FromWide(Name);
        EXPECT_EQ(Utf8FromWide(static_cast<const wchar_t*>(Value)), Expected);
    }
    ASSERT_TRUE(VerQueryValueW(
        Block.data(), L"\\StringFileInfo\\041004E4\\FileDescription", &Value, &Length));
    EXPECT_NE(
        Utf8FromWide(static_cast<const wchar_t*>(Value)).find("Fettarola"), std::string::npos);

    const std::pair<const wchar_t*, std::string> EnglishStrings[] = {
        { L"CompanyName", "the Fettarola developers" },
        { L"LegalCopyright", "Copyright (C) the Fettarola developers" },
        { L"ProductName", "Fettarola" },
        { L"FileVersion", FETTAROLA_VERSION },
        { L"OriginalFilename", GetParam().OriginalFilename },
        { L"FileDescription", GetParam().EnglishDescription },
    };
    for (const auto& [Name, Expected] : EnglishStrings) {
        const std::wstring Query = std::wstring(L"\\StringFileInfo\\040904E4\\") + Name;
        ASSERT_TRUE(VerQueryValueW(Block.data(), Query.c_str(), &Value, &Length))
            << Utf8FromWide(Name);
        EXPECT_EQ(Utf8FromWide(static_cast<const wchar_t*>(Value)), Expected);
    }
}

// The type of application manifests, and the name the system reads when a
// program starts.
const LPCWSTR ManifestType = reinterpret_cast<LPCWSTR>(RT_MANIFEST);
const LPCWSTR StartManifest = reinterpret_cast<LPCWSTR>(CREATEPROCESS_MANIFEST_RESOURCE_ID);

using ManifestList = std::vector<std::pair<ULONG_PTR, WORD>>;

// Called back by the system, so in its calling convention (stdcall on
// 32-bit Windows, which a lambda cannot take).
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR Named, WORD Language, LONG_PTR List)
{
    reinterpret_cast<ManifestList*>(List)->emplace_back(
        reinterpret_cast<ULONG_PTR>(Named), Language);
    return TRUE;
}

BOOL CALLBACK AddLanguages(HMODULE Within, LPCWSTR, LPWSTR Name, LONG_PTR List)
{
    EnumResourceLanguagesW(Within, ManifestType, Name, AddLanguage, List);
    return TRUE;
}

// The manifest's resources: every name of type RT_MANIFEST, each with every
// language it is stored in.
ManifestList Manifests(HMODULE Module)
{
    ManifestList Found;
    EnumResourceNamesW(Module, ManifestType, AddLanguages, reinterpret_cast<LONG_PTR>(&Found));
    return Found;
}

TEST_P(ResourcesTest, CarriesOneManifestForTheDpiLongPathsAndTheClassicLook)
{
    // One manifest, 1, which the system reads when a program starts: none
    // added by the toolchain beside it.
    const auto Found = Manifests(Module);
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].first, reinterpret_cast<ULONG_PTR>(StartManifest));

    HRSRC Resource = FindResourceW(Module, StartManifest, ManifestType);
    ASSERT_NE(Resource, nullptr);
    const auto* Bytes = static_cast<const char*>(LockResource(LoadResource(Module, Resource)));
    ASSERT_NE(Bytes, nullptr);
    const std::string Manifest(Bytes, SizeofResource(Module, Resource));
    for (const char* Expected : {
             "level=\"asInvoker\"", "WindowsSettings\">true/pm</dpiAware>",
             "WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>",
             "WindowsSettings\">true</longPathAware>",
             "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
             "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
             "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
         })
        EXPECT_NE(Manifest.find(Expected), std::string::npos) << Expected;
    // The classic controls: no dependency on version 6 of the common
    // controls, nor on any other assembly.
    EXPECT_EQ(Manifest.find("Common-Controls"), std::string::npos);
    EXPECT_EQ(Manifest.find("<dependency"), std::string::npos);

    // And the system takes it as it takes it when the program starts.
    const std::wstring Path = WidePath(GetParam().Path);
    ACTCTXW Context {};
    Context.cbSize = sizeof Context;
    Context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    Context.lpSource = Path.c_str();
    Context.lpResourceName = StartManifest;
    const HANDLE Activation = CreateActCtxW(&Context);
    EXPECT_NE(Activation, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    if (Activation != INVALID_HANDLE_VALUE) ReleaseActCtx(Activation);
}

INSTANTIATE_TEST_SUITE_P(Programs, ResourcesTest, ::testing::ValuesIn(Programs),
    [](const ::testing::TestParamInfo<Program>& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace fettarola::testing
