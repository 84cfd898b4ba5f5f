// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The About box as both toolkits draw it: the program's icon, name and
// credits in one frame, the site's logo in a frame of its own, the note, "OK"
// and "&System Info...".

#include "forms/about_texts.h"
#include "forms/control_design.h"

namespace fettarola::forms {

// The controls, by their index in AboutControls: the handles the windows'
// code reaches them by, held to the rows' names below.
enum class AboutPart : int {
    Frame2,
    Frame1,
    Image1,
    Label1,
    Label2,
    Label3,
    Label4,
    Image2,
    cmdSysInfo,
    cmdOK,
    Text1,
};

constexpr int Index(AboutPart Part) { return int(Part); }

// The box is laid out in twips for the classic 8-point face: in a wider
// face "&System Info..." would not fit its button, and the labels would be
// cut.
inline constexpr char ClassicFace[] = "MS Sans Serif";
inline constexpr FontDesign AboutFace { ClassicFace, 8, FontWeight::Normal };
inline constexpr FontDesign TitleFont { ClassicFace, 12.96, FontWeight::Bold };

// Tab goes from "&System Info...", which has the focus at first, to "OK"
// and the note.
inline constexpr ControlDesign AboutControls[] = {
    { .Name = "Frame2", .Kind = ControlKind::Frame, .Place = { 0, 0, 5936, 4172 } },
    { .Name = "Frame1",
        .Kind = ControlKind::Frame,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 3906, 252, 1652, 770 },
        .Caption = about_texts::Frame1,
        .Tip = about_texts::Frame1Tooltip },
    { .Name = "Image1",
        .Kind = ControlKind::Picture,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 126, 126, 448, 448 },
        .Picture = PictureSource::ProgramIcon },
    { .Name = "Label1",
        .Kind = ControlKind::Label,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 630, 126, 2030, 392 },
        .Caption = about_texts::Label1,
        .Font = &TitleFont },
    { .Name = "Label2",
        .Kind = ControlKind::Label,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 630, 504, 3164, 266 },
        .Caption = about_texts::Label2 },
    { .Name = "Label3",
        .Kind = ControlKind::Label,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 630, 756, 3164, 266 },
        .Caption = about_texts::Label3 },
    { .Name = "Label4",
        .Kind = ControlKind::Label,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 630, 1008, 3164, 266 },
        .Caption = about_texts::Label4 },
    { .Name = "Image2",
        .Kind = ControlKind::Picture,
        .Parent = Index(AboutPart::Frame1),
        .Place = { 252, 252, 1148, 392 },
        .Picture = PictureSource::ExampleLogo,
        .Border = PictureBorder::Line },
    { .Name = "cmdSysInfo",
        .Kind = ControlKind::Button,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 3276, 3528, 1120, 345 },
        .Caption = about_texts::cmdSysInfo,
        .Tab = TabStop::Yes },
    { .Name = "cmdOK",
        .Kind = ControlKind::DefaultButton,
        .Parent = Index(AboutPart::Frame2),
        .Place = { 1890, 3528, 1134, 345 },
        .Caption = about_texts::cmdOK,
        .Tab = TabStop::Yes },
    { .Name = "Text1",
        .Kind = ControlKind::Note,
        .Place = { 378, 1638, 5180, 1652 },
        .Caption = about_texts::ThankYouNote,
        .Tab = TabStop::Yes },
};

inline constexpr WindowDesign AboutDesign {
    .Caption = about_texts::Caption,
    .ClientWidth = 5950,
    .ClientHeight = 4214,
    .Background = SchemeColour::InactiveBorder,
    .Font = &AboutFace,
    .Controls = AboutControls,
};

constexpr const ControlDesign& Design(AboutPart Part) { return AboutControls[Index(Part)]; }

// A row moved or renamed without its handle stops the build here, before
// either toolkit reaches a control by the wrong row.
static_assert(RowIs(AboutControls, Index(AboutPart::Frame2), "Frame2")
    && RowIs(AboutControls, Index(AboutPart::Frame1), "Frame1")
    && RowIs(AboutControls, Index(AboutPart::Image1), "Image1")
    && RowIs(AboutControls, Index(AboutPart::Label1), "Label1")
    && RowIs(AboutControls, Index(AboutPart::Label2), "Label2")
    && RowIs(AboutControls, Index(AboutPart::Label3), "Label3")
    && RowIs(AboutControls, Index(AboutPart::Label4), "Label4")
    && RowIs(AboutControls, Index(AboutPart::Image2), "Image2")
    && RowIs(AboutControls, Index(AboutPart::cmdSysInfo), "cmdSysInfo")
    && RowIs(AboutControls, Index(AboutPart::cmdOK), "cmdOK")
    && RowIs(AboutControls, Index(AboutPart::Text1), "Text1"));

} // namespace fettarola::forms
