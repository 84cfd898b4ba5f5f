// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The About box on the system's own controls, made from the box's
// description: the program's name and credits, the logo, the note, "OK" and
// "&System Info...". It has no owner the user sees, is not modal, and stays
// open when the main window closes.

#include "forms/about_design.h"
#include "host/host_services.h"
#include "win32host/designed_controls.h"
#include "windowhost/window_services.h"

#include <memory>
#include <windows.h>

namespace fettarola::win32 {

// The identifier of one of the box's controls (GetDlgItem), from its place
// in the box's description: "OK", its default button, is the dialog's IDOK.
constexpr int AboutControlId(forms::AboutPart Part)
{
    return DesignedControlId(forms::AboutDesign, std::size_t(forms::Index(Part)));
}

class frmAbout {
public:
    // Host shows its message, Window finds and starts the system-information
    // tool; both must outlive the box.
    frmAbout(HostServices& Host, WindowServices& Window);
    ~frmAbout();
    frmAbout(const frmAbout&) = delete;
    frmAbout& operator=(const frmAbout&) = delete;

    // Opens the box, or brings the one already open to the front.
    void Show();
    // The box's window while it is open, nullptr otherwise: the message loop
    // hands it its keys (Tab, Enter, Esc) through IsDialogMessage.
    HWND Handle() const { return m_Dialog; }

    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    struct Opened;
    static INT_PTR CALLBACK DialogProcedure(HWND Dialog, UINT Message, WPARAM W, LPARAM L);
    INT_PTR OnMessage(UINT Message, WPARAM W, LPARAM L);
    void CreateControls();
    void PlaceBox();
    SIZE FrameSize(int Dpi) const;

    HostServices& m_Host;
    WindowServices& m_Window;
    // Owns the box and is never shown: an owned window keeps out of the
    // taskbar, yet the box has a normal caption with the icon, and lives
    // and moves apart from the main window.
    HWND m_Owner = nullptr;
    HWND m_Dialog = nullptr;
    // What one opening holds beyond its window; freed once the window is
    // gone, so that the next opening starts from the designed state.
    std::unique_ptr<Opened> m_Opened;
};

} // namespace fettarola::win32
