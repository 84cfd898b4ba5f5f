#pragma once

// The About box on the system's own controls: the program's name and
// credits, the logo, the note, "OK" and "&System Info...". It has no owner,
// is not modal, and stays open when the main window closes.

#include "host/host_services.h"
#include "windowhost/window_services.h"

#include <windows.h>

namespace fettarola::win32 {

// Opens the About box, or brings the one already open to the front.
// Host shows its message, Window finds and starts the system-information
// tool; both must outlive the box.
void ShowAboutBox(HostServices& Host, WindowServices& Window);

// The About box's window while it is open, nullptr otherwise: the message
// loop hands it its keys (Tab, Enter, Esc) through IsDialogMessage.
HWND AboutBoxWindow();

// The ids of the box's controls (GetDlgItem), for whoever must find one.
// "OK" is the dialog's IDOK, so that Enter and Esc reach it.
enum class AboutControl : int {
    cmdOK = IDOK,
    cmdSysInfo = 100,
    Text1,
    Frame2,
    Frame1,
    Image1,
    Image2,
    Label1,
    Label2,
    Label3,
    Label4,
};

} // namespace fettarola::win32
