#include "about/frm_about.h"

#include "about/about_texts.h"
#include "qthost/twips.h"
#include "resources/example_logo.xpm"
#include "resources/fettarola.xpm"
#include "sysinfo/sys_info.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fettarola {

namespace {

constexpr int ClientWidth = 5950;
constexpr int ClientHeight = 4214;

// The classic face where there is one, else the nearest this machine has.
QStringList FontFamilies()
{
    return { QString::fromUtf8(about_texts::TitleFace), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif") };
}

} // namespace

frmAbout::frmAbout(HostServices& Host, WindowServices& Window, const std::string& RegistryFile)
    : QDialog(nullptr,
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , m_Host(Host)
    , m_Window(Window)
    , m_SystemRegistry(RegistryFile)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A tool window keeps out of the taskbar, but Qt would also let the
    // program end while it is open: it counts as one of the program's
    // windows.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowTitle(QString::fromUtf8(about_texts::Caption));
    setWindowIcon(QIcon(QPixmap(FettarolaIconXpm)));
    CreateControls();
    PlaceControls();
}

void frmAbout::CreateControls()
{
    // The box is laid out in twips for the classic 8-point face: in the
    // desktop's larger default font its labels and buttons would be cut.
    QFont Face(FontFamilies());
    Face.setPointSizeF(8);
    setFont(Face);

    // Frames and labels wear the colour of inactive window borders, which
    // in the classic scheme is the button face.
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
    setPalette(Colours);
    setAutoFillBackground(true);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Image1 = new QLabel(Frame2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(FettarolaIconXpm));
    Label1 = new QLabel(QString::fromUtf8(about_texts::Label1), Frame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont Title(FontFamilies());
    Title.setPointSizeF(about_texts::TitlePoints);
    Title.setBold(true);
    Label1->setFont(Title);
    Label2 = new QLabel(QString::fromUtf8(about_texts::Label2), Frame2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QString::fromUtf8(about_texts::Label3), Frame2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QString::fromUtf8(about_texts::Label4), Frame2);
    Label4->setObjectName(QStringLiteral("Label4"));
    Frame1 = new QGroupBox(QString::fromUtf8(about_texts::Frame1), Frame2);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setToolTip(QString::fromUtf8(about_texts::Frame1Tooltip));
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap(ExampleLogoXpm));
    Image2->setFrameShape(QFrame::Box);
    Image2->setAlignment(Qt::AlignCenter);

    Text1 = new QPlainTextEdit(QString::fromUtf8(about_texts::ThankYouNote), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab go on to the buttons, and Enter presses "OK", as in
    // the rest of the box: the note never traps the keyboard.
    Text1->setTabChangesFocus(true);
    Text1->installEventFilter(this);
    cmdOK = new QPushButton(QString::fromUtf8(about_texts::cmdOK), Frame2);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QString::fromUtf8(about_texts::cmdSysInfo), Frame2);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    for (QLabel* Picture : { Image1, Label1, Label2, Label3, Label4, Image2 })
        Picture->setFocusPolicy(Qt::NoFocus);
    setTabOrder(cmdSysInfo, cmdOK);
    setTabOrder(cmdOK, Text1);

    // The box opens with the focus on "&System Info...", so Enter starts it.
    cmdSysInfo->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::PlaceControls()
{
    PlaceInTwips(Frame2, 0, 0, 5936, 4172);
    PlaceInTwips(Image1, 126, 126, 448, 448);
    Image1->setScaledContents(true);
    PlaceInTwips(Label1, 630, 126, 2030, 392);
    PlaceInTwips(Label2, 630, 504, 3164, 266);
    PlaceInTwips(Label3, 630, 756, 3164, 266);
    PlaceInTwips(Label4, 630, 1008, 3164, 266);
    PlaceInTwips(Frame1, 3906, 252, 1652, 770);
    PlaceInTwips(Image2, 252, 252, 1148, 392);
    PlaceInTwips(Text1, 378, 1638, 5180, 1652);
    PlaceInTwips(cmdOK, 1890, 3528, 1134, 345);
    PlaceInTwips(cmdSysInfo, 3276, 3528, 1120, 345);
    Text1->raise();
    setFixedSize(SizeInTwips(this, ClientWidth, ClientHeight));
}

void frmAbout::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous()) CentreOnScreen(this);
}

bool frmAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Text1 && Event->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
        if (Enter && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void frmAbout::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::WindowStateChange && m_MainWindowGone && isMinimized()) close();
}

void frmAbout::ShowInFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmAbout::MainWindowClosed()
{
    m_MainWindowGone = true;
    if (isMinimized()) close();
}

void frmAbout::keyPressEvent(QKeyEvent* Event)
{
    // Esc anywhere in the box is "OK", as the cancel button.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(m_Host, m_Window, m_SystemRegistry);
    // After "Informazioni sul sistema non disponibili" the window manager
    // may hand the focus to the main window underneath: Esc and Enter
    // belong to this box. A tool that started takes the focus later on.
    if (isVisible()) activateWindow();
}

} // namespace fettarola
