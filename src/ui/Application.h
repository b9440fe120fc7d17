// The application object: a QApplication whose standard error report shows
// the message of an exception that escaped an event handler and lets the
// program go on.
#pragma once

#include <QApplication>
#include <functional>

namespace kerrowan {

class TApplication : public QApplication {
public:
    using ErrorReport = std::function<void(const QString& Message)>;

    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // Where the report goes: a message box unless replaced (tests replace it
    // so that nothing waits for a click). Returns the report it replaced.
    static ErrorReport SetErrorReport(ErrorReport Report);
    static void ShowError(const QString& Message);
};

}  // namespace kerrowan
