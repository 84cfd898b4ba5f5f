#include "mainwindow/form1.h"

#include "about/frm_about.h"
#include "commands/command_texts.h"
#include "commands/piece_size.h"
#include "engine/piece_header.h"
#include "mainwindow/close_requests.h"
#include "mainwindow/modulo1.h"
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

// Client area of the window, in twips.
constexpr int ClientWidth = 3542;
constexpr int ClientHeight = 2058;

QString Trimmed(QString Text)
{
    qsizetype First = 0;
    while (First < Text.size() && Text[First] == u' ')
        ++First;
    qsizetype Last = Text.size();
    while (Last > First && Text[Last - 1] == u' ')
        --Last;
    return Text.mid(First, Last - First);
}

std::string ToString(std::string_view Text) { return std::string(Text); }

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
    , m_Engine(Engine)
    , m_RegistryFile(std::move(RegistryFile))
{
    setWindowTitle(QStringLiteral("Fettarola"));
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

    Frame2 = new QGroupBox(QStringLiteral("Seleziona il file"), Client);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Text1 = new QLineEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setToolTip(QStringLiteral("Seleziona il file da suddividere o da ricomporre"));
    // Form_Load writes the buttons' captions.
    Command1 = new QPushButton(Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(
        QStringLiteral("Clicca qui per cercare il file da suddividere o da ricomporre"));
    Command2 = new QPushButton(Client);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Clicca qui per iniziare la suddivisione"));
    Command3 = new QPushButton(Client);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(QStringLiteral("Clicca qui per riassemblare il file"));
    Frame3 = new QGroupBox(QStringLiteral("Seleziona le dimensioni"), Client);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Combo1 = new QComboBox(Frame3);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setToolTip(QStringLiteral("Seleziona la grandezza dei nuovi files"));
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
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSeleziona = mnuFile->addAction(QStringLiteral("Seleziona File"));
    mnuSuddividi = mnuFile->addAction(QStringLiteral("Suddividi"));
    mnuUnisci = mnuFile->addAction(QStringLiteral("Unisci"));
    mnuChiudi = mnuFile->addAction(QStringLiteral("Chiudi"));
    QMenu* mnuInfo = menuBar()->addMenu(QStringLiteral("&?"));
    mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
    mnuAbout = mnuInfo->addAction(QStringLiteral("&Informazioni su.."));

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
        Combo1->addItem(QString::number(Size) + QStringLiteral(" Kb"));
        Combo1->setItemData(Combo1->count() - 1, Size);
    }
    Combo1->setCurrentIndex(Combo1->count() - 1);
    Command1->setText(QStringLiteral("CERCA"));
    Command2->setText(QStringLiteral("Suddividi"));
    Command3->setText(QStringLiteral("Unisci"));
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
    const bool Outermost = !m_Busy;
    m_Busy = true;
    Body();
    if (!Outermost) return;
    m_Busy = false;
    m_Window.FlushCaption();
    if (m_CloseWaiting) {
        m_CloseWaiting = false;
        close();
    }
}

bool Form1::HoldCloseRequest()
{
    // The window manager's close is taken as user input and waits, during
    // the command, until a message box of the command opens; Qt then drops
    // it, for the window is blocked by the box.
    if (!m_Busy) return false;
    m_CloseWaiting = true;
    return true;
}

void Form1::closeEvent(QCloseEvent* Event)
{
    // A split or join runs inside a command and redraws as it goes: a
    // close asked for meanwhile is carried out once the command returns.
    if (m_Busy) {
        m_CloseWaiting = true;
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

bool Form1::CheckForFile()
{
    Text1->setText(Trimmed(Text1->text()));
    if (Text1->text().isEmpty()) {
        m_Host.ShowMessage(ToString(texts::NoFileChosen), MessageKind::WarningMessage,
            ToString(texts::NoFileChosenTitle));
        return false;
    }
    if (!m_Window.FileExists(BoxText())) {
        m_Host.ShowMessage(
            ToString(texts::FileMissingBefore) + BoxText() + ToString(texts::FileMissingAfter),
            MessageKind::WarningMessage, ToString(texts::FileMissingTitle));
        return false;
    }
    return true;
}

std::string Form1::ChooseIntoBox()
{
    std::string Filter(texts::ChooserFilter);
    const std::string Chosen
        = ShowOpenDialog(m_Host, m_Window, Filter, ToString(texts::ChooserTitle), {}, this);
    if (!Chosen.empty()) SetBoxText(Chosen);
    return Chosen;
}

void Form1::Command1_Click()
{
    const std::string Chosen = ChooseIntoBox();
    if (!EndsInFirstPiece(BoxText()))
        SetBoxText(Chosen);
    else
        m_Engine.AssembleFile(m_Host, BoxText());
}

void Form1::mnuSeleziona_Click() { ChooseIntoBox(); }

std::optional<std::int64_t> Form1::ChosenPieceSize()
{
    const int Index = Combo1->currentIndex();
    if (Index >= 0 && Combo1->currentText() == Combo1->itemText(Index))
        return std::int64_t(Combo1->itemData(Index).toInt()) * 1024;
    // The user typed into the list: a size written as the list writes them,
    // or with a unit as the command line takes it, is taken; anything else
    // is refused before the split starts.
    if (const auto Typed = ParsePieceSize(Combo1->currentText().toStdString())) return Typed;
    m_Host.ShowMessage(ToString(texts::InvalidSize), MessageKind::WarningMessage,
        ToString(texts::InvalidSizeTitle));
    return std::nullopt;
}

void Form1::Split(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    const std::string Filename = BoxText();
    const auto PieceSize = ChosenPieceSize();
    if (!PieceSize) return;
    const CommandResult Result = SplitCommand(m_Host, m_Engine, Filename, *PieceSize, From);
    m_Host.ShowMessage(Result.Message, MessageKind::PlainMessage);
}

void Form1::Join(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    const CommandResult Result = JoinCommand(m_Host, m_Engine, BoxText(), From);
    if (!Result.Message.empty()) m_Host.ShowMessage(Result.Message, MessageKind::PlainMessage);
}

void Form1::Command2_Click() { Split(Entry::Button); }
void Form1::mnuSuddividi_Click() { Split(Entry::Menu); }
void Form1::Command3_Click() { Join(Entry::Button); }
void Form1::mnuUnisci_Click() { Join(Entry::Menu); }
void Form1::mnuChiudi_Click() { close(); }
void Form1::mnuAbout_Click()
{
    if (!About) About = new frmAbout(m_Host, m_Window, m_RegistryFile);
    About->ShowInFront();
}

} // namespace fettarola
