// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the main window's buttons and File menu do, whichever toolkit draws
// the window: the file check, browsing, the split and the join. The window
// lends its controls through FormControls and runs each click through Run,
// so that a close asked for during a command waits for its end.

#include "commands/commands.h"
#include "commands/piece_engine.h"
#include "host/host_services.h"
#include "windowhost/window_services.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fettarola {

// The controls the procedures read and write, as the window holds them.
class FormControls {
public:
    virtual ~FormControls() = default;
    // The name box's text as the bytes of a path (UTF-8 where the file
    // services take it so).
    virtual std::string BoxText() const = 0;
    virtual void SetBoxText(const std::string& Text) = 0;
    // The size list: the selected entry's index, -1 when none; an entry's
    // text and item data (kilobytes); the text standing in its field.
    virtual int SelectedSize() const = 0;
    virtual std::string SizeItemText(int Index) const = 0;
    virtual std::int32_t SizeItemData(int Index) const = 0;
    virtual std::string SizeFieldText() const = 0;
    // The window, as owner of the open-file chooser.
    virtual void* OwnerWindow() const = 0;
};

class FormProcedures {
public:
    // Everything lent must outlive the procedures.
    FormProcedures(
        FormControls& Controls, HostServices& Host, WindowServices& Window, PieceEngine& Engine);

    // Trims the name box; warns and returns false when it is empty or names
    // no regular file, unless it names the first piece of a set whose split
    // was stopped (its intent record beside it), which the join puts right.
    bool CheckForFile();
    // Browse: a chosen path goes into the box; a box that then ends in
    // "000" is joined at once, else it takes the chosen path (empty on
    // cancel).
    void Command1_Click();
    // Browse only: a chosen path goes into the box, a cancel leaves it.
    void mnuSeleziona_Click();
    // A file the program was given on its command line (as Explorer's
    // verbs and "Open with" start it): it goes into the box, and a first
    // piece that exists (or a stopped split's, as CheckForFile takes it) is
    // joined at once, as the browse button joins one chosen. Any other
    // name, found or not, waits there as if typed.
    void OpenGivenFile(const std::string& Path);
    void Command2_Click() { Split(Entry::Button); }
    void mnuSuddividi_Click() { Split(Entry::Menu); }
    void Command3_Click() { Join(Entry::Button); }
    void mnuUnisci_Click() { Join(Entry::Menu); }

    // Data bytes a piece holds, from the selected entry or as typed into
    // the list's field; a typed size the list cannot take is refused with a
    // warning, and nothing is returned.
    std::optional<std::int64_t> ChosenPieceSize();

    // Runs Body, one click's procedure, to its end; a click that comes while
    // another runs (from a message box's own loop) runs inside it. Returns
    // true when a close was held meanwhile and the window should now close.
    template <typename Command> bool Run(Command&& Body)
    {
        const bool Outermost = !m_Busy;
        m_Busy = true;
        Body();
        if (!Outermost) return false;
        m_Busy = false;
        m_Window.FlushCaption();
        const bool Close = m_CloseWaiting;
        m_CloseWaiting = false;
        return Close;
    }
    bool Busy() const { return m_Busy; }
    // A close asked for: held, and true, while a command runs; false when
    // none runs and the window may close at once.
    bool HoldClose();

private:
    void Split(Entry From);
    void Join(Entry From);
    // Shows the chooser; a path chosen goes into the name box. Returns it,
    // or "" on cancel.
    std::string ChooseIntoBox();
    // Name is a regular file, or a first piece whose intent record is
    // beside it.
    bool FileOrStoppedSet(const std::string& Name);
    // The browse button's join of the first piece in the box: the joiner's
    // question, then the join; no message of the command's own follows.
    void JoinFirstPieceInBox();

    FormControls& m_Controls;
    HostServices& m_Host;
    WindowServices& m_Window;
    PieceEngine& m_Engine;
    bool m_Busy = false;
    bool m_CloseWaiting = false;
};

} // namespace fettarola
