#include "ui/Application.h"

#include <QMessageBox>
#include <exception>

namespace kerrowan {
namespace {

TApplication::ErrorReport& CurrentReport() {
    static TApplication::ErrorReport Report = [](const QString& Message) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), Message);
    };
    return Report;
}

}  // namespace

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
    setApplicationName(QStringLiteral("Kerrowan"));
    // Desktops match the window to its menu entry by this name (and on X11 by its class).
    setDesktopFileName(QStringLiteral("org.kerrowan.Kerrowan"));
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        ShowError(QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

TApplication::ErrorReport TApplication::SetErrorReport(ErrorReport Report) {
    std::swap(CurrentReport(), Report);
    return Report;
}

void TApplication::ShowError(const QString& Message) { CurrentReport()(Message); }

}  // namespace kerrowan
