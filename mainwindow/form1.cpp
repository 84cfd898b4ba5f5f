#include "mainwindow/form1.h"

#include "about/frm_about.h"
#include "commands/form_texts.h"
#include "commands/piece_size.h"
#include "mainwindow/close_requests.h"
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

namespace fettarola {

namespace {

QString Text(const char* Utf8) { return QString::fromUtf8(Utf8); }

// Client area of the window, in twips.
constexpr int ClientWidth = 3542;
constexpr int ClientHeight = 2058;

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
    setWindowTitle(Text(form_texts::Caption));
    setWindowIcon(QIcon(QPixmap(FettarolaIconXpm)));
    CreateControls();
    CreateMenus();
    PlaceControls();
    Form_Load();
    m_CloseRequests = WatchCloseRequests(*this, [this] { return HoldCloseRequest(); });
}

Form1::~Form1() = default;

void Form1::CreateControls()
{
    auto* Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);
    // The window and its two editable boxes wear the colours of the
    // classic scheme: the window that of inactive caption text (the button
    // face), the boxes that of the button highlight.
    QPalette WindowColours = palette();
    WindowColours.setColor(QPalette::Window, WindowColours.color(QPalette::Button));
    setPalette(WindowColours);
    setAutoFillBackground(true);

    Frame2 = new QGroupBox(Text(form_texts::Frame2), Client);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Text1 = new QLineEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setToolTip(Text(form_texts::Text1Tip));
    // Form_Load writes the buttons' captions.
    Command1 = new QPushButton(Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(Text(form_texts::Command1Tip));
    Command2 = new QPushButton(Client);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(Text(form_texts::Command2Tip));
    Command3 = new QPushButton(Client);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(Text(form_texts::Command3Tip));
    Frame3 = new QGroupBox(Text(form_texts::Frame3), Client);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Combo1 = new QComboBox(Frame3);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(Text(form_texts::Combo1Tip));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);

    QPalette BoxColours = Text1->palette();
    BoxColours.setColor(QPalette::Base, BoxColours.color(QPalette::Light));
    Text1->setPalette(BoxColours);
    Combo1->setPalette(BoxColours);
    Combo1->lineEdit()->setPalette(BoxColours);

    for (QPushButton* Button : { Command1, Command2, Command3 }) {
        Button->setAutoDefault(false);
        Button->setDefault(false);
        Button->installEventFilter(this);
    }
    // A file dropped anywhere on the window, the boxes included, goes to
    // the name box as a path; the boxes still take dropped text.
    setAcceptDrops(true);
    Text1->installEventFilter(this);
    Combo1->lineEdit()->installEventFilter(this);

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Combo1);

    connect(Command1, &QPushButton::clicked, this,
        [this] { RunCommand([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this,
        [this] { RunCommand([this] { Command2_Click(); }); });
    connect(Command3, &QPushButton::clicked, this,
        [this] { RunCommand([this] { Command3_Click(); }); });
}

void Form1::CreateMenus()
{
    QMenu* mnuFile = menuBar()->addMenu(Text(form_texts::mnuFile));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSeleziona = mnuFile->addAction(Text(form_texts::mnuSeleziona));
    mnuSuddividi = mnuFile->addAction(Text(form_texts::mnuSuddividi));
    mnuUnisci = mnuFile->addAction(Text(form_texts::mnuUnisci));
    mnuChiudi = mnuFile->addAction(Text(form_texts::mnuChiudi));
    QMenu* mnuInfo = menuBar()->addMenu(Text(form_texts::mnuInfo));
    mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
    mnuAbout = mnuInfo->addAction(Text(form_texts::mnuAbout));

    connect(mnuSeleziona, &QAction::triggered, this,
        [this] { RunCommand([this] { mnuSeleziona_Click(); }); });
    connect(mnuSuddividi, &QAction::triggered, this,
        [this] { RunCommand([this] { mnuSuddividi_Click(); }); });
    connect(mnuUnisci, &QAction::triggered, this,
        [this] { RunCommand([this] { mnuUnisci_Click(); }); });
    connect(mnuChiudi, &QAction::triggered, this, [this] { mnuChiudi_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
}

void Form1::PlaceControls()
{
    PlaceInTwips(Frame2, 126, 0, 3290, 644);
    PlaceInTwips(Text1, 126, 252, 2282, 266);
    PlaceInTwips(Command1, 2394, 252, 770, 266);
    PlaceInTwips(Command2, 126, 1512, 1652, 392);
    PlaceInTwips(Command3, 1890, 1512, 1526, 392);
    PlaceInTwips(Frame3, 126, 756, 3290, 644);
    PlaceInTwips(Combo1, 126, 252, 3038, 294);
    centralWidget()->setFixedSize(SizeInTwips(this, ClientWidth, ClientHeight));
    adjustSize();
    setFixedSize(size());
}

void Form1::Form_Load()
{
    Text1->setText(QString());
    for (int Size = ListSmallestKilobytes; Size <= ListLargestKilobytes;
         Size += ListStepKilobytes) {
        Combo1->addItem(QString::number(Size) + Text(form_texts::SizeUnit));
        Combo1->setItemData(Combo1->count() - 1, Size);
    }
    Combo1->setCurrentIndex(Combo1->count() - 1);
    Command1->setText(Text(form_texts::Command1));
    Command2->setText(Text(form_texts::Command2));
    Command3->setText(Text(form_texts::Command3));
    Text1->setFocus();
}

void Form1::ShowCentred()
{
    CentreOnScreen(this);
    show();
    Text1->setFocus();
}

template <typename Command> void Form1::RunCommand(Command&& Body)
{
    if (m_Procedures.Run(std::forward<Command>(Body))) close();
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

void Form1::ShowGivenFile(const std::string& Path) { SetBoxText(Path); }

bool Form1::TakeFileDrop(QEvent* Event)
{
    const bool Drag = Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove;
    if (!Drag && Event->type() != QEvent::Drop) return false;
    auto* Drop = static_cast<QDropEvent*>(Event);
    const auto Path = DroppedFile(Drop->mimeData());
    if (!Path) return false;
    if (!Drag) SetBoxText(*Path);
    Drop->acceptProposedAction();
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

bool Form1::CheckForFile() { return m_Procedures.CheckForFile(); }
void Form1::Command1_Click() { m_Procedures.Command1_Click(); }
void Form1::mnuSeleziona_Click() { m_Procedures.mnuSeleziona_Click(); }
void Form1::Command2_Click() { m_Procedures.Command2_Click(); }
void Form1::mnuSuddividi_Click() { m_Procedures.mnuSuddividi_Click(); }
void Form1::Command3_Click() { m_Procedures.Command3_Click(); }
void Form1::mnuUnisci_Click() { m_Procedures.mnuUnisci_Click(); }
void Form1::mnuChiudi_Click() { close(); }
void Form1::mnuAbout_Click()
{
    if (!About) About = new frmAbout(m_Host, m_Window, m_RegistryFile);
    About->ShowInFront();
}

} // namespace fettarola
