#include "ui/UsersDialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Hex.h"
#include "settings/PrivateFile.h"
#include "users/UserSetup.h"

namespace kerrowan {
namespace {

QString Text(const std::string& Utf8) { return QString::fromStdString(Utf8); }

QComboBox* ProtocolBox(const std::vector<std::string>& Names, const std::string& Chosen, QWidget* Parent) {
    auto* Box = new QComboBox(Parent);
    for (const std::string& Name : Names) Box->addItem(Text(Name));
    Box->setCurrentText(Text(Chosen));
    return Box;
}

QLineEdit* PassphraseEdit(bool Editing, QWidget* Parent) {
    auto* Edit = new QLineEdit(Parent);
    Edit->setEchoMode(QLineEdit::Password);
    if (Editing) Edit->setPlaceholderText(QStringLiteral("unchanged"));
    return Edit;
}

// Where the users are kept, told in the list's words.
QString StoredWhere() {
    return QStringLiteral("Traps and informs of these users are verified and decrypted. Only the keys made from "
                          "their passphrases are stored, in ") +
           Text(PathText(SettingsFolder() / "snmpv3-users")) + QStringLiteral(", which only you may read.");
}

}  // namespace

TUserEditor::TUserEditor(TUserSetup& Setup, size_t Index, QWidget* Parent)
    : QDialog(Parent), Setup(Setup), Index(Index) {
    const bool Editing = Index < Setup.Users().size();
    const TUsmUser User = Editing ? Setup.Users()[Index] : TUsmUser{};
    setWindowTitle(Editing ? QStringLiteral("Edit SNMPv3 user") : QStringLiteral("Add SNMPv3 user"));
    NameEdit = new QLineEdit(QString::fromStdString(User.Name), this);
    EngineEdit = new QLineEdit(User.EngineId.empty() ? QString() : Text("0x" + HexRun(User.EngineId)), this);
    EngineEdit->setPlaceholderText(QStringLiteral("any engine, or 0x\u2026 for one"));
    AuthBox = ProtocolBox(AuthProtocolNames(), ProtocolName(User.Auth), this);
    AuthPassphrase = PassphraseEdit(Editing, this);
    PrivBox = ProtocolBox(PrivProtocolNames(), ProtocolName(User.Priv), this);
    PrivPassphrase = PassphraseEdit(Editing, this);
    Problem = new QLabel(this);
    Problem->setWordWrap(true);
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("User &name:"), NameEdit);
    Form->addRow(QStringLiteral("&Engine ID:"), EngineEdit);
    Form->addRow(QStringLiteral("&Authentication:"), AuthBox);
    Form->addRow(QStringLiteral("Authentication &passphrase:"), AuthPassphrase);
    Form->addRow(QStringLiteral("P&rivacy:"), PrivBox);
    Form->addRow(QStringLiteral("Privacy pa&ssphrase:"), PrivPassphrase);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TUserEditor::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TUserEditor::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Problem);
    Layout->addWidget(Buttons);
}

// Nothing typed into a passphrase field outlives the editor.
TUserEditor::~TUserEditor() {
    AuthPassphrase->clear();
    PrivPassphrase->clear();
}

void TUserEditor::accept() {
    const TUserInput Input{NameEdit->text().toStdString(),       EngineEdit->text().trimmed().toStdString(),
                           AuthBox->currentText().toStdString(),  AuthPassphrase->text().toStdString(),
                           PrivBox->currentText().toStdString(),  PrivPassphrase->text().toStdString()};
    std::string Why;
    bool Busy = false;
    if (!Setup.Save(Index, Input, Why, &Busy)) {
        Problem->setText(Text(TUserSetup::Refusal("saved", Why, Busy)));
        // Tried again while another program holds the settings, unless cancelled.
        if (Busy) QTimer::singleShot(TUserSetup::RetryMs, this, [this] {
            if (isVisible()) accept();
        });
        return;
    }
    QDialog::accept();
}

TUsersDialog::TUsersDialog(TUserSetup& Setup, QWidget* Parent) : QDialog(Parent), Setup(Setup) {
    setWindowTitle(QStringLiteral("SNMPv3 users"));
    auto* Where = new QLabel(StoredWhere(), this);
    Where->setWordWrap(true);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("Users"));
    AddButton = new QPushButton(QStringLiteral("&Add..."), this);
    EditButton = new QPushButton(QStringLiteral("&Edit..."), this);
    RemoveButton = new QPushButton(QStringLiteral("&Remove"), this);
    auto* CloseButton = new QPushButton(QStringLiteral("Close"), this);
    Problem = new QLabel(Text(Setup.Problem()), this);
    Problem->setWordWrap(true);
    auto* Row = new QHBoxLayout;
    for (QPushButton* Button : {AddButton, EditButton, RemoveButton}) Row->addWidget(Button);
    Row->addStretch();
    Row->addWidget(CloseButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Where);
    Layout->addWidget(List);
    Layout->addWidget(Problem);
    Layout->addLayout(Row);
    connect(AddButton, &QPushButton::clicked, this, &TUsersDialog::AddUser);
    connect(EditButton, &QPushButton::clicked, this, &TUsersDialog::EditUser);
    connect(RemoveButton, &QPushButton::clicked, this, &TUsersDialog::RemoveUser);
    connect(List, &QListWidget::itemActivated, this, &TUsersDialog::EditUser);
    connect(CloseButton, &QPushButton::clicked, this, &TUsersDialog::accept);
    // A file that is not ours is left as it is: nothing here may change it.
    const bool Usable = Setup.Problem().empty();
    for (QPushButton* Button : {AddButton, EditButton, RemoveButton}) Button->setEnabled(Usable);
    resize(560, 320);
    Fill();
    // Users added or removed elsewhere meanwhile (a terminal, another window) show.
    auto* Look = new QTimer(this);
    connect(Look, &QTimer::timeout, this, [this] {
        if (this->Setup.Generation() != Shown) Fill();
    });
    Look->start(TUserSetup::LookMs);
}

void TUsersDialog::Fill() {
    const int Chosen = List->currentRow();
    Shown = Setup.Generation();
    List->clear();
    for (const TUsmUser& User : Setup.Users()) List->addItem(Text(TUserSetup::Summary(User)));
    if (List->count() > 0) List->setCurrentRow(std::clamp(Chosen, 0, List->count() - 1));
}

void TUsersDialog::Edit(size_t Index) {
    TUserEditor Editor(Setup, Index, this);
    if (Editor.exec() == QDialog::Accepted) Fill();
}

void TUsersDialog::AddUser() { Edit(Setup.Users().size()); }

void TUsersDialog::EditUser() {
    if (List->currentRow() >= 0) Edit(static_cast<size_t>(List->currentRow()));
}

void TUsersDialog::RemoveUser() {
    std::string Why;
    bool Busy = false;
    if (List->currentRow() < 0) return;
    if (!Setup.Remove(static_cast<size_t>(List->currentRow()), Why, &Busy)) {
        Problem->setText(Text(TUserSetup::Refusal("removed", Why, Busy)));
        if (Busy) QTimer::singleShot(TUserSetup::RetryMs, this, [this] {
            if (isVisible()) RemoveUser();
        });
        return;
    }
    Problem->clear();
    Fill();
}

}  // namespace kerrowan
