// SPDX-License-Identifier: GPL-3.0-or-later

// Splits a file from the main window's "Suddividi" button, in a real window,
// with every message box answered at once; prints the seconds the click
// took. Used by bench/bench.sh under Xvfb.
//
//   fettarola-bench-window FILE SIZE_KB

#include "mainwindow/form1.h"
#include "qthost/qt_host.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class AnsweringHost : public fettarola::QtHost {
protected:
    int RunBox(QMessageBox& Box) override
    {
        std::fprintf(stderr, "%s\n", Box.text().toLocal8Bit().constData());
        return Box.icon() == QMessageBox::Question ? QMessageBox::Yes : QMessageBox::Ok;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s FILE SIZE_KB\n", argv[0]);
        return 2;
    }
    AnsweringHost Host;
    fettarola::PieceEngine Engine;
    fettarola::Form1 Window(Host, Host, Engine);
    Host.SetMainWindow(&Window);
    Window.ShowCentred();
    QApplication::processEvents();
    Window.Text1->setText(QString::fromLocal8Bit(argv[1]));
    const int Index = Window.Combo1->findData(std::atoi(argv[2]));
    if (Index < 0) {
        std::fprintf(stderr, "la grandezza non è nell'elenco\n");
        return 2;
    }
    Window.Combo1->setCurrentIndex(Index);
    const auto Start = std::chrono::steady_clock::now();
    Window.Command2->click();
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;
    std::printf("%.3f\n", Elapsed.count());
    return Window.windowTitle() == QStringLiteral("Terminato") ? 0 : 1;
}
