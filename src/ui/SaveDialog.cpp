#include "ui/SaveDialog.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace kerrowan {

namespace {

QString StartFolder(const std::filesystem::path& StartIn) {
    // Never the program's working folder (the source tree, started from there).
    return StartIn.empty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           : QFile::decodeName(StartIn.string().c_str());
}

}  // namespace

bool AskSavePath(QWidget* Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    QFileDialog Dialog(Owner, QStringLiteral("Save the record"));
    Dialog.setDirectory(StartFolder(StartIn));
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

bool AskCapturePath(QWidget* Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path) {
    QFileDialog Dialog(Owner, QStringLiteral("Open a capture"));
    Dialog.setDirectory(StartFolder(StartIn));
    Dialog.setObjectName(QStringLiteral("OpenCaptureDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters({QStringLiteral("Captures (*.pcap *.pcapng *.cap *.dmp)"), QStringLiteral("Any file (*)")});
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    Path = QFile::encodeName(Dialog.selectedFiles().front()).toStdString();
    return true;
}

}  // namespace kerrowan
