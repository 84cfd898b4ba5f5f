// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window on the system's own controls: the file-name box, the
// browse, split and join buttons, the piece-size list and the File and ?
// menus. The commands are the shared procedures'; the window lends them its
// controls.

#include "commands/form_procedures.h"
#include "commands/piece_engine.h"
#include "forms/form1_design.h"
#include "host/host_services.h"
#include "win32about/frm_about.h"
#include "win32host/designed_controls.h"
#include "windowhost/window_services.h"

#include <memory>
#include <string>
#include <windows.h>

namespace fettarola::win32 {

// The identifiers (GetDlgItem, WM_COMMAND) of the controls and of the menu
// entries, from their places in the window's description.
constexpr int ControlId(forms::Form1Control Control)
{
    return DesignedControlId(forms::Form1Design, std::size_t(forms::Index(Control)));
}
inline constexpr int FirstMenuEntryId = 200;
constexpr int MenuEntryId(forms::Form1MenuEntry Entry)
{
    return FirstMenuEntryId + forms::Index(Entry);
}
static_assert(FirstControlId + int(forms::Form1Design.Controls.size()) <= FirstMenuEntryId);

class Form1 : private FormControls {
public:
    // Host shows the messages and owns the caption, Window the chooser, the
    // existence test and the launch; all must outlive the window.
    Form1(HINSTANCE Instance, HostServices& Host, WindowServices& Window, PieceEngine& Engine);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates the window and its controls and runs Form_Load; false when the
    // system refuses the window.
    bool Create();
    // Shows the window centred on the screen by its frame, the focus in the
    // name box.
    void ShowCentred(int Show);
    // A file the program was given on its command line, as Explorer's verbs
    // and "Open with" start it: it goes into the name box at once, and the
    // window posts itself GivenFileMessage, so that a first piece is joined,
    // its question first, only once the window is shown and its messages
    // run.
    void OpenGivenFile(const std::string& Path);
    static constexpr UINT GivenFileMessage = WM_APP + 1;
    HWND Handle() const { return m_Window; }

    // The About box, open or not: it outlives the main window when the
    // user closes that first, and the program ends with the last of them.
    frmAbout& About() { return m_About; }

    void Form_Load();
    void mnuAbout_Click();
    void mnuChiudi_Click();

    HWND Frame2 = nullptr;
    HWND Text1 = nullptr;
    HWND Command1 = nullptr;
    HWND Command2 = nullptr;
    HWND Command3 = nullptr;
    HWND Frame3 = nullptr;
    HWND Combo1 = nullptr;

private:
    static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Message, WPARAM W, LPARAM L);
    LRESULT OnMessage(UINT Message, WPARAM W, LPARAM L);
    void CreateControls();
    void CreateMenus();
    // Sizes the frame so that the client area is the description's at the
    // controls' resolution.
    void FitClientArea();
    void OnCommand(int Id, int Notification);
    // Runs one of the shared procedures to its end; a close asked for
    // meanwhile waits for it.
    void RunProcedure(forms::Procedure Click);
    // GivenFileMessage: the shared procedure over the file given.
    void ShowGivenFile();

    // What the procedures read and write.
    std::string BoxText() const override;
    void SetBoxText(const std::string& Text) override;
    int SelectedSize() const override;
    std::string SizeItemText(int Index) const override;
    std::int32_t SizeItemData(int Index) const override;
    std::string SizeFieldText() const override;
    void* OwnerWindow() const override { return m_Window; }

    HINSTANCE m_Instance;
    FormProcedures m_Procedures;
    frmAbout m_About;
    HWND m_Window = nullptr;
    std::unique_ptr<DesignedControls> m_Controls;
    HWND m_Focus = nullptr; // the control that had the focus when the window lost it
    std::string m_GivenFile;
};

} // namespace fettarola::win32
