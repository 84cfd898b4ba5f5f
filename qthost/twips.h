// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Where both windows stand: places and sizes given in twips, 1440 to the
// inch, converted with the screen's logical dpi, and centring on the screen.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace fettarola {

// 15 twips make a pixel at 96 dpi.
int TwipsToPixels(int Twips, int Dpi);

// Sets Control's geometry within its parent from twips.
void PlaceInTwips(QWidget* Control, int Left, int Top, int Width, int Height);

// A size in twips, in pixels for Window's screen.
QSize SizeInTwips(const QWidget* Window, int Width, int Height);

// Where a window of Client size, with Frame around it, puts its frame's
// top-left corner for the frame to stand in the middle of Available: the
// rule of every window on either toolkit (forms::CentredStart).
QPoint CentredFramePosition(const QRect& Available, const QSize& Client, const QMargins& Frame);

// Moves Window, frame included, to the middle of the screen. Before the
// window manager has framed it, the frame of another of the program's
// windows stands in for its own; once framed, it is centred again if its
// frame differs.
void CentreOnScreen(QWidget* Window);

} // namespace fettarola
