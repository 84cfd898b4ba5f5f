// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32host/win32_host.h"

#include "host/failures.h"
#include "system/launch.h"
#include "system/system_files.h"
#include "win32/paths.h"
#include "win32host/open_file_name.h"

#include <commdlg.h>

namespace fettarola::win32 {

bool IsPlainFile(const std::string& Path)
{
    std::wstring Wide;
    try {
        Wide = SystemPath(Path);
    } catch (const HostFailure&) {
        return false;
    }
    if (Wide.empty()) return false;
    DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link: what it leads to counts.
        HANDLE File
            = ::CreateFileW(Wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (File == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION Information {};
        const BOOL Known = ::GetFileInformationByHandle(File, &Information);
        ::CloseHandle(File);
        if (!Known) return false;
        Attributes = Information.dwFileAttributes | (Attributes & ~FILE_ATTRIBUTE_REPARSE_POINT);
    }
    constexpr DWORD NotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN
        | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (Attributes & NotPlain) == 0;
}

void PaintWaitingWindows()
{
    // A window that leaves its area invalid would be painted for ever: a
    // few rounds are all any screen needs.
    MSG Message;
    for (int Round = 0; Round < 64; ++Round) {
        if (!::PeekMessageW(&Message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
        ::DispatchMessageW(&Message);
    }
}

void TakeWaitingCloses(HWND Window)
{
    if (!::IsWindow(Window)) return;
    // Only posted and sent messages: the user's keys and clicks wait for
    // the box. A bound, as for the paints: a window that posted itself a
    // close for ever would hold the box back for ever.
    constexpr UINT Flags = PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    MSG Message;
    for (const UINT Close : { UINT(WM_SYSCOMMAND), UINT(WM_CLOSE) }) {
        for (int Round = 0; Round < 64; ++Round) {
            if (!::PeekMessageW(&Message, Window, Close, Close, Flags)) break;
            ::DispatchMessageW(&Message);
        }
    }
}

Win32Host::Win32Host(CaptionPacing::Clock Now)
    : m_Pacing(
        std::move(Now), [this](const std::string& Caption) { DrawCaption(Caption); },
        [] { PaintWaitingWindows(); })
    , m_Files(MakeSystemFiles())
{
}

MessageAnswer Win32Host::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    FlushCaption();
    // A box disables the main window, and a close the window manager asked
    // for meanwhile would be dropped: the window takes it while enabled.
    TakeWaitingCloses(m_MainWindow);
    // Over the window the user is working in: the About box outlives the
    // main window and has messages of its own.
    HWND Owner = ::GetActiveWindow();
    if (Owner == nullptr && ::IsWindow(m_MainWindow)) Owner = m_MainWindow;
    const std::wstring WideText = WideFromUtf8(Text);
    const std::wstring WideTitle
        = WideFromUtf8(Title.empty() ? std::string(ApplicationTitle) : Title);
    const int Answer = ::MessageBoxW(Owner, WideText.c_str(), WideTitle.c_str(), UINT(Kind));
    if (Kind != MessageKind::ConfirmQuestion) return MessageAnswer::Ok;
    // A box that could not open answers No: nothing is done unasked.
    return Answer == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
}

void Win32Host::SetCaption(const std::string& Text) { m_Pacing.Set(Text); }

void Win32Host::SetProgress(std::int64_t, std::int64_t) { m_Pacing.Progress(); }

void Win32Host::FlushCaption() { m_Pacing.Flush(); }

void Win32Host::DrawCaption(const std::string& Caption)
{
    if (!::IsWindow(m_MainWindow)) return;
    // The command does not return to the message loop until it ends: the
    // title bar is drawn as the text is set, the client area and whatever
    // else waits to be painted now, and no input is taken meanwhile.
    ::SetWindowTextW(m_MainWindow, WideFromUtf8(Caption).c_str());
    ::RedrawWindow(m_MainWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PaintWaitingWindows();
}

bool Win32Host::GetOpenFileName(OpenFileName& Record)
{
    FlushCaption();
    TakeWaitingCloses(m_MainWindow);
    WideOpenFileName Dialog(Record);
    if (!::GetOpenFileNameW(&Dialog.Native())) return false;
    return Dialog.StoreChoice(Record);
}

void Win32Host::Launch(const std::string& CommandLine) { LaunchDetached(CommandLine); }

} // namespace fettarola::win32
