// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/form_procedures.h"

#include "commands/command_texts.h"
#include "commands/modulo1.h"
#include "commands/piece_size.h"
#include "engine/intent_record.h"
#include "engine/piece_header.h"

namespace fettarola {

namespace {

std::string ToString(std::string_view Text) { return std::string(Text); }

} // namespace

FormProcedures::FormProcedures(
    FormControls& Controls, HostServices& Host, WindowServices& Window, PieceEngine& Engine)
    : m_Controls(Controls)
    , m_Host(Host)
    , m_Window(Window)
    , m_Engine(Engine)
{
}

bool FormProcedures::HoldClose()
{
    if (!m_Busy) return false;
    m_CloseWaiting = true;
    return true;
}

bool FormProcedures::CheckForFile()
{
    m_Controls.SetBoxText(TrimBlanks(m_Controls.BoxText()));
    const std::string Name = m_Controls.BoxText();
    if (Name.empty()) {
        m_Host.ShowMessage(ToString(texts::NoFileChosen), MessageKind::WarningMessage,
            ToString(texts::NoFileChosenTitle));
        return false;
    }
    if (!FileOrStoppedSet(Name)) {
        m_Host.ShowMessage(
            ToString(texts::FileMissingBefore) + Name + ToString(texts::FileMissingAfter),
            MessageKind::WarningMessage, ToString(texts::FileMissingTitle));
        return false;
    }
    return true;
}

bool FormProcedures::FileOrStoppedSet(const std::string& Name)
{
    // A split stopped in its commit may have left the first piece's name
    // empty, the piece set aside; the join puts it back (or finishes the
    // commit) before anything else, once it is let through.
    return m_Window.FileExists(Name)
        || (EndsInFirstPiece(Name) && m_Window.FileExists(IntentRecordPath(Name)));
}

std::string FormProcedures::ChooseIntoBox()
{
    std::string Filter(texts::ChooserFilter);
    const std::string Chosen = ShowOpenDialog(
        m_Host, m_Window, Filter, ToString(texts::ChooserTitle), {}, m_Controls.OwnerWindow());
    if (!Chosen.empty()) m_Controls.SetBoxText(Chosen);
    return Chosen;
}

void FormProcedures::Command1_Click()
{
    const std::string Chosen = ChooseIntoBox();
    if (!EndsInFirstPiece(m_Controls.BoxText()))
        m_Controls.SetBoxText(Chosen);
    else
        JoinFirstPieceInBox();
}

void FormProcedures::JoinFirstPieceInBox() { m_Engine.AssembleFile(m_Host, m_Controls.BoxText()); }

void FormProcedures::mnuSeleziona_Click() { ChooseIntoBox(); }

void FormProcedures::OpenGivenFile(const std::string& Path)
{
    m_Controls.SetBoxText(Path);
    if (EndsInFirstPiece(Path) && FileOrStoppedSet(Path)) JoinFirstPieceInBox();
}

std::optional<std::int64_t> FormProcedures::ChosenPieceSize()
{
    const int Index = m_Controls.SelectedSize();
    const std::string Field = m_Controls.SizeFieldText();
    if (Index >= 0 && Field == m_Controls.SizeItemText(Index))
        return std::int64_t(m_Controls.SizeItemData(Index)) * 1024;
    // The user typed into the list: a size written as the list writes them,
    // or with a unit as the command line takes it, is taken; anything else
    // is refused before the split starts.
    if (const auto Typed = ParsePieceSize(Field)) return Typed;
    m_Host.ShowMessage(ToString(texts::InvalidSize), MessageKind::WarningMessage,
        ToString(texts::InvalidSizeTitle));
    return std::nullopt;
}

void FormProcedures::Split(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    const std::string Filename = m_Controls.BoxText();
    const auto PieceSize = ChosenPieceSize();
    if (!PieceSize) return;
    const CommandResult Result = SplitCommand(m_Host, m_Engine, Filename, *PieceSize, From);
    m_Host.ShowMessage(Result.Message, MessageKind::PlainMessage);
}

void FormProcedures::Join(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    const CommandResult Result = JoinCommand(m_Host, m_Engine, m_Controls.BoxText(), From);
    if (!Result.Message.empty()) m_Host.ShowMessage(Result.Message, MessageKind::PlainMessage);
}

} // namespace fettarola
