// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's host: message boxes, the caption of the main window, the
// open-file chooser, and the platform's services for files and launching.

#include "host/host_services.h"
#include "windowhost/caption_pacing.h"
#include "windowhost/window_services.h"

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QFont;
class QMessageBox;
class QWidget;

namespace fettarola {

// The chooser's name filters for a NUL-separated list of descriptions and
// patterns: "*.*" means every file, and patterns are shown by their
// descriptions alone.
QStringList NameFiltersFromList(const std::string& Filter);

// The box for a message of Kind, not yet shown: no title means the
// application title; a question has Yes and No, No the default.
std::unique_ptr<QMessageBox> CreateMessageBox(
    const std::string& Text, MessageKind Kind, const std::string& Title, QWidget* Owner);

// How wide a title bar must be to show Title whole, beside the icon and the
// buttons that a window manager puts there, with Font as the box's face.
int TitleBarWidth(const QString& Title, const QFont& Font);

// Writes Chosen into Record's file buffers; false when it does not fit in
// MaxFile - 1 bytes, which counts as a cancel.
bool StoreChosenPath(OpenFileName& Record, const QString& Chosen);

class QtHost : public HostServices, public WindowServices {
public:
    using Clock = CaptionPacing::Clock;
    // Files: the file services the engine gets; the platform's own when
    // none.
    explicit QtHost(Clock Now = std::chrono::steady_clock::now, FileServices* Files = nullptr);

    // The window whose caption the engine writes; boxes without an owner of
    // their own open over it.
    void SetMainWindow(QWidget* Window) { m_MainWindow = Window; }
    QWidget* MainWindow() const { return m_MainWindow; }

    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {}) override;
    void SetCaption(const std::string& Text) override;
    // Between captions a long copy still gives the window a turn to redraw,
    // at most every 16 ms, and a caption that waited goes up.
    void SetProgress(std::int64_t Done, std::int64_t Total) override;
    FileServices& Files() override { return *m_Files; }

    bool GetOpenFileName(OpenFileName& Record) override;
    void FlushCaption() override;
    bool FileExists(const std::string& Path) override;
    void Launch(const std::string& CommandLine) override;

    // How many times the caption reached the screen.
    int CaptionPushes() const { return m_Pushes; }

protected:
    // Shows Box modally and returns the button pressed.
    virtual int RunBox(QMessageBox& Box);
    // Shows the file chooser modally and returns how it closed
    // (QDialog::Accepted or Rejected).
    virtual int RunChooser(QFileDialog& Chooser);

private:
    void DrawCaption(const std::string& Caption);

    QWidget* m_MainWindow = nullptr;
    CaptionPacing m_Pacing;
    int m_Pushes = 0;
    std::unique_ptr<FileServices> m_SystemFiles;
    FileServices* m_Files;
};

} // namespace fettarola
