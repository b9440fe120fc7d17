#include "ui/MibDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "desk/Desk.h"

namespace kerrowan {

TMibDialog::TMibDialog(TDesk& Desk, QWidget* Parent)
    : QDialog(Parent),
      Summary(new QPlainTextEdit(this)),
      ChooseButton(new QPushButton(QStringLiteral("&Choose folder..."), this)),
      DefaultButton(new QPushButton(QStringLiteral("Use the &default folder"), this)),
      ReloadButton(new QPushButton(QStringLiteral("&Reload"), this)),
      Desk(Desk),
      Poll(new QTimer(this)) {
    setWindowTitle(QStringLiteral("MIB folder"));
    Summary->setReadOnly(true);
    Summary->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Summary->setMinimumSize(520, 160);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    Buttons->addButton(ChooseButton, QDialogButtonBox::ActionRole);
    Buttons->addButton(DefaultButton, QDialogButtonBox::ActionRole);
    Buttons->addButton(ReloadButton, QDialogButtonBox::ActionRole);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Summary);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ChooseButton, &QPushButton::clicked, this, [this] {
        const QString Chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("The folder of your MIB files"));
        if (!Chosen.isEmpty()) UseFolder(std::filesystem::path(Chosen.toStdU16String()));
    });
    connect(DefaultButton, &QPushButton::clicked, this, [this] { UseFolder({}); });
    connect(ReloadButton, &QPushButton::clicked, this, [this] {
        this->Desk.ReloadMibFiles();
        ShowSummary();
    });
    // While the files are read, the summary follows.
    connect(Poll, &QTimer::timeout, this, &TMibDialog::ShowSummary);
    Poll->start(200);
    ShowSummary();
    ChooseButton->setFocus();
}

void TMibDialog::UseFolder(const std::filesystem::path& Folder) {
    std::string Why;
    if (!Desk.UseMibFolder(Folder, Why))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("The folder was not remembered: ") + QString::fromStdString(Why));
    ShowSummary();
}

void TMibDialog::ShowSummary() {
    QString Text;
    for (const std::string& Line : Desk.MibFiles().Summary()) Text += QString::fromStdString(Line) + QLatin1Char('\n');
    Text.chop(1);
    if (Summary->toPlainText() != Text) Summary->setPlainText(Text);
}

}  // namespace kerrowan
