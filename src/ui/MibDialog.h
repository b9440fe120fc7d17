// "MIB folder": which folders the MIB files are read from, how many modules
// loaded and every file that could not be read; another folder chosen, or
// the default one again, is read at once.
#pragma once

#include <QDialog>
#include <filesystem>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kerrowan {

class TDesk;

class TMibDialog : public QDialog {
    Q_OBJECT

public:
    TMibDialog(TDesk& Desk, QWidget* Parent);

    QPlainTextEdit* Summary;
    QPushButton* ChooseButton;
    QPushButton* DefaultButton;
    QPushButton* ReloadButton;

    // Reads Folder's files (the default folder's when empty) from now on.
    void UseFolder(const std::filesystem::path& Folder);

private:
    void ShowSummary();

    TDesk& Desk;
    QTimer* Poll;
};

}  // namespace kerrowan
