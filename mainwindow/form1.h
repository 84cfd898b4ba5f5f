// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window: the file-name box, the browse, split and join buttons,
// the piece-size list and the File and ? menus.

#include "commands/form_procedures.h"
#include "commands/piece_engine.h"
#include "forms/form1_design.h"
#include "host/host_services.h"
#include "sysinfo/registry_location.h"
#include "windowhost/window_services.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fettarola {

class CloseRequestFilter;
class frmAbout;

// The commands are the shared procedures'; the window lends them its
// controls.
class Form1 : public QMainWindow, private FormControls {
    Q_OBJECT
public:
    // RegistryFile holds the machine's registry keys that the About box
    // reads.
    Form1(HostServices& Host, WindowServices& Window, PieceEngine& Engine,
        std::string RegistryFile = DefaultRegistryFile);
    ~Form1() override;
    // Shows the window centred on the screen, the focus in the name box.
    void ShowCentred();
    // A file the program was given on its command line: it goes into the
    // name box at once, and once the event loop runs (the window shown) a
    // first piece is joined as the browse button joins one, its question
    // first.
    void OpenGivenFile(const std::string& Path);
    // A close the window manager asks for while a command runs: carried out
    // once the command has shown its last message, and true. False when no
    // command runs, and the close goes its usual way.
    bool HoldCloseRequest();

    void Form_Load();
    void mnuAbout_Click();
    void mnuChiudi_Click();

    QGroupBox* Frame2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QComboBox* Combo1 = nullptr;
    QAction* mnuSeleziona = nullptr;
    QAction* mnuSuddividi = nullptr;
    QAction* mnuUnisci = nullptr;
    QAction* mnuChiudi = nullptr;
    QAction* mnuAbout = nullptr;
    // The About box while it is open: it has no owner and outlives this
    // window when the user closes this one first.
    QPointer<frmAbout> About;

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void CreateControls();
    void CreateMenus();
    // Runs one of the shared procedures to its end; a close asked for
    // meanwhile waits for it.
    void RunProcedure(forms::Procedure Click);
    // The shared procedure over a file given on the command line.
    void ShowGivenFile(const std::string& Path);
    // Takes a drag that brings a local file; false leaves it to the control.
    bool TakeFileDrop(QEvent* Event);

    // What the procedures read and write.
    std::string BoxText() const override;
    void SetBoxText(const std::string& Text) override;
    int SelectedSize() const override;
    std::string SizeItemText(int Index) const override;
    std::int32_t SizeItemData(int Index) const override;
    std::string SizeFieldText() const override;
    void* OwnerWindow() const override;

    HostServices& m_Host;
    WindowServices& m_Window;
    std::string m_RegistryFile;
    FormProcedures m_Procedures;
    std::unique_ptr<CloseRequestFilter> m_CloseRequests;
};

} // namespace fettarola
