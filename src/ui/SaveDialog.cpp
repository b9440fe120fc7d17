#include "ui/SaveDialog.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace kerrowan {

bool AskSavePath(QWidget* Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    QFileDialog Dialog(Owner, QStringLiteral("Save the record"));
    // Never the program's working folder (the source tree, started from there).
    Dialog.setDirectory(StartIn.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                        : QFile::decodeName(StartIn.string().c_str()));
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString Plain = QStringLiteral("Text (*.txt)"), Capture = QStringLiteral("Capture of the datagrams (*.pcap)");
    Dialog.setNameFilters({Plain, Capture});
    Dialog.setDefaultSuffix(QStringLiteral("txt"));
    Dialog.selectFile(QStringLiteral("kerrowan-record.txt"));
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, Capture](const QString& Filter) {
        Dialog.setDefaultSuffix(Filter == Capture ? QStringLiteral("pcap") : QStringLiteral("txt"));
    });
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    Path = QFile::encodeName(Dialog.selectedFiles().front()).toStdString();
    CaptureChosen = Dialog.selectedNameFilter() == Capture;
    return true;
}

}  // namespace kerrowan
