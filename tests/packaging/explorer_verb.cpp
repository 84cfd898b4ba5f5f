// SPDX-License-Identifier: GPL-3.0-or-later

// Starts one of the installer's verbs on a file as Explorer does: the verb's
// command line from the registry's classes, with %1 replaced by the file.
// It then waits for the window that command opens, prints the text of its
// name box, and, when told to, the text of the question box that it asks
// next, which it answers No; it closes the window and waits for the program
// to end. Its output, in UTF-8:
//
//   command: "C:\...\fettarola.exe" "Z:\...\file"
//   box: Z:\...\file
//   question: Ricompongo il file?
//
//   explorer_verb.exe VERB_KEY FILE question|none
//
// VERB_KEY is under HKEY_CLASSES_ROOT, as Explorer reads it (shell\NAME,
// whose "command" key holds the command line). Exit status 0 when the
// window showed and the program ended after the close, 1 otherwise, 2 for
// wrong arguments.

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// A program under Wine may take a while to start its first window, on a
// loaded machine most of all: these are limits for a hung program, not
// measures of speed.
constexpr DWORD WindowLimit = 60000;
constexpr DWORD EndLimit = 60000;
constexpr DWORD Poll = 100;

void Print(const char* Label, const std::wstring& Text)
{
    const int Size = ::WideCharToMultiByte(
        CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string Bytes(std::size_t(Size), '\0');
    ::WideCharToMultiByte(
        CP_UTF8, 0, Text.data(), int(Text.size()), Bytes.data(), Size, nullptr, nullptr);
    std::printf("%s: %s\n", Label, Bytes.c_str());
    std::fflush(stdout);
}

std::wstring TextOf(HWND Window)
{
    // Another process's control: WM_GETTEXT is carried across for edit and
    // static controls, and the timeout keeps a hung program from hanging
    // the probe too.
    DWORD_PTR Length = 0;
    if (!::SendMessageTimeoutW(Window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &Length))
        return L"<no answer>";
    std::wstring Text(std::size_t(Length) + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (!::SendMessageTimeoutW(Window, WM_GETTEXT, WPARAM(Text.size()),
            reinterpret_cast<LPARAM>(Text.data()), SMTO_ABORTIFHUNG, 10000, &Copied))
        return L"<no answer>";
    Text.resize(std::size_t(Copied));
    return Text;
}

std::wstring ClassOf(HWND Window)
{
    wchar_t Name[64] = {};
    ::GetClassNameW(Window, Name, 64);
    return Name;
}

struct Search {
    DWORD Process;
    const wchar_t* Class;
    HWND Found = nullptr;
};

BOOL CALLBACK TakeIfMatching(HWND Window, LPARAM Data)
{
    auto* Looking = reinterpret_cast<Search*>(Data);
    DWORD Process = 0;
    ::GetWindowThreadProcessId(Window, &Process);
    if (Process != Looking->Process || !::IsWindowVisible(Window)) return TRUE;
    if (ClassOf(Window) != Looking->Class) return TRUE;
    Looking->Found = Window;
    return FALSE;
}

// A visible top-level window of Process's of the class Class, or nullptr.
HWND FindShown(DWORD Process, const wchar_t* Class)
{
    Search Looking { Process, Class };
    ::EnumWindows(TakeIfMatching, reinterpret_cast<LPARAM>(&Looking));
    return Looking.Found;
}

HWND WaitForShown(const PROCESS_INFORMATION& Program, const wchar_t* Class)
{
    for (DWORD Waited = 0; Waited < WindowLimit; Waited += Poll) {
        if (HWND Found = FindShown(Program.dwProcessId, Class)) return Found;
        if (::WaitForSingleObject(Program.hProcess, Poll) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

BOOL CALLBACK AddStaticText(HWND Control, LPARAM Data)
{
    if (ClassOf(Control) != L"Static") return TRUE;
    const std::wstring Text = TextOf(Control);
    auto* All = reinterpret_cast<std::wstring*>(Data);
    if (!Text.empty()) *All += (All->empty() ? L"" : L" ") + Text;
    return TRUE;
}

// A message box's text: its static controls' (the icon has none).
std::wstring MessageBoxText(HWND Box)
{
    std::wstring All;
    ::EnumChildWindows(Box, AddStaticText, reinterpret_cast<LPARAM>(&All));
    return All;
}

std::wstring VerbCommand(const std::wstring& Key)
{
    const std::wstring CommandKey = Key + L"\\command";
    DWORD Size = 0;
    if (::RegGetValueW(
            HKEY_CLASSES_ROOT, CommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &Size)
        != ERROR_SUCCESS)
        return {};
    std::wstring Value(Size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CLASSES_ROOT, CommandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
            Value.data(), &Size)
        != ERROR_SUCCESS)
        return {};
    Value.resize(Size / sizeof(wchar_t));
    while (!Value.empty() && Value.back() == L'\0')
        Value.pop_back();
    return Value;
}

int Fail(const std::wstring& Why, const PROCESS_INFORMATION* Program = nullptr)
{
    Print("failed", Why);
    if (Program != nullptr) {
        if (HWND Box = FindShown(Program->dwProcessId, L"#32770"))
            Print("box still open", MessageBoxText(Box));
        ::TerminateProcess(Program->hProcess, 1);
        ::WaitForSingleObject(Program->hProcess, EndLimit);
    }
    return 1;
}

} // namespace

int wmain(int Count, wchar_t** Arguments)
{
    if (Count != 4) {
        std::fputs("usage: explorer_verb VERB_KEY FILE question|none\n", stderr);
        return 2;
    }
    const std::wstring Key = Arguments[1];
    const std::wstring File = Arguments[2];
    const bool Question = std::wstring(Arguments[3]) == L"question";

    std::wstring Command = VerbCommand(Key);
    if (Command.empty()) return Fail(L"no command under HKEY_CLASSES_ROOT\\" + Key);
    const std::size_t At = Command.find(L"%1");
    if (At == std::wstring::npos) return Fail(L"no %1 in " + Command);
    Command.replace(At, 2, File);
    Print("command", Command);

    STARTUPINFOW Start {};
    Start.cb = sizeof Start;
    PROCESS_INFORMATION Program {};
    std::vector<wchar_t> Line(Command.begin(), Command.end());
    Line.push_back(L'\0');
    if (!::CreateProcessW(
            nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Start, &Program))
        return Fail(L"the command did not start");

    HWND Main = WaitForShown(Program, L"FettarolaForm1");
    if (Main == nullptr) return Fail(L"no Fettarola window showed", &Program);
    // The name box is the window's only edit control of its own (the size
    // list's field belongs to the list).
    HWND Box = ::FindWindowExW(Main, nullptr, L"Edit", nullptr);
    if (Box == nullptr) return Fail(L"the window has no name box", &Program);
    Print("box", TextOf(Box));

    if (Question) {
        HWND Asked = WaitForShown(Program, L"#32770");
        if (Asked == nullptr) return Fail(L"no question box showed", &Program);
        Print("question", MessageBoxText(Asked));
        ::PostMessageW(Asked, WM_COMMAND, IDNO, 0);
    }
    // A box still open holds the close, and the program does not end.
    ::PostMessageW(Main, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(Program.hProcess, EndLimit) != WAIT_OBJECT_0)
        return Fail(L"the program did not end after its window's close", &Program);
    ::CloseHandle(Program.hThread);
    ::CloseHandle(Program.hProcess);
    return 0;
}
