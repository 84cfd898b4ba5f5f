// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow/form1.h"

#include "about/frm_about.h"
#include "host/user_text.h"
#include "mainwindow/close_requests.h"
#include "qthost/designed_controls.h"
#include "qthost/twips.h"
#include "resources/fettarola.xpm"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

namespace fettarola {

namespace {

QString Text(const char* Utf8) { return QString::fromUtf8(Utf8); }

// The first local file among dropped URLs, as the bytes of its path: the
// URL's percent-encoded path is decoded straight to bytes, so a name that
// is not UTF-8 comes through unchanged.
std::optional<std::string> DroppedFile(const QMimeData* Data)
{
    if (Data == nullptr || !Data->hasUrls()) return std::nullopt;
    for (const QUrl& Url : Data->urls()) {
        if (!Url.isLocalFile() || !(Url.host().isEmpty() || Url.host() == u"localhost")) continue;
        const QByteArray Path
            = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
        if (!Path.isEmpty()) return Path.toStdString();
    }
    return std::nullopt;
}

} // namespace

Form1::Form1(
    HostServices& Host, WindowServices& Window, PieceEngine& Engine, std::string RegistryFile)
    : QMainWindow(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_Host(Host)
    , m_Window(Window)
    , m_RegistryFile(std::move(RegistryFile))
    , m_Procedures(*this, Host, Window, Engine)
{
    setWindowTitle(UserQString(forms::Form1Design.Caption));
    setWindowIcon(QIcon(QPixmap(FettarolaIconXpm)));
    CreateControls();
    CreateMenus();
    adjustSize();
    setFixedSize(size());
    Form_Load();
    m_CloseRequests = WatchCloseRequests(*this, [this] { return HoldCloseRequest(); });
}

Form1::~Form1() = default;

void Form1::CreateControls()
{
    using forms::Form1Control;
    auto* Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);
    const std::vector<QWidget*> Controls = MakeDesignedControls(this, Client, forms::Form1Design);
    const auto Control = [&Controls](Form1Control Which) { return Controls[forms::Index(Which)]; };
    Frame2 = static_cast<QGroupBox*>(Control(Form1Control::Frame2));
    Text1 = static_cast<QLineEdit*>(Control(Form1Control::Text1));
    Command1 = static_cast<QPushButton*>(Control(Form1Control::Command1));
    Command2 = static_cast<QPushButton*>(Control(Form1Control::Command2));
    Command3 = static_cast<QPushButton*>(Control(Form1Control::Command3));
    Frame3 = static_cast<QGroupBox*>(Control(Form1Control::Frame3));
    Combo1 = static_cast<QComboBox*>(Control(Form1Control::Combo1));
    Client->setFixedSize(
        SizeInTwips(this, forms::Form1Design.ClientWidth, forms::Form1Design.ClientHeight));

    for (const Form1Control Which :
        { Form1Control::Command1, Form1Control::Command2, Form1Control::Command3 }) {
        auto* Button = static_cast<QPushButton*>(Control(Which));
        Button->installEventFilter(this);
        connect(Button, &QPushButton::clicked, this,
            [this, Click = forms::ButtonProcedure(Which)] { RunProcedure(Click); });
    }
    // A file dropped anywhere on the window, the boxes included, goes to
    // the name box as a path; the boxes still take dropped text.
    setAcceptDrops(true);
    Text1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);
}

void Form1::CreateMenus()
{
    // The entries as Form1MenuEntry counts them.
    std::vector<QAction*> Entries;
    for (const forms::MenuDesign& Design : forms::Form1Menus) {
        QMenu* Menu = menuBar()->addMenu(UserQString(Design.Caption));
        Menu->setObjectName(Text(Design.Name));
        for (const forms::MenuEntryDesign& Entry : Design.Entries) {
            QAction* Action = Menu->addAction(UserQString(Entry.Caption));
            Action->setObjectName(Text(Entry.Name));
            Entries.push_back(Action);
            switch (Entry.Command) {
            case forms::WindowCommand::SharedProcedure:
                connect(Action, &QAction::triggered, this,
                    [this, Click = Entry.Click] { RunProcedure(Click); });
                break;
            case forms::WindowCommand::Close:
                connect(Action, &QAction::triggered, this, [this] { mnuChiudi_Click(); });
                break;
            case forms::WindowCommand::ShowAbout:
                connect(Action, &QAction::triggered, this, [this] { mnuAbout_Click(); });
                break;
            }
        }
    }
    using forms::Form1MenuEntry;
    const auto Entry = [&Entries](Form1MenuEntry Which) { return Entries[forms::Index(Which)]; };
    mnuSeleziona = Entry(Form1MenuEntry::mnuSeleziona);
    mnuSuddividi = Entry(Form1MenuEntry::mnuSuddividi);
    mnuUnisci = Entry(Form1MenuEntry::mnuUnisci);
    mnuChiudi = Entry(Form1MenuEntry::mnuChiudi);
    mnuAbout = Entry(Form1MenuEntry::mnuAbout);
}

void Form1::Form_Load()
{
    Text1->setText(QString());
    for (const forms::SizeEntry& Entry : forms::SizeEntries(Translated(form_texts::SizeUnit)))
        Combo1->addItem(QString::fromStdString(Entry.Text), Entry.Kilobytes);
    Combo1->setCurrentIndex(forms::DefaultSizeEntry);
    Command1->setText(UserQString(forms::Design(forms::Form1Control::Command1).Caption));
    Command2->setText(UserQString(forms::Design(forms::Form1Control::Command2).Caption));
    Command3->setText(UserQString(forms::Design(forms::Form1Control::Command3).Caption));
    Text1->setFocus();
}

void Form1::ShowCentred()
{
    CentreOnScreen(this);
    show();
    Text1->setFocus();
}

void Form1::RunProcedure(forms::Procedure Click)
{
    if (m_Procedures.Run([this, Click] { (m_Procedures.*Click)(); })) close();
}

bool Form1::HoldCloseRequest()
{
    // The window manager's close is taken as user input and waits, during
    // the command, until a message box of the command opens; Qt then drops
    // it, for the window is blocked by the box.
    return m_Procedures.HoldClose();
}

void Form1::closeEvent(QCloseEvent* Event)
{
    // A split or join runs inside a command and redraws as it goes: a
    // close asked for meanwhile is carried out once the command returns.
    if (m_Procedures.HoldClose()) {
        Event->ignore();
        return;
    }
    Event->accept();
    if (About) About->MainWindowClosed();
}

void Form1::OpenGivenFile(const std::string& Path)
{
    SetBoxText(Path);
    // A question asked from main would come before the window is there.
    QTimer::singleShot(0, this, [this, Path] { ShowGivenFile(Path); });
}

void Form1::ShowGivenFile(const std::string& Path)
{
    if (m_Procedures.Run([this, &Path] { m_Procedures.OpenGivenFile(Path); })) close();
}

bool Form1::TakeFileDrop(QEvent* Event)
{
    const bool Drag = Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove;
    if (!Drag && Event->type() != QEvent::Drop) return false;
    auto* Drop = static_cast<QDropEvent*>(Event);
    const auto Path = DroppedFile(Drop->mimeData());
    if (!Path) return false;
    // Only the path is read: the drop is a copy (or a link), never the move
    // a file manager may propose, after which it could delete the file.
    const Qt::DropActions Offered = Drop->possibleActions();
    const Qt::DropAction Answer = Offered & Qt::CopyAction ? Qt::CopyAction
        : Offered & Qt::LinkAction                         ? Qt::LinkAction
                                                           : Qt::IgnoreAction;
    if (Answer == Qt::IgnoreAction) return false;
    if (!Drag) SetBoxText(*Path);
    Drop->setDropAction(Answer);
    Drop->accept();
    return true;
}

void Form1::dragEnterEvent(QDragEnterEvent* Event) { TakeFileDrop(Event); }
void Form1::dragMoveEvent(QDragMoveEvent* Event) { TakeFileDrop(Event); }
void Form1::dropEvent(QDropEvent* Event) { TakeFileDrop(Event); }

bool Form1::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == Text1 || Watched == Combo1->lineEdit()) && TakeFileDrop(Event)) return true;
    // Enter presses the button that has the focus, as Space does, though
    // no button is the default one.
    if (Event->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(Watched)) {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
        if (Enter && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!Key->isAutoRepeat()) static_cast<QPushButton*>(Watched)->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

std::string Form1::BoxText() const { return QFile::encodeName(Text1->text()).toStdString(); }

void Form1::SetBoxText(const std::string& Text)
{
    Text1->setText(QFile::decodeName(QByteArray::fromStdString(Text)));
}

int Form1::SelectedSize() const { return Combo1->currentIndex(); }
std::string Form1::SizeItemText(int Index) const { return Combo1->itemText(Index).toStdString(); }
std::int32_t Form1::SizeItemData(int Index) const { return Combo1->itemData(Index).toInt(); }
std::string Form1::SizeFieldText() const { return Combo1->currentText().toStdString(); }
void* Form1::OwnerWindow() const { return static_cast<QWidget*>(const_cast<Form1*>(this)); }

void Form1::mnuChiudi_Click() { close(); }
void Form1::mnuAbout_Click()
{
    if (!About) About = new frmAbout(m_Host, m_Window, m_RegistryFile);
    About->ShowInFront();
}

} // namespace fettarola
