// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window as both toolkits draw it: the name box and the browse
// button in the first frame, the split and join buttons, the size list in
// the second frame, the File and ? menus, and what each button and menu
// entry runs.

#include "commands/form_procedures.h"
#include "commands/piece_size.h"
#include "forms/control_design.h"
#include "forms/form1_texts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola::forms {

// The controls, by their index in Form1Controls: the handles the windows'
// code reaches them by, held to the rows' names below.
enum class Form1Control : int { Frame2, Text1, Command1, Command2, Command3, Frame3, Combo1 };

constexpr int Index(Form1Control Control) { return int(Control); }

inline constexpr ControlDesign Form1Controls[] = {
    { .Name = "Frame2",
        .Kind = ControlKind::Frame,
        .Place = { 126, 0, 3290, 644 },
        .Caption = form_texts::Frame2 },
    { .Name = "Text1",
        .Kind = ControlKind::TextBox,
        .Parent = Index(Form1Control::Frame2),
        .Place = { 126, 252, 2282, 266 },
        .Tip = form_texts::Text1Tip,
        .Tab = TabStop::Yes },
    { .Name = "Command1",
        .Kind = ControlKind::Button,
        .Parent = Index(Form1Control::Frame2),
        .Place = { 2394, 252, 770, 266 },
        .Caption = form_texts::Command1,
        .Tip = form_texts::Command1Tip,
        .Tab = TabStop::Yes },
    { .Name = "Command2",
        .Kind = ControlKind::Button,
        .Place = { 126, 1512, 1652, 392 },
        .Caption = form_texts::Command2,
        .Tip = form_texts::Command2Tip,
        .Tab = TabStop::Yes },
    { .Name = "Command3",
        .Kind = ControlKind::Button,
        .Place = { 1890, 1512, 1526, 392 },
        .Caption = form_texts::Command3,
        .Tip = form_texts::Command3Tip,
        .Tab = TabStop::Yes },
    { .Name = "Frame3",
        .Kind = ControlKind::Frame,
        .Place = { 126, 756, 3290, 644 },
        .Caption = form_texts::Frame3 },
    { .Name = "Combo1",
        .Kind = ControlKind::SizeList,
        .Parent = Index(Form1Control::Frame3),
        .Place = { 126, 252, 3038, 294 },
        .Tip = form_texts::Combo1Tip,
        .Tab = TabStop::Yes },
};

inline constexpr WindowDesign Form1Design {
    .Caption = form_texts::Caption,
    .ClientWidth = 3542,
    .ClientHeight = 2058,
    .Background = SchemeColour::InactiveCaptionText,
    .Boxes = SchemeColour::ButtonHighlight,
    .Controls = Form1Controls,
};

constexpr const ControlDesign& Design(Form1Control Control)
{
    return Form1Controls[Index(Control)];
}

// A row moved or renamed without its handle stops the build here, before
// either toolkit reaches a control by the wrong row.
static_assert(RowIs(Form1Controls, Index(Form1Control::Frame2), "Frame2")
    && RowIs(Form1Controls, Index(Form1Control::Text1), "Text1")
    && RowIs(Form1Controls, Index(Form1Control::Command1), "Command1")
    && RowIs(Form1Controls, Index(Form1Control::Command2), "Command2")
    && RowIs(Form1Controls, Index(Form1Control::Command3), "Command3")
    && RowIs(Form1Controls, Index(Form1Control::Frame3), "Frame3")
    && RowIs(Form1Controls, Index(Form1Control::Combo1), "Combo1"));

// One of the shared procedures, over the controls the window lends.
using Procedure = void (FormProcedures::*)();

// What a button runs; nullptr for a control that is not one.
constexpr Procedure ButtonProcedure(Form1Control Control)
{
    switch (Control) {
    case Form1Control::Command1:
        return &FormProcedures::Command1_Click;
    case Form1Control::Command2:
        return &FormProcedures::Command2_Click;
    case Form1Control::Command3:
        return &FormProcedures::Command3_Click;
    default:
        return nullptr;
    }
}

// What a menu entry does beyond the procedures: the window closes itself and
// opens its About box.
enum class WindowCommand { SharedProcedure, Close, ShowAbout };

struct MenuEntryDesign {
    const char* Name = "";
    const char* Caption = "";
    WindowCommand Command = WindowCommand::SharedProcedure;
    Procedure Click = nullptr;
};

struct MenuDesign {
    const char* Name = "";
    const char* Caption = "";
    std::span<const MenuEntryDesign> Entries;
};

inline constexpr MenuEntryDesign FileEntries[] = {
    { "mnuSeleziona", form_texts::mnuSeleziona, WindowCommand::SharedProcedure,
        &FormProcedures::mnuSeleziona_Click },
    { "mnuSuddividi", form_texts::mnuSuddividi, WindowCommand::SharedProcedure,
        &FormProcedures::mnuSuddividi_Click },
    { "mnuUnisci", form_texts::mnuUnisci, WindowCommand::SharedProcedure,
        &FormProcedures::mnuUnisci_Click },
    { "mnuChiudi", form_texts::mnuChiudi, WindowCommand::Close },
};
inline constexpr MenuEntryDesign InfoEntries[] = {
    { "mnuAbout", form_texts::mnuAbout, WindowCommand::ShowAbout },
};
// The menu bar, left to right.
inline constexpr MenuDesign Form1Menus[] = {
    { "mnuFile", form_texts::mnuFile, FileEntries },
    { "mnuInfo", form_texts::mnuInfo, InfoEntries },
};

// The menus' entries counted through the menu bar, left to right and each
// menu top to bottom: the handles the windows' code reaches them by.
enum class Form1MenuEntry : int { mnuSeleziona, mnuSuddividi, mnuUnisci, mnuChiudi, mnuAbout };

constexpr int Index(Form1MenuEntry Entry) { return int(Entry); }

constexpr std::size_t MenuEntryCount()
{
    std::size_t Count = 0;
    for (const MenuDesign& Menu : Form1Menus)
        Count += Menu.Entries.size();
    return Count;
}

// The entry at Index, counted as Form1MenuEntry counts them; nullptr past
// the last.
constexpr const MenuEntryDesign* MenuEntryAt(std::size_t Index)
{
    for (const MenuDesign& Menu : Form1Menus) {
        if (Index < Menu.Entries.size()) return &Menu.Entries[Index];
        Index -= Menu.Entries.size();
    }
    return nullptr;
}

constexpr const MenuEntryDesign& Design(Form1MenuEntry Entry)
{
    return *MenuEntryAt(std::size_t(Index(Entry)));
}

constexpr bool EntryIs(Form1MenuEntry Entry, std::string_view Name)
{
    return std::size_t(Index(Entry)) < MenuEntryCount() && Design(Entry).Name == Name;
}

// As for the controls: an entry moved or renamed without its handle stops
// the build here.
static_assert(EntryIs(Form1MenuEntry::mnuSeleziona, "mnuSeleziona")
    && EntryIs(Form1MenuEntry::mnuSuddividi, "mnuSuddividi")
    && EntryIs(Form1MenuEntry::mnuUnisci, "mnuUnisci")
    && EntryIs(Form1MenuEntry::mnuChiudi, "mnuChiudi")
    && EntryIs(Form1MenuEntry::mnuAbout, "mnuAbout"));

struct SizeEntry {
    std::string Text; // "1900 Kb"
    std::int32_t Kilobytes;
};

// The size list's entries in order, as Form_Load fills it. Unit is
// form_texts::SizeUnit in the user's language: the figures are the list's,
// the unit the user's.
inline std::vector<SizeEntry> SizeEntries(std::string_view Unit)
{
    std::vector<SizeEntry> Entries;
    for (std::int32_t Size = ListSmallestKilobytes; Size <= ListLargestKilobytes;
         Size += ListStepKilobytes)
        Entries.push_back({ std::to_string(Size).append(Unit), Size });
    return Entries;
}

// The entry selected when the window opens.
inline constexpr int DefaultSizeEntry
    = (DefaultKilobytes - ListSmallestKilobytes) / ListStepKilobytes;

} // namespace fettarola::forms
