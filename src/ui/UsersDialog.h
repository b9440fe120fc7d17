// "SNMPv3 users": the list of users whose traps and informs are verified
// and decrypted, with Add, Edit and Remove; and the editor of one user,
// whose passphrases are typed masked and never shown again.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kerrowan {

class TUserSetup;

class TUserEditor : public QDialog {
    Q_OBJECT

public:
    // Edits user Index of Setup, or a new one when Index is past the end.
    TUserEditor(TUserSetup& Setup, size_t Index, QWidget* Parent);
    ~TUserEditor() override;

    QLineEdit* NameEdit;
    QLineEdit* EngineEdit;
    QComboBox* AuthBox;
    QLineEdit* AuthPassphrase;
    QComboBox* PrivBox;
    QLineEdit* PrivPassphrase;
    QLabel* Problem;

public slots:
    void accept() override;

private:
    TUserSetup& Setup;
    size_t Index;
    bool Waiting = false;
};

class TUsersDialog : public QDialog {
    Q_OBJECT

public:
    TUsersDialog(TUserSetup& Setup, QWidget* Parent);

    QListWidget* List;
    QPushButton* AddButton;
    QPushButton* EditButton;
    QPushButton* RemoveButton;
    QLabel* Problem;

private slots:
    void AddUser();
    void EditUser();
    void RemoveUser();

private:
    void Fill();
    void Edit(size_t Index);

    TUserSetup& Setup;
    uint64_t Shown = 0;  // the users' generation the list shows
};

}  // namespace kerrowan
