#include "mainwindow/form1.h"

#include "about/frm_about.h"
#include "engine/assemble_file.h"
#include "commands/command_texts.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "mainwindow/close_requests.h"
#include "mainwindow/modulo1.h"
#include "mainwindow/twips.h"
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
constexpr int SmallestTypedSize = 10;
constexpr int LargestTypedSize = 2097151;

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

// A size typed in the list's own form: "700 Kb", "700 kb" or "700".
std::optional<std::int32_t> ParseTypedSize(const QString& Typed)
{
    QString Text = Trimmed(Typed);
    if (Text.endsWith(u"kb", Qt::CaseInsensitive)) Text = Trimmed(Text.chopped(2));
    if (Text.isEmpty() || Text.size() > 7) return std::nullopt;
    std::int32_t Value = 0;
    for (const QChar Digit : Text) {
        if (Digit < u'0' || Digit > u'9') return std::nullopt;
        Value = Value * 10 + (Digit.unicode() - u'0');
    }
    if (Value < SmallestTypedSize || Value > LargestTypedSize) return std::nullopt;
    return Value;
}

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

bool PieceEngine::SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize)
{
    return fettarola::SplitFile(Host, Filename, FileSize);
}

bool PieceEngine::AssembleFile(HostServices& Host, const std::string& Filename)
{
    return fettarola::AssembleFile(Host, Filename);
}

Form1::Form1(
    HostServices& Host, WindowServices& Window, PieceEngine& Engine, std::string RegistryFile)
    : QMainWindow(nullptr,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , Host(Host)
    , Window(Window)
    , Engine(Engine)
    , RegistryFile(std::move(RegistryFile))
{
    setWindowTitle(QStringLiteral("Fettarola"));
    setWindowIcon(QIcon(QPixmap(FettarolaIconXpm)));
    createControls();
    createMenus();
    placeControls();
    Form_Load();
    CloseRequests = WatchCloseRequests(*this, [this] { return HoldCloseRequest(); });
}

Form1::~Form1() = default;

void Form1::createControls()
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
    Command1 = new QPushButton(QStringLiteral("CERCA"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(
        QStringLiteral("Clicca qui per cercare il file da suddividere o da ricomporre"));
    Command2 = new QPushButton(QStringLiteral("Suddividi"), Client);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Clicca qui per iniziare la suddivisione"));
    Command3 = new QPushButton(QStringLiteral("Unisci"), Client);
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

void Form1::createMenus()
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

void Form1::placeControls()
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
    for (int Size = 100; Size <= 1900; Size += 100) {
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
    const bool Outermost = !Busy;
    Busy = true;
    Body();
    if (!Outermost) return;
    Busy = false;
    Window.FlushCaption();
    if (CloseWaiting) {
        CloseWaiting = false;
        close();
    }
}

bool Form1::HoldCloseRequest()
{
    // The window manager's close is taken as user input and waits, during
    // the command, until a message box of the command opens; Qt then drops
    // it, for the window is blocked by the box.
    if (!Busy) return false;
    CloseWaiting = true;
    return true;
}

void Form1::closeEvent(QCloseEvent* Event)
{
    // A split or join runs inside a command and redraws as it goes: a
    // close asked for meanwhile is carried out once the command returns.
    if (Busy) {
        CloseWaiting = true;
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
        Host.ShowMessage(ToString(texts::NoFileChosen), MessageKind::WarningMessage,
            ToString(texts::NoFileChosenTitle));
        return false;
    }
    if (!Host.FileExists(BoxText())) {
        Host.ShowMessage(
            ToString(texts::FileMissingBefore) + BoxText() + ToString(texts::FileMissingAfter),
            MessageKind::WarningMessage, ToString(texts::FileMissingTitle));
        return false;
    }
    return true;
}

void Form1::Command1_Click()
{
    std::string Filter(texts::ChooserFilter);
    const std::string Chosen
        = ShowOpenDialog(Host, Window, Filter, ToString(texts::ChooserTitle), {}, this);
    if (!Chosen.empty()) SetBoxText(Chosen);
    if (!EndsInFirstPiece(BoxText()))
        SetBoxText(Chosen);
    else
        Engine.AssembleFile(Host, BoxText());
}

void Form1::mnuSeleziona_Click()
{
    std::string Filter(texts::ChooserFilter);
    const std::string Chosen
        = ShowOpenDialog(Host, Window, Filter, ToString(texts::ChooserTitle), {}, this);
    if (!Chosen.empty()) SetBoxText(Chosen);
}

std::optional<std::int32_t> Form1::ChosenFileSize()
{
    const int Index = Combo1->currentIndex();
    if (Index >= 0 && Combo1->currentText() == Combo1->itemText(Index))
        return Combo1->itemData(Index).toInt();
    // The user typed into the list: a size written as the list writes
    // them is taken, anything else is refused before the split starts.
    if (const auto Typed = ParseTypedSize(Combo1->currentText())) return Typed;
    Host.ShowMessage(ToString(texts::InvalidSize), MessageKind::WarningMessage,
        ToString(texts::InvalidSizeTitle));
    return std::nullopt;
}

void Form1::Split(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    const std::string Filename = BoxText();
    const auto FileSize = ChosenFileSize();
    if (!FileSize) return;
    const bool Done = Engine.SplitFile(Host, Filename, *FileSize);
    const std::string_view Success
        = From == Entry::Button ? texts::SplitDoneButton : texts::SplitDoneMenu;
    Host.ShowMessage(ToString(Done ? Success : texts::SplitFailed), MessageKind::PlainMessage);
}

void Form1::Join(Entry From)
{
    if (!CheckForFile()) Command1_Click();
    if (!EndsInFirstPiece(BoxText())) {
        Host.ShowMessage(
            ToString(From == Entry::Button ? texts::WrongNameButton : texts::WrongNameMenu),
            MessageKind::WarningMessage, ToString(texts::WrongNameTitle));
        return;
    }
    const bool Done = Engine.AssembleFile(Host, BoxText());
    const std::string_view Success
        = From == Entry::Button ? texts::JoinDoneButton : texts::JoinDoneMenu;
    Host.ShowMessage(ToString(Done ? Success : texts::JoinFailed), MessageKind::PlainMessage);
}

void Form1::Command2_Click() { Split(Entry::Button); }
void Form1::mnuSuddividi_Click() { Split(Entry::Menu); }
void Form1::Command3_Click() { Join(Entry::Button); }
void Form1::mnuUnisci_Click() { Join(Entry::Menu); }
void Form1::mnuChiudi_Click() { close(); }
void Form1::mnuAbout_Click()
{
    if (!About) About = new frmAbout(Host, RegistryFile);
    About->ShowInFront();
}

} // namespace fettarola
