// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/designed_controls.h"

#include "host/user_text.h"
#include "qthost/twips.h"
#include "resources/example_logo.xpm"
#include "resources/fettarola.xpm"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fettarola {

namespace {

using forms::ControlKind;

QString Text(const char* Utf8) { return QString::fromUtf8(Utf8); }

QPixmap Picture(forms::PictureSource Source)
{
    switch (Source) {
    case forms::PictureSource::ProgramIcon:
        return QPixmap(FettarolaIconXpm);
    case forms::PictureSource::ExampleLogo:
        return QPixmap(ExampleLogoXpm);
    case forms::PictureSource::None:
        break;
    }
    return {};
}

QWidget* MakeControl(const forms::ControlDesign& Control, QWidget* Parent)
{
    switch (Control.Kind) {
    case ControlKind::Frame:
        return new QGroupBox(UserQString(Control.Caption), Parent);
    case ControlKind::TextBox:
        return new QLineEdit(UserQString(Control.Caption), Parent);
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* Button = new QPushButton(UserQString(Control.Caption), Parent);
        // Only the default button answers Enter from elsewhere in the window.
        Button->setDefault(Control.Kind == ControlKind::DefaultButton);
        return Button;
    }
    case ControlKind::SizeList: {
        auto* List = new QComboBox(Parent);
        List->setEditable(true);
        // A size typed into the field is read, never added to the list.
        List->setInsertPolicy(QComboBox::NoInsert);
        List->setMaxVisibleItems(forms::DroppedEntries);
        return List;
    }
    case ControlKind::Label:
        return new QLabel(UserQString(Control.Caption), Parent);
    case ControlKind::Picture: {
        auto* Image = new QLabel(Parent);
        Image->setPixmap(Picture(Control.Picture));
        Image->setAlignment(Qt::AlignCenter);
        if (Control.Border == forms::PictureBorder::Line) Image->setFrameShape(QFrame::Box);
        // The icon fills its place, as the picture control stretches it.
        if (Control.Picture == forms::PictureSource::ProgramIcon) Image->setScaledContents(true);
        return Image;
    }
    case ControlKind::Note: {
        auto* Note = new QPlainTextEdit(UserQString(Control.Caption), Parent);
        Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Note->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab and Shift+Tab go on to the next control: the note never traps
        // the keyboard.
        Note->setTabChangesFocus(true);
        return Note;
    }
    }
    return new QWidget(Parent);
}

} // namespace

QString UserQString(const char* Id)
{
    const std::string_view Shown = Translated(Id);
    return QString::fromUtf8(Shown.data(), qsizetype(Shown.size()));
}

QFont DesignedFont(const forms::FontDesign& Font)
{
    QFont Face(QStringList { Text(Font.Face), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif") });
    Face.setPointSizeF(Font.Points);
    Face.setBold(Font.Weight == forms::FontWeight::Bold);
    return Face;
}

QColor SchemeColour(const QPalette& Palette, forms::SchemeColour Colour)
{
    switch (Colour) {
    case forms::SchemeColour::InactiveCaptionText:
    case forms::SchemeColour::InactiveBorder:
        return Palette.color(QPalette::Button);
    case forms::SchemeColour::ButtonHighlight:
        return Palette.color(QPalette::Light);
    case forms::SchemeColour::Default:
        break;
    }
    return {};
}

std::vector<QWidget*> MakeDesignedControls(
    QWidget* Window, QWidget* Client, const forms::WindowDesign& Design)
{
    if (Design.Font != nullptr) Window->setFont(DesignedFont(*Design.Font));
    const QColor Background = SchemeColour(Window->palette(), Design.Background);
    if (Background.isValid()) {
        QPalette Colours = Window->palette();
        Colours.setColor(QPalette::Window, Background);
        Window->setPalette(Colours);
        Window->setAutoFillBackground(true);
    }
    const QColor Boxes = SchemeColour(Window->palette(), Design.Boxes);

    std::vector<QWidget*> Controls;
    QWidget* LastStop = nullptr;
    for (const forms::ControlDesign& Control : Design.Controls) {
        QWidget* Parent
            = Control.Parent == forms::OnWindow ? Client : Controls[std::size_t(Control.Parent)];
        QWidget* Made = MakeControl(Control, Parent);
        Made->setObjectName(Text(Control.Name));
        if (Control.Tip != nullptr) Made->setToolTip(UserQString(Control.Tip));
        if (Control.Font != nullptr) Made->setFont(DesignedFont(*Control.Font));
        PlaceInTwips(
            Made, Control.Place.Left, Control.Place.Top, Control.Place.Width, Control.Place.Height);
        const bool Typed
            = Control.Kind == ControlKind::TextBox || Control.Kind == ControlKind::SizeList;
        if (Typed && Boxes.isValid()) {
            QPalette Colours = Made->palette();
            Colours.setColor(QPalette::Base, Boxes);
            Made->setPalette(Colours);
            if (auto* List = qobject_cast<QComboBox*>(Made)) List->lineEdit()->setPalette(Colours);
        }
        if (Control.Tab == forms::TabStop::Yes) {
            if (LastStop != nullptr) QWidget::setTabOrder(LastStop, Made);
            LastStop = Made;
        } else if (Control.Kind != ControlKind::Frame) {
            Made->setFocusPolicy(Qt::NoFocus);
        }
        Controls.push_back(Made);
    }
    return Controls;
}

} // namespace fettarola
