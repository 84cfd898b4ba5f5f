// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a window is described to the toolkits that draw it, without naming
// any: each control's kind, name, place in twips, texts, whether Tab stops
// on it and its face; the window's client size, colours and face. The Qt and
// the Win32 windows each turn one description into their own controls, so a
// control moved by a twip moves in one place.

#include <cstddef>
#include <span>
#include <string_view>

namespace fettarola::forms {

// Twips: 1440 to the inch, 15 to a pixel at 96 dpi.
struct TwipsRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

enum class ControlKind {
    Frame, // a group box with a caption; it may hold other controls
    TextBox, // one line the user types into
    Button,
    DefaultButton, // the button Enter presses wherever the focus stands
    SizeList, // a list with a field the user may also type into
    Label, // one line, cut at its right edge, never wrapped
    Picture,
    Note, // lines of text with a vertical scroll bar
};

enum class TabStop { No, Yes };
enum class FontWeight { Normal, Bold };
enum class PictureSource { None, ProgramIcon, ExampleLogo };
enum class PictureBorder { None, Line };

// Colours by their part in the classic scheme; each toolkit takes its own
// nearest.
enum class SchemeColour {
    Default, // the toolkit's own for the control
    InactiveCaptionText, // the button face, in the classic scheme
    InactiveBorder, // likewise
    ButtonHighlight,
};

struct FontDesign {
    // Where the face is missing the toolkit takes the nearest it has.
    const char* Face = "";
    double Points = 0;
    FontWeight Weight = FontWeight::Normal;
};

// A size list drops down this many entries at a time.
inline constexpr int DroppedEntries = 10;

// The control stands on the window, not in a frame.
inline constexpr int OnWindow = -1;

struct ControlDesign {
    // Its name in both toolkits: Qt's object name, the Win32 code's field.
    const char* Name = "";
    ControlKind Kind = ControlKind::Label;
    // The frame it stands in, by its index in the window's controls.
    int Parent = OnWindow;
    // From its parent's top-left corner.
    TwipsRect Place;
    // UTF-8; lines end in "\n".
    const char* Caption = "";
    const char* Tip = nullptr;
    TabStop Tab = TabStop::No;
    // nullptr: the window's face.
    const FontDesign* Font = nullptr;
    PictureSource Picture = PictureSource::None;
    PictureBorder Border = PictureBorder::None;
};

struct WindowDesign {
    const char* Caption = "";
    // The client area, in twips.
    int ClientWidth = 0;
    int ClientHeight = 0;
    SchemeColour Background = SchemeColour::Default;
    // The background of the boxes the user types into.
    SchemeColour Boxes = SchemeColour::Default;
    // nullptr: the toolkit's face for dialogs.
    const FontDesign* Font = nullptr;
    // In the order Tab walks them; the first Tab stops on has the focus
    // when the window opens.
    std::span<const ControlDesign> Controls;
};

// Where a control stands from the corner of the window's client area: its
// own place moved by its frames' corners.
constexpr TwipsRect PlaceOnClient(const WindowDesign& Window, std::size_t Index)
{
    TwipsRect Place = Window.Controls[Index].Place;
    for (int Parent = Window.Controls[Index].Parent; Parent != OnWindow;
         Parent = Window.Controls[std::size_t(Parent)].Parent) {
        Place.Left += Window.Controls[std::size_t(Parent)].Place.Left;
        Place.Top += Window.Controls[std::size_t(Parent)].Place.Top;
    }
    return Place;
}

// Whether the row at Index of Rows bears Name: how a window's description
// holds the handles its code reaches controls by to the rows they stand for.
constexpr bool RowIs(std::span<const ControlDesign> Rows, std::size_t Index, std::string_view Name)
{
    return Index < Rows.size() && Rows[Index].Name == Name;
}

// Where every window opens, on either toolkit: its frame, title bar and
// borders included, in the middle of the part of its screen that panels
// leave free. One axis at a time: the frame's first pixel, for an area of
// AreaLength pixels from AreaStart and a frame FrameLength long.
constexpr int CentredStart(int AreaStart, int AreaLength, int FrameLength)
{
    return AreaStart + (AreaLength - FrameLength) / 2;
}

// The control that has the focus when the window opens.
constexpr std::size_t FirstTabStop(const WindowDesign& Window)
{
    for (std::size_t Index = 0; Index < Window.Controls.size(); ++Index)
        if (Window.Controls[Index].Tab == TabStop::Yes) return Index;
    return 0;
}

} // namespace fettarola::forms
