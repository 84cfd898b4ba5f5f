// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Checks a window made on Qt against its description: every control a child
// of its frame (or of the client area) where the description puts it, at the
// screen's resolution, with its caption and tip in the language of the
// catalogue in use, its face and tab stop.
// Header-only: only the Qt suites include it.

#include "forms/control_design.h"
#include "host/user_text.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace fettarola::testing {

// The text a control shows, whatever its kind.
inline QString ShownText(const QWidget* Control)
{
    if (const auto* Frame = qobject_cast<const QGroupBox*>(Control)) return Frame->title();
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) return Button->text();
    if (const auto* Label = qobject_cast<const QLabel*>(Control)) return Label->text();
    if (const auto* Box = qobject_cast<const QLineEdit*>(Control)) return Box->text();
    if (const auto* Note = qobject_cast<const QPlainTextEdit*>(Control)) return Note->toPlainText();
    return {};
}

// Text in the language of the catalogue in use.
inline QString InUse(const char* Text)
{
    const std::string_view Shown = Translated(Text);
    return QString::fromUtf8(Shown.data(), qsizetype(Shown.size()));
}

// Client: the widget the description's client area is (the window itself,
// or a main window's central widget).
inline void CompareWithDesign(QWidget* Client, const forms::WindowDesign& Design)
{
    const int DpiX = Client->logicalDpiX();
    const int DpiY = Client->logicalDpiY();
    const auto Across = [DpiX](int Twips) { return qRound(Twips * DpiX / 1440.0); };
    const auto Down = [DpiY](int Twips) { return qRound(Twips * DpiY / 1440.0); };
    QCOMPARE(Client->size(), QSize(Across(Design.ClientWidth), Down(Design.ClientHeight)));

    for (const forms::ControlDesign& Designed : Design.Controls) {
        const QString Name = QString::fromUtf8(Designed.Name);
        auto* Control = Client->findChild<QWidget*>(Name);
        QVERIFY2(Control != nullptr, qPrintable(Name));
        const QWidget* Parent = Designed.Parent == forms::OnWindow
            ? Client
            : Client->findChild<QWidget*>(
                QString::fromUtf8(Design.Controls[std::size_t(Designed.Parent)].Name));
        QVERIFY2(Control->parentWidget() == Parent, qPrintable(Name));
        const forms::TwipsRect& Place = Designed.Place;
        QCOMPARE(Control->geometry(),
            QRect(Across(Place.Left), Down(Place.Top), Across(Place.Width), Down(Place.Height)));
        if (Designed.Kind != forms::ControlKind::SizeList) {
            QCOMPARE(ShownText(Control), InUse(Designed.Caption));
        }
        QCOMPARE(Control->toolTip(), Designed.Tip ? InUse(Designed.Tip) : QString());
        const bool Stops = (Control->focusPolicy() & Qt::TabFocus) != 0;
        QVERIFY2(Stops == (Designed.Tab == forms::TabStop::Yes), qPrintable(Name));
        const forms::FontDesign* Font = Designed.Font ? Designed.Font : Design.Font;
        if (Font != nullptr) {
            QCOMPARE(Control->font().families().value(0), QString::fromUtf8(Font->Face));
            QCOMPARE(Control->font().pointSizeF(), Font->Points);
            QCOMPARE(Control->font().bold(), Font->Weight == forms::FontWeight::Bold);
        }
    }
}

} // namespace fettarola::testing
