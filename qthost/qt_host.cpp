// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/qt_host.h"

#include "system/launch.h"
#include "system/system_files.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

namespace fettarola {

namespace {

QString FromBytes(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// Writes Text and a NUL at the start of Buffer when they fit in Limit
// bytes, the NUL excluded.
bool PutInBuffer(std::string& Buffer, const QByteArray& Text, std::uint32_t Limit)
{
    if (std::size_t(Text.size()) >= Limit || std::size_t(Text.size()) >= Buffer.size())
        return false;
    Buffer.replace(0, std::size_t(Text.size()), Text.constData(), std::size_t(Text.size()));
    Buffer[std::size_t(Text.size())] = '\0';
    return true;
}

} // namespace

QStringList NameFiltersFromList(const std::string& Filter)
{
    // The list ends at the first empty entry, or where the text ends.
    QStringList Entries;
    std::size_t At = 0;
    while (At < Filter.size() && Filter[At] != '\0') {
        const std::size_t End = std::min(Filter.find('\0', At), Filter.size());
        Entries << FromBytes(Filter.substr(At, End - At));
        At = End + 1;
    }
    QStringList Result;
    for (qsizetype Entry = 0; Entry + 1 < Entries.size(); Entry += 2) {
        QStringList Patterns = Entries[Entry + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& Pattern : Patterns) {
            Pattern = Pattern.trimmed();
            if (Pattern == u"*.*") Pattern = QStringLiteral("*");
        }
        Result << Entries[Entry] + QStringLiteral(" (") + Patterns.join(u' ') + u')';
    }
    return Result;
}

int TitleBarWidth(const QString& Title, const QFont& Font)
{
    // Window managers draw titles in a face of their own, often bold and
    // larger than the box's, and put an icon and up to three buttons beside
    // it, each about as wide as the bar is tall.
    QFont TitleFace(Font);
    TitleFace.setBold(true);
    if (TitleFace.pointSizeF() > 0) TitleFace.setPointSizeF(TitleFace.pointSizeF() * 1.2);
    const QFontMetrics Metrics(TitleFace);
    const int Bar = Metrics.height() + 8;
    return Metrics.horizontalAdvance(Title) + 5 * Bar;
}

QtHost::QtHost(Clock Now, FileServices* Files)
    : m_Pacing(
        std::move(Now), [this](const std::string& Caption) { DrawCaption(Caption); },
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); })
    , m_SystemFiles(Files != nullptr ? nullptr : MakeSystemFiles())
    , m_Files(Files != nullptr ? Files : m_SystemFiles.get())
{
}

std::unique_ptr<QMessageBox> CreateMessageBox(
    const std::string& Text, MessageKind Kind, const std::string& Title, QWidget* Owner)
{
    auto Box = std::make_unique<QMessageBox>(Owner);
    Box->setWindowTitle(FromBytes(Title.empty() ? std::string(ApplicationTitle) : Title));
    Box->setTextFormat(Qt::PlainText);
    Box->setText(FromBytes(Text));
    switch (Kind) {
    case MessageKind::PlainMessage:
        Box->setIcon(QMessageBox::NoIcon);
        Box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::WarningMessage:
        Box->setIcon(QMessageBox::Warning);
        Box->setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::ConfirmQuestion:
        Box->setIcon(QMessageBox::Question);
        Box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        Box->setDefaultButton(QMessageBox::No);
        Box->setEscapeButton(QMessageBox::No);
        break;
    }
    // The box sizes itself to its text, and a short text left the title
    // cut to "F… 0": the button row, which spans the box, keeps it wide
    // enough for the whole title.
    if (auto* Buttons = Box->findChild<QDialogButtonBox*>()) {
        const QMargins Margins = Box->layout()->contentsMargins();
        Buttons->setMinimumWidth(
            TitleBarWidth(Box->windowTitle(), Box->font()) - Margins.left() - Margins.right());
    }
    return Box;
}

bool StoreChosenPath(OpenFileName& Record, const QString& Chosen)
{
    if (!PutInBuffer(Record.File, QFile::encodeName(Chosen), Record.MaxFile)) return false;
    PutInBuffer(
        Record.FileTitle, QFile::encodeName(QFileInfo(Chosen).fileName()), Record.MaxFileTitle);
    return true;
}

MessageAnswer QtHost::ShowMessage(
    const std::string& Text, MessageKind Kind, const std::string& Title)
{
    FlushCaption();
    // Over the window the user is working in: the About box outlives the
    // main window and has messages of its own.
    QWidget* Owner = QApplication::activeWindow() ? QApplication::activeWindow() : m_MainWindow;
    const int Answer = RunBox(*CreateMessageBox(Text, Kind, Title, Owner));
    if (Kind != MessageKind::ConfirmQuestion) return MessageAnswer::Ok;
    return Answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void QtHost::SetCaption(const std::string& Text) { m_Pacing.Set(Text); }

void QtHost::SetProgress(std::int64_t, std::int64_t) { m_Pacing.Progress(); }

void QtHost::FlushCaption() { m_Pacing.Flush(); }

void QtHost::DrawCaption(const std::string& Caption)
{
    ++m_Pushes;
    if (m_MainWindow == nullptr) return;
    m_MainWindow->setWindowTitle(FromBytes(Caption));
    // The command does not return to the event loop until it ends: hand the
    // title to the window system now and repaint whatever it reports
    // uncovered, letting nothing the user does run in the middle of it. The
    // title bar is the window manager's to draw, so the client area is not
    // painted afresh for every title: that cost a millisecond a push.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int QtHost::RunBox(QMessageBox& Box) { return Box.exec(); }

int QtHost::RunChooser(QFileDialog& Chooser) { return Chooser.exec(); }

bool QtHost::FileExists(const std::string& Path) { return IsRegularFile(Path); }

void QtHost::Launch(const std::string& CommandLine) { LaunchDetached(CommandLine); }

bool QtHost::GetOpenFileName(OpenFileName& Record)
{
    FlushCaption();
    QFileDialog Dialog(static_cast<QWidget*>(Record.Owner), FromBytes(Record.Title));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList Filters = NameFiltersFromList(Record.Filter);
    Dialog.setNameFilters(Filters);
    if (Record.FilterIndex >= 1 && qsizetype(Record.FilterIndex) <= Filters.size())
        Dialog.selectNameFilter(Filters[qsizetype(Record.FilterIndex) - 1]);
    if (!Record.InitialDir.empty())
        Dialog.setDirectory(QFile::decodeName(Record.InitialDir.c_str()));
    if (!Record.DefExt.empty()) Dialog.setDefaultSuffix(FromBytes(Record.DefExt));
    if (RunChooser(Dialog) != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    return StoreChosenPath(Record, Dialog.selectedFiles().constFirst());
}

} // namespace fettarola
