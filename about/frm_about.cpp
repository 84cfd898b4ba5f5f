// SPDX-License-Identifier: GPL-3.0-or-later

#include "about/frm_about.h"

#include "forms/about_design.h"
#include "qthost/designed_controls.h"
#include "qthost/twips.h"
#include "resources/fettarola.xpm"
#include "sysinfo/sys_info.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fettarola {

frmAbout::frmAbout(HostServices& Host, WindowServices& Window, const std::string& RegistryFile)
    : QDialog(nullptr,
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , m_Host(Host)
    , m_Window(Window)
    , m_SystemRegistry(RegistryFile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window keeps out of the taskbar, but Qt would also let the
    // program end while it is open: it counts as one of the program's
    // windows.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowTitle(UserQString(forms::AboutDesign.Caption));
    setWindowIcon(QIcon(QPixmap(FettarolaIconXpm)));
    CreateControls();
}

void frmAbout::CreateControls()
{
    using forms::AboutPart;
    const std::vector<QWidget*> Controls = MakeDesignedControls(this, this, forms::AboutDesign);
    const auto Control = [&Controls](AboutPart Which) { return Controls[forms::Index(Which)]; };
    Frame2 = static_cast<QGroupBox*>(Control(AboutPart::Frame2));
    Frame1 = static_cast<QGroupBox*>(Control(AboutPart::Frame1));
    Image1 = static_cast<QLabel*>(Control(AboutPart::Image1));
    Label1 = static_cast<QLabel*>(Control(AboutPart::Label1));
    Label2 = static_cast<QLabel*>(Control(AboutPart::Label2));
    Label3 = static_cast<QLabel*>(Control(AboutPart::Label3));
    Label4 = static_cast<QLabel*>(Control(AboutPart::Label4));
    Image2 = static_cast<QLabel*>(Control(AboutPart::Image2));
    cmdSysInfo = static_cast<QPushButton*>(Control(AboutPart::cmdSysInfo));
    cmdOK = static_cast<QPushButton*>(Control(AboutPart::cmdOK));
    Text1 = static_cast<QPlainTextEdit*>(Control(AboutPart::Text1));
    setFixedSize(
        SizeInTwips(this, forms::AboutDesign.ClientWidth, forms::AboutDesign.ClientHeight));

    // Enter in the note presses "OK", as in the rest of the box.
    Text1->installEventFilter(this);
    // The box opens with the focus on "&System Info...", so Enter starts it.
    Control(AboutPart(forms::FirstTabStop(forms::AboutDesign)))->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) CentreOnScreen(this);
}

bool frmAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Text1 && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
        if (Enter && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void frmAbout::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange && m_MainWindowGone && isMinimized()) close();
}

void frmAbout::ShowInFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmAbout::MainWindowClosed()
{
    m_MainWindowGone = true;
    if (isMinimized()) close();
}

void frmAbout::keyPressEvent(QKeyEvent* Event)
{
    // Esc anywhere in the box is "OK", as the cancel button.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(m_Host, m_Window, m_SystemRegistry);
    // After "Informazioni sul sistema non disponibili" the window manager
    // may hand the focus to the main window underneath: Esc and Enter
    // belong to this box. A tool that started takes the focus later on.
    if (isVisible()) activateWindow();
}

} // namespace fettarola
