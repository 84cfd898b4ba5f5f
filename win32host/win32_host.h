// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's host on Win32: message boxes, the main window's caption as
// the engine's progress, the open-file chooser, the existence test, the
// launch and the system's files.

#include "host/host_services.h"
#include "windowhost/caption_pacing.h"
#include "windowhost/window_services.h"

#include <memory>
#include <string>
#include <windows.h>

// The system's chooser is called by its wide name; the window services'
// own call keeps its name.
#undef GetOpenFileName

namespace fettarola::win32 {

// True when Path (UTF-8) names a regular file, links followed, that is
// neither hidden nor a system file; a folder, a device, a malformed name or
// nothing there give false.
bool IsPlainFile(const std::string& Path);

class Win32Host : public HostServices, public WindowServices {
public:
    explicit Win32Host(CaptionPacing::Clock Now = std::chrono::steady_clock::now);

    // The window whose caption the engine writes; boxes open over it when
    // no window of the program is active.
    void SetMainWindow(HWND Window) { m_MainWindow = Window; }

    // MessageBoxW with the kind's own flags, over the active window.
    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {}) override;
    // Paced: a caption reaches the title bar at most once a frame, with the
    // window's waiting paints; only paint messages are handled meanwhile.
    void SetCaption(const std::string& Text) override;
    void SetProgress(std::int64_t Done, std::int64_t Total) override;
    FileServices& Files() override { return *m_Files; }

    bool GetOpenFileName(OpenFileName& Record) override;
    void FlushCaption() override;
    bool FileExists(const std::string& Path) override { return IsPlainFile(Path); }
    void Launch(const std::string& CommandLine) override;

private:
    void DrawCaption(const std::string& Caption);

    HWND m_MainWindow = nullptr;
    CaptionPacing m_Pacing;
    std::unique_ptr<FileServices> m_Files;
};

// Paints what the program's windows have waiting, and nothing else: no
// input, no other message is taken.
void PaintWaitingWindows();

// Hands Window the closes it has waiting (WM_SYSCOMMAND, WM_CLOSE), and the
// messages other threads send it, while it is still enabled: the window
// manager's close reaches a window through the queue, and the system drops
// it for a window that a box has disabled meanwhile. No input is taken.
void TakeWaitingCloses(HWND Window);

} // namespace fettarola::win32
