/*
 * Converts twips (1440 to the inch) into pixels with the widget's own logical dpi, horizontal and
 * vertical apart, to place controls and size windows. Centring moves the whole frame into the
 * primary screen's free area.
 */
#include "mainwindow/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace fettarola {

// At 96 dpi, 1440 twips give 96 pixels, and 100 twips give 6.67, rounded to 7.
int TwipsToPixels(int Twips, int Dpi) { return qRound(Twips * Dpi / 1440.0); }

void PlaceInTwips(QWidget* Control, int Left, int Top, int Width, int Height)
{
    const int DpiX = Control->logicalDpiX();
    const int DpiY = Control->logicalDpiY();
    Control->setGeometry(TwipsToPixels(Left, DpiX), TwipsToPixels(Top, DpiY),
        TwipsToPixels(Width, DpiX), TwipsToPixels(Height, DpiY));
}

QSize SizeInTwips(const QWidget* Window, int Width, int Height)
{
    return { TwipsToPixels(Width, Window->logicalDpiX()),
        TwipsToPixels(Height, Window->logicalDpiY()) };
}

void CentreOnScreen(QWidget* Window)
{
    const QScreen* Screen = QGuiApplication::primaryScreen();
    if (Screen == nullptr) return;
    QRect Frame = Window->frameGeometry();
    Frame.moveCenter(Screen->availableGeometry().center());
    Window->move(Frame.topLeft());
}

} // namespace fettarola
