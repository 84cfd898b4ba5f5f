// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The About box: the program's name and credits, a thank-you note, "OK" and
// the button that starts the system-information tool.

#include "host/host_services.h"
#include "sysinfo/registry.h"
#include "windowhost/window_services.h"

#include <QDialog>
#include <string>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fettarola {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // RegistryFile is where the machine's registry keys are read from.
    frmAbout(HostServices& Host, WindowServices& Window, const std::string& RegistryFile);

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Shows the box in front of the others, restored when it was minimised.
    void ShowInFront();
    // The main window has closed. A minimised box, out of the taskbar,
    // could never be brought back then: it closes, now or when minimised.
    void MainWindowClosed();

    QGroupBox* Frame2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

protected:
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateControls();

    HostServices& m_Host;
    WindowServices& m_Window;
    registry::Registry m_SystemRegistry;
    bool m_MainWindowGone = false;
};

} // namespace fettarola
