#pragma once

// Where both windows stand: places and sizes given in twips, 1440 to the
// inch, converted with the screen's logical dpi, and centring on the screen.

#include <QSize>

class QWidget;

namespace fettarola {

// 15 twips make a pixel at 96 dpi.
int TwipsToPixels(int Twips, int Dpi);

// Sets Control's geometry within its parent from twips.
void PlaceInTwips(QWidget* Control, int Left, int Top, int Width, int Height);

// A size in twips, in pixels for Window's screen.
QSize SizeInTwips(const QWidget* Window, int Width, int Height);

// Moves Window, frame included, to the middle of the screen.
void CentreOnScreen(QWidget* Window);

} // namespace fettarola
