// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A window's controls made on Qt from its description: each named, placed
// in twips in its frame or on the window, with its caption and tip in the
// user's language, its face, and the Tab order the description gives.

#include "forms/control_design.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <vector>

class QWidget;

namespace fettarola {

// The controls of Design, made as children of Client (the frames' controls
// of their frames), by their index in the description. The window's face
// and colours are set on Window, Client's window.
std::vector<QWidget*> MakeDesignedControls(
    QWidget* Window, QWidget* Client, const forms::WindowDesign& Design);

// One of the descriptions' texts (their char[] are the Italian) in the
// language of the catalogue the program chose.
QString UserQString(const char* Id);

// The face a description names, or the nearest this machine has.
QFont DesignedFont(const forms::FontDesign& Font);

// The colour of the classic scheme, from Palette; invalid for Default.
QColor SchemeColour(const QPalette& Palette, forms::SchemeColour Colour);

} // namespace fettarola
