// The program's one window: a text area that collects what each attempt
// received, and the "&Receive" button that makes an attempt.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace kerrowan {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* Parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // Appends the lines of one attempt below the earlier ones, as a press does.
    void AppendLines(const std::vector<std::string>& Lines);

public slots:
    // One attempt: waits up to 5 s on the window's thread for a trap and
    // appends its lines, or "Nothing...".
    void Button1Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool Receiving = false;
    bool Sized = false;
};

}  // namespace kerrowan
