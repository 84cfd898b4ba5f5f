// SPDX-License-Identifier: GPL-3.0-or-later

// A program for the launch tests: started as "segna FILE WORD...", it writes
// each WORD on a line of its own into FILE, which appears under its name only
// once complete; started with no word, it makes its own path plus ".fatto".
// Wide arguments, so that any name arrives whole.

#include <windows.h>

#include <shellapi.h>
#include <string>

int main()
{
    int Count = 0;
    LPWSTR* Words = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
    if (Words == nullptr || Count < 1) return 2;
    std::wstring Target;
    if (Count < 2) {
        wchar_t Own[MAX_PATH];
        const DWORD Length = ::GetModuleFileNameW(nullptr, Own, MAX_PATH);
        if (Length == 0 || Length == MAX_PATH) return 2;
        Target = std::wstring(Own, Length) + L".fatto";
    } else {
        Target = Words[1];
    }
    std::wstring Text;
    for (int At = 2; At < Count; ++At)
        Text += std::wstring(Words[At]) + L"\n";
    const int Needed = ::WideCharToMultiByte(
        CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string Bytes(std::size_t(Needed > 0 ? Needed : 0), '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, Text.data(), int(Text.size()), Bytes.data(), Needed, nullptr, nullptr);
    const std::wstring Partial = Target + L".part";
    const HANDLE File = ::CreateFileW(
        Partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) return 1;
    DWORD Written = 0;
    const bool Done = ::WriteFile(File, Bytes.data(), DWORD(Bytes.size()), &Written, nullptr)
        && Written == Bytes.size();
    ::CloseHandle(File);
    if (!Done || !::MoveFileW(Partial.c_str(), Target.c_str())) return 1;
    return 0;
}
