// The window pressed for real: each press listens on UDP port 162 while a
// sender repeats its trap every 100 ms until the press returns.
#include <QCheckBox>
#include <QClipboard>
#include <QTableView>
#include <QTreeWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenuBar>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>


#include "base/StringList.h"
#include "show/HonestText.h"
#include "net/BlockSocket.h"
#include "net/PortHelper.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/DatagramPane.h"
#include "ui/Form1.h"
#include "desk/WindowPlace.h"
#include "mib/MibNames.h"
#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "settings/Settings.h"
#include "ui/MibDialog.h"
#include "ui/UsersDialog.h"
#include <fstream>

namespace kerrowan {
namespace {

using test::RepeatingSender;

QStringList Lines(const TForm1& Form) { return Form.Memo1->toPlainText().split(QLatin1Char('\n')); }

// The lines of the record's entry Index (an attempt's), as the record keeps them.
QStringList EntryLines(const TForm1& Form, size_t Index) {
    QStringList Lines;
    if (Index < Form.Desk().Record().Entries().size())
        for (const std::string& Line : Form.Desk().Record().Entries()[Index].Lines) Lines << QString::fromStdString(Line);
    return Lines;
}

// A press that got a trap listens on to the end of its 5 s: longer than
// QTRY's own wait.
constexpr int PressMs = 15000;

// A sender of snmptrap with these arguments.
std::function<void()> SnmpTrapArgs(std::vector<std::string> Args) {
    return [Args] { test::RunSnmpTrap(Args); };
}

// A sender of snmptrap -v 1 to port 162 with the given trap parameters and bindings.
std::function<void()> SnmpTrap(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"-v", "1", "-c", "kerrowan", "127.0.0.1:162"});
    return SnmpTrapArgs(Args);
}

std::function<void()> Datagram(std::string Payload) {
    return [Payload] { test::SendUdp(162, Payload); };
}

// Counts the paint events of what it watches, and those that came while
// the window was listening.
class PaintCounter : public QObject {
public:
    int Count = 0;
    int PaintedWhileListening = 0;
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            ++Count;
            if (static_cast<QWidget*>(Watched)->window()->windowTitle().contains(QStringLiteral("listening")))
                ++PaintedWhileListening;
        }
        return false;
    }
};

// Acts once Ready holds, from whatever event loop runs then (a modal
// dialog's own, say).
void WhenReady(QObject* Context, std::function<bool()> Ready, std::function<void()> Act) {
    auto* Poll = new QTimer(Context);
    QObject::connect(Poll, &QTimer::timeout, Context, [Poll, Ready, Act] {
        if (!Ready()) return;
        Poll->stop();
        Poll->deleteLater();
        Act();
    });
    Poll->start(10);
}

// Acts on the first modal dialog of type T to open, once it is shown and
// active, as keys reach the window that is active.
template <typename T>
void WhenOpen(QObject* Context, std::function<void(T*)> Act) {
    const auto Open = [] { return qobject_cast<T*>(QApplication::activeModalWidget()); };
    WhenReady(
        Context, [Open] { return Open() != nullptr && Open()->isVisible(); },
        [Open, Act] {
            QApplication::setActiveWindow(Open());
            Act(Open());
        });
}

// Throws from its event handler, like a handler that reads a list index it
// does not have.
class FailingObject : public QObject {
public:
    bool event(QEvent*) override { throw EStringListError(0); }
};

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Reports.clear();
        TApplication::SetErrorReport([this](const QString& Message) { Reports << Message; });
    }

    void layoutFollowsTheDesign() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        QCOMPARE(Form.windowTitle(), QStringLiteral("Kerrowan"));
        // Below the menu bar, the window is as designed; it is taller by the menu bar.
        QVERIFY(Form.Menus->isVisible() && Form.Menus->height() > 10);
        QCOMPARE(Form.Body->geometry().top(), Form.Menus->height());
        QCOMPARE(Form.frameGeometry(), QRect(192, 107, 544, 375 + Form.Menus->height()));
        QCOMPARE(Form.Memo1->geometry(), QRect(8, 8, 513, 209));
        QCOMPARE(Form.Button1->geometry(), QRect(224, 272, 75, 25));
        QCOMPARE(Form.Button1->text(), QStringLiteral("&Receive"));
        QVERIFY(Form.Memo1->toPlainText().isEmpty());
        QVERIFY(Form.Memo1->isReadOnly());
        QCOMPARE(Form.ClearButton->geometry(), QRect(446, 272, 75, 25));
        QCOMPARE(Form.UsersButton->geometry(), QRect(8, 272, 100, 25));
        QCOMPARE(Form.KeepButton->geometry(), QRect(112, 272, 100, 25));
        QCOMPARE(Form.SaveButton->geometry(), QRect(367, 272, 75, 25));
        QCOMPARE(Form.KeepButton->text(), QStringLiteral("&Keep listening"));
        QCOMPARE(Form.SaveButton->text(), QStringLiteral("Sa&ve..."));
        QCOMPARE(Form.UsersButton->text(), QStringLiteral("SNMPv3 &users..."));
        QCOMPARE(Form.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(Form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(Form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form.palette().color(QPalette::Window), Form.palette().color(QPalette::Button));
        QCOMPARE(Form.font().pixelSize(), 11);
    }

    void wrappedRowsAreSetApartFromLines() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const QString Blank(46, QChar(0x2800));
        const std::vector<std::string> Lines = {
            ("Value: core-switch-1" + Blank + " Source: 6.6.6.6" + QString(47, QChar(0x2800)) + " Community: admin")
                .toStdString(),
            "Value: " + std::string(30, 'w') + " ordinary words that go on and on past the right edge of the record "
                                               "so that they wrap onto a second and a third row",
            "Generic: 6"};
        Form.Desk().AppendLines(Lines);
        const QTextDocument* Document = Form.Memo1->document();
        QCOMPARE(Document->blockCount(), 3);
        int Wrapped = 0;
        for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
            const QTextLayout* Layout = Block.layout();
            const qreal LineStart = Layout->lineAt(0).x() + Layout->position().x();
            for (int Row = 1; Row < Layout->lineCount(); ++Row, ++Wrapped)
                QVERIFY2(Layout->lineAt(Row).x() + Layout->position().x() > LineStart + 10,
                         qPrintable(Block.text() + " row " + QString::number(Row)));
        }
        QVERIFY2(Wrapped >= 3, "the long lines did not wrap");
    }

    // Combining marks that the honest text rule lets through, stacked as high
    // and as deep as it lets them, stay on their own row: they draw nothing
    // past half the room between it and the rows above and below.
    void combiningMarksStayOnTheirOwnRow() {
        const std::string Above = "\xCC\x8E\xCC\x8D";  // U+030E DOUBLE VERTICAL LINE ABOVE, U+030D VERTICAL LINE ABOVE
        const std::string Below = "\xCD\x88\xCC\xA9";  // U+0348 DOUBLE VERTICAL LINE BELOW, U+0329 VERTICAL LINE BELOW
        int ShownAsText = 0;
        for (int Marks = 1; Marks <= 2; ++Marks) {
            for (const auto& [Letter, Mark] : {std::pair{"H", Above}, std::pair{"g", Below}}) {
                const std::string Value = ShowBytes(test::Repeat(Letter + Mark.substr(0, 2 * Marks), 30));
                const std::string Plain = Value.starts_with("[hex]") ? Value : test::Repeat(Letter, 30);
                ShownAsText += Value != Plain;
                const QString Case = QStringLiteral("%1 with %2 marks").arg(Letter).arg(Marks);
                // Drawn between two rows of tall and deep letters, then
                // without the marks; Band is where the marks may draw.
                const auto Draw = [](const std::string& Middle, QRect& Band) {
                    TForm1 Form;
                    Form.show();
                    if (!QTest::qWaitForWindowExposed(&Form)) return QImage();
                    Form.Desk().AppendLines({"Hgjy|HHgg", "Value: " + Middle, "Hgjy|HHgg"});
                    const QTextDocument* Document = Form.Memo1->document();
                    QList<QRectF> Rows;
                    for (int Number = 0; Number < 3; ++Number) {
                        const QTextBlock Block = Document->findBlockByNumber(Number);
                        Rows << Block.layout()->lineAt(0).rect().translated(
                            Document->documentLayout()->blockBoundingRect(Block).topLeft());
                    }
                    const qreal Scrolled = Form.Memo1->verticalScrollBar()->value();
                    Band = QRectF(QPointF(0, (Rows[0].bottom() + Rows[1].top()) / 2 - Scrolled),
                                  QPointF(Form.Memo1->viewport()->width(), (Rows[1].bottom() + Rows[2].top()) / 2 - Scrolled))
                               .toAlignedRect();
                    return Form.Memo1->viewport()->grab().toImage();
                };
                QRect Band, PlainBand;
                const QImage Marked = Draw(Value, Band), Unmarked = Draw(Plain, PlainBand);
                QVERIFY2(!Marked.isNull() && Marked.size() == Unmarked.size() && Band == PlainBand, qPrintable(Case));
                // Every pixel the marks changed.
                int Highest = Band.top(), Lowest = Band.bottom();
                for (int Y = 0; Y < Marked.height(); ++Y)
                    for (int X = 0; X < Marked.width(); ++X)
                        if (Marked.pixel(X, Y) != Unmarked.pixel(X, Y))
                            Highest = std::min(Highest, Y), Lowest = std::max(Lowest, Y);
                QVERIFY2(Highest >= Band.top() && Lowest <= Band.bottom(),
                         qPrintable(Case + QStringLiteral(": marks drawn from y %1 to %2, past their row's room from %3 to %4")
                                               .arg(Highest)
                                               .arg(Lowest)
                                               .arg(Band.top())
                                               .arg(Band.bottom())));
            }
        }
        QVERIFY2(ShownAsText >= 2, "no marked value was shown as text: nothing was tried");
    }

    void spaceAndReturnOnAFreshWindowPressTheButton() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTRY_VERIFY(Form.Button1->hasFocus());
        RepeatingSender Sender(Datagram(test::TrapDatagram({})));
        QTest::keyClick(Form.Button1, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{1}, PressMs);
        QTRY_VERIFY2_WITH_TIMEOUT(Form.Button1->isEnabled() && Form.Button1->hasFocus(), "the focus left the button", PressMs);
        QTest::keyClick(Form.Button1, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{2}, PressMs);
    }

    // Every key a user may press by mistake in the record leaves it as it was;
    // selecting and copying still work.
    void noKeyChangesTheRecord() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        Form.Desk().AppendLines({"Nothing...", "Value: 106"});
        const QString Before = Form.Memo1->toPlainText();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        Form.Memo1->setFocus();
        QTest::keyClicks(Form.Memo1, QStringLiteral("hello typed"));
        for (const auto Key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(Form.Memo1, Key);
        QTest::keyClick(Form.Memo1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(Form.Memo1, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(Form.Memo1, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(Form.Memo1->toPlainText(), Before);
        QTest::keyClick(Form.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form.Memo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), Before);
        QTest::keyClick(Form.Memo1, Qt::Key_Space);
        QTest::keyClick(Form.Memo1, Qt::Key_Backspace);
        QCOMPARE(Form.Memo1->toPlainText(), Before);
        // The context menu copies and selects, and offers nothing that edits.
        const std::unique_ptr<QMenu> Menu(Form.Memo1->createStandardContextMenu());
        QStringList Offered;
        for (const QAction* Action : Menu->actions())
            if (!Action->isSeparator()) Offered << Action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(Offered.contains(QStringLiteral("Copy")) && Offered.contains(QStringLiteral("Select All")),
                 qPrintable(Offered.join(", ")));
        for (const char* Editing : {"Cut", "Paste", "Delete", "Undo", "Redo"})
            QVERIFY2(!Offered.contains(Editing), qPrintable(Offered.join(", ")));
    }

    void eachAttemptStartsWithAGapAboveIt() {
        TForm1 Form;
        Form.Desk().AppendLines({"Nothing...", "No datagram came to UDP port 162 within 5 s."});
        Form.Desk().AppendLines({"Nothing...", "No datagram came to UDP port 162 within 5 s."});
        const QTextDocument* Document = Form.Memo1->document();
        QCOMPARE(Document->blockCount(), 4);
        QList<qreal> Gaps;
        for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next())
            Gaps << Block.blockFormat().topMargin();
        QVERIFY2(Gaps[2] > 0 && Gaps[1] == 0 && Gaps[3] == 0, "only an attempt's first line has a gap above it");
    }

    void clearIsTheOneWayLinesGo() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.Desk().AppendLines({"Nothing...", "No datagram came"});
        QTest::mouseClick(Form.ClearButton, Qt::LeftButton);
        QVERIFY(Form.Memo1->toPlainText().isEmpty());
        Form.Desk().AppendLines({"Nothing..."});
        QCOMPARE(Lines(Form), QStringList{"Nothing..."});
    }

    void theRecordGrowsWithTheWindowAndTheButtonStaysInView() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const QRect Designed = Form.Memo1->geometry();
        Form.resize(1200, 800);
        QTRY_COMPARE(Form.size(), QSize(1200, 800));
        const QRect Memo = Form.Memo1->geometry(), Button = Form.Button1->geometry();
        QCOMPARE(Memo.topLeft(), Designed.topLeft());
        QVERIFY(Memo.width() > 1100 && Memo.height() > 600);
        QVERIFY(std::abs(Button.center().x() - Memo.center().x()) <= 4);
        QVERIFY(Button.top() > Memo.bottom() && Button.bottom() < Form.height());
        QVERIFY(Form.ClearButton->geometry().right() == Memo.right());
        Form.resize(10, 10);
        QTRY_COMPARE(Form.size(), Form.minimumSize());
        QVERIFY(Form.rect().contains(Form.Button1->geometry()));
        QVERIFY(Form.rect().contains(Form.ClearButton->geometry()));
        QVERIFY(!Form.Button1->geometry().intersects(Form.ClearButton->geometry()));
        QVERIFY(Form.rect().contains(Form.UsersButton->geometry()));
        QVERIFY(!Form.Button1->geometry().intersects(Form.UsersButton->geometry()));
        QVERIFY(Form.Memo1->height() > 40);
    }

    void successivePressesAppendBelow() {
        TForm1 Form;
        Form.show();
        {
            RepeatingSender Sender(SnmpTrap({"1.3.6.1.4.1.8072", "192.0.2.1", "-2", "0", "1"}));
            QTest::mouseClick(Form.Button1, Qt::LeftButton);
        }
        test::TrapFields Odd;
        Odd.Community = "\x01Gr\xC3\xBC\xC3\x9F" "e\xE9";
        {
            RepeatingSender Sender(Datagram(test::TrapDatagram(Odd)));
            QTest::mouseClick(Form.Button1, Qt::LeftButton);
        }
        // Each trap without bindings: its heading, nine lines, its up time,
        // and how many more came in the moment after it, if any: of a sender
        // every 100 ms, a few, not the fifty of a press that listened on to
        // the end of its 5 s.
        const QStringList First = EntryLines(Form, 0), Second = EntryLines(Form, 1);
        QCOMPARE(Form.Desk().Record().Entries().size(), size_t{2});
        QVERIFY2(First.size() == 11 || First.size() == 12, qPrintable(First.join(QLatin1Char('\n'))));
        if (First.size() == 12) {
            const QRegularExpressionMatch More =
                QRegularExpression(QStringLiteral("^(\\d+) more datagrams? came right after it")).match(First.back());
            QVERIFY2(More.hasMatch() && More.captured(1).toInt() < 20, qPrintable(First.back()));
        }
        QVERIFY2(First[0].contains(": SNMPv1 Trap of generic number -2, which SNMPv1 does not define, from 127.0.0.1:"),
                 qPrintable(First[0]));
        QCOMPARE(First[4], QStringLiteral("Community: kerrowan"));
        QCOMPARE(First[5], QStringLiteral("Generic: -2"));
        QCOMPARE(Second[1], QStringLiteral("Destination: "));
        QCOMPARE(Second[4], QStringLiteral("Community: [hex] 01 47 72 C3 BC C3 9F 65 E9"));
        QCOMPARE(Second[8], QStringLiteral("OID: "));
        QCOMPARE(Second[9], QStringLiteral("Value: "));
        QCOMPARE(Lines(Form), First + Second);
        QVERIFY2(Reports.isEmpty(), "a trap without bindings is no error");
    }

    void nothingSentShowsNothingAfterTheWait() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        // While the attempt waits, the window says it is listening and still
        // paints what is asked of it.
        PaintCounter Paints;
        Form.Memo1->viewport()->installEventFilter(&Paints);
        QString TitleDuring;
        int PaintsAsked = -1;
        QTimer::singleShot(1000, &Form, [&] {
            TitleDuring = Form.windowTitle();
            PaintsAsked = Paints.Count;
            Form.Memo1->viewport()->update();
        });
        QElapsedTimer Timer;
        Timer.start();
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QVERIFY(Timer.elapsed() >= 4900);
        QCOMPARE(TitleDuring, QStringLiteral("Kerrowan - listening on UDP port 162 for up to 5 s..."));
        QVERIFY2(PaintsAsked >= 0 && Paints.PaintedWhileListening > 0, "nothing was painted during the wait");
        QCOMPARE(Form.windowTitle(), QStringLiteral("Kerrowan"));
        QCOMPARE(Lines(Form).mid(1), QStringList({"Nothing...", "No datagram came to UDP port 162 within 5 s."}));
        QVERIFY2(QRegularExpression(QStringLiteral("^At [0-9T:+-]+: nothing$")).match(Lines(Form)[0]).hasMatch(),
                 qPrintable(Lines(Form)[0]));
    }

    // Run alone by a plain user, who may not listen on port 162 and whose
    // port helper in the build tree has no right to give.
    void permissionDeniedGivesTheSetcapCommandForTheHelper() {
        TUDPBlockSocket Probe;
        Probe.OpenSocket();
        Probe.BindLocal("0.0.0.0", "162");
        if (Probe.ErrorCode() != TUDPBlockSocket::ErrAccessDenied) QSKIP("this user may listen on port 162");
        Probe.CloseSocket();
        TForm1 Form;
        Form.show();
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QCOMPARE(Lines(Form).mid(1),
                 QStringList({"Nothing...",
                              "Cannot listen on UDP port 162: Permission denied; only root or the port helper with "
                              "CAP_NET_BIND_SERVICE may listen on it. Grant the helper that once with: sudo setcap "
                              "cap_net_bind_service=+ep " + QString::fromUtf8(PortHelperPath())}));
    }

    // The user's MIB files, read as the program starts: what they could not
    // read is listed in the MIB folder dialog (Ctrl+M), and what net-snmp's
    // snmptrap sends is named from net-snmp's own modules in the system's
    // folder; another folder chosen there is read at once.
    void mibFilesNameWhatSnmptrapSends() {
        const std::filesystem::path Settings = SettingsFolder();
        std::filesystem::create_directories(Settings / "mibs");
        std::ofstream(Settings / "mibs" / "BROKEN-MIB.txt") << "BROKEN-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso\n";
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        Form.Desk().ReadMibFiles();
        QTRY_VERIFY(!Form.Desk().MibFiles().Loading());
        QString Said;
        WhenOpen<TMibDialog>(&Form, [&Said](TMibDialog* Dialog) {
            Said = Dialog->Summary->toPlainText();
            QTest::keyClick(Dialog, Qt::Key_Escape);
        });
        QTest::keyClick(&Form, Qt::Key_M, Qt::ControlModifier);
        const QStringList Lines = Said.split(QLatin1Char('\n'));
        QVERIFY2(Lines.size() == 2 && Lines[0].startsWith("Names from ") &&
                     Lines[0].endsWith(", read from: " + QString::fromStdString(PathText(Settings / "mibs")) +
                                       "; /usr/share/snmp/mibs."),
                 qPrintable(Said));
        QCOMPARE(Lines[1], "Not read: " + QString::fromStdString(PathText(Settings / "mibs" / "BROKEN-MIB.txt")) +
                               ", line 2: the \"{\" here is never closed");
        {
            RepeatingSender Sender(SnmpTrapArgs({"-v", "2c", "-c", "public", "127.0.0.1:162", "", "1.3.6.1.4.1.8072.2.3.0.1",
                                                 "1.3.6.1.4.1.8072.2.3.2.1.0", "i", "60"}));
            QTest::mouseClick(Form.Button1, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{1}, PressMs);
        }
        const QStringList Shown = EntryLines(Form, 0);
        const QString Context = Form.Memo1->toPlainText();
        QVERIFY2(Shown[0].contains(": SNMPv2c Trap NET-SNMP-EXAMPLES-MIB::netSnmpExampleHeartbeatNotification, from "),
                 qPrintable(Context));
        QVERIFY2(Shown.contains("Description: An example notification, used to illustrate the definition and generation "
                                "of trap and inform PDUs (including the use of both standard and additional varbinds in "
                                "the notification payload)."),
                 qPrintable(Context));
        QVERIFY2(Shown.contains("Binding 3: 1.3.6.1.4.1.8072.2.3.2.1.0 (NET-SNMP-EXAMPLES-MIB::netSnmpExampleHeartbeatRate.0) "
                                "= INTEGER: 60"),
                 qPrintable(Context));
        // The nine lines stay numbers.
        QCOMPARE(Shown[3], QStringLiteral("Enterprise: 1.3.6.1.4.1.8072.2.3"));

        // Another folder, chosen in the dialog, is remembered and read.
        QTemporaryDir Chosen;
        WhenOpen<TMibDialog>(&Form, [&](TMibDialog* Dialog) {
            Dialog->UseFolder(std::filesystem::path(Chosen.path().toStdString()));
            WhenReady(
                Dialog, [&Form, Dialog] { return !Form.Desk().MibFiles().Loading() && Dialog->Summary->toPlainText().startsWith("Names"); },
                [&Said, Dialog] {
                    Said = Dialog->Summary->toPlainText();
                    QTest::keyClick(Dialog, Qt::Key_Escape);
                });
        });
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTest::keyClick(&Form, Qt::Key_M, Qt::ControlModifier);
        std::string Problem;
        QCOMPARE(QString::fromStdString(PathText(ReadMibFolder(Settings, Problem))), Chosen.path());
        QVERIFY2(Said.startsWith("Names from ") && Said.contains(", read from: " + Chosen.path() + "; /usr/share/snmp/mibs."),
                 qPrintable(Said));
        QVERIFY2(!Said.contains("BROKEN-MIB"), qPrintable(Said));
        std::string Why;
        QVERIFY(WriteMibFolder(Settings, {}, Why));
        mib::SetLoadedNames(nullptr);
    }

    // A user set up from the keyboard alone, in the dialog; then that user's
    // authPriv trap is verified, decrypted and read.
    void aUserSetUpInTheDialogHasItsTrapsRead() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QString Listed;
        WhenOpen<TUsersDialog>(&Form, [&](TUsersDialog* Users) {
            WhenOpen<TUserEditor>(Users, [&](TUserEditor* Editor) {
                QTest::keyClicks(Editor->NameEdit, QStringLiteral("dialog-user"));
                // Down through none, MD5, SHA, SHA-224 to SHA-256; then none, DES to AES.
                QTest::keyClick(Editor, Qt::Key_A, Qt::AltModifier);
                for (int Step = 0; Step < 4; ++Step) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::keyClick(Editor, Qt::Key_P, Qt::AltModifier);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("auth-passphrase"));
                QTest::keyClick(Editor, Qt::Key_R, Qt::AltModifier);
                for (int Step = 0; Step < 2; ++Step) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::keyClick(Editor, Qt::Key_S, Qt::AltModifier);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("priv-passphrase"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            // Once the editor has set the user up, the list shows it.
            WhenReady(
                Users, [Users] { return QApplication::activeModalWidget() == Users && Users->List->count() > 0; },
                [&Listed, Users] {
                    Listed = Users->List->item(0)->text();
                    QTest::keyClick(Users, Qt::Key_Escape);
                });
            QTest::keyClick(Users, Qt::Key_A, Qt::AltModifier);
        });
        QTest::keyClick(&Form, Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(!Listed.isEmpty());
        QCOMPARE(Listed, QString::fromUtf8("dialog-user \u2014 engine any, authentication SHA-256, privacy AES"));
        {
            RepeatingSender Sender(SnmpTrapArgs({"-v", "3", "-e", "0x8000000001020304", "-u", "dialog-user", "-l",
                                                 "authPriv", "-a", "SHA-256", "-A", "auth-passphrase", "-x", "AES",
                                                 "-X", "priv-passphrase", "127.0.0.1:162", "", "1.3.6.1.6.3.1.1.5.3",
                                                 "1.3.6.1.2.1.1.5.0", "s", "switch-7"}));
            QTest::mouseClick(Form.Button1, Qt::LeftButton);
        }
        const QStringList Shown = EntryLines(Form, 0);
        QVERIFY2(Shown.size() > 12, qPrintable(Form.Memo1->toPlainText()));
        QCOMPARE(Shown[9], QStringLiteral("Value: switch-7"));
        QCOMPARE(Shown[12], QStringLiteral("SNMPv3 security: authentication verified (HMAC-SHA-256-192), decrypted (AES-128)"));

        // The same user's inform: engine discovery answered, the inform
        // verified, decrypted and acknowledged, so snmpinform succeeds.
        int Status = -1;
        std::thread Informer([&Status] {
            for (int Tick = 0; Tick < 1000 && !test::UdpPortInUse(162); ++Tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            test::PrepareSnmpEnvironment();
            Status = test::ChildProgram("snmpinform", {"-v", "3", "-u", "dialog-user", "-l", "authPriv", "-a", "SHA-256",
                                                       "-A", "auth-passphrase", "-x", "AES", "-X", "priv-passphrase", "-r",
                                                       "2", "127.0.0.1:162", "", "1.3.6.1.6.3.1.1.5.4"})
                         .Wait();
        });
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        Informer.join();
        QCOMPARE(Status, 0);
        const QStringList Informed = EntryLines(Form, 1);
        QVERIFY2(Informed.size() > 13, qPrintable(Form.Memo1->toPlainText()));
        QCOMPARE(Informed[10], QStringLiteral("An SNMPv3 InformRequest, read as SNMPv1 by RFC 3584; its snmpTrapOID is "
                                             "1.3.6.1.6.3.1.1.5.4 (linkUp). It was acknowledged: its Response went back "
                                             "to its sender, authenticated and encrypted as it came."));
        QVERIFY2(Informed[11].endsWith("; in this program's time window"), qPrintable(Informed[11]));
        QVERIFY2(Informed[13].startsWith("Passed over: an SNMPv3 engine-discovery probe from 127.0.0.1:"),
                 qPrintable(Informed[13]));
    }

    // Keep listening appends every datagram as it comes, from IPv4 and IPv6
    // senders, says since when and how many in the title, and stops.
    void keepListeningShowsEveryDatagramUntilStopped() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTest::keyClick(&Form, Qt::Key_K, Qt::AltModifier);
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Stop"));
        QVERIFY(!Form.Button1->isEnabled());
        for (const char* Target : {"127.0.0.1:162", "udp6:[::1]:162", "127.0.0.1:162"})
            test::RunSnmpTrap({"-v", "2c", "-c", "kept", Target, "", "1.3.6.1.6.3.1.1.5.3"});
        // The session's first line, then each datagram.
        QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{4}, PressMs);
        QVERIFY2(QRegularExpression(QStringLiteral("^Kerrowan - listening on UDP port 162 since [0-9:]{8}, 3 datagrams$"))
                     .match(Form.windowTitle())
                     .hasMatch(),
                 qPrintable(Form.windowTitle()));
        QVERIFY(EntryLines(Form, 0)[0].startsWith("Keep listening on UDP port 162 since "));
        QVERIFY(EntryLines(Form, 1)[0].contains(", from 127.0.0.1:"));
        QVERIFY(EntryLines(Form, 2)[0].contains(", from [::1]:"));
        QCOMPARE(EntryLines(Form, 3)[4], QStringLiteral("Community: kept"));
        QTest::keyClick(&Form, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Keep listening"));
        QVERIFY(Form.Button1->isEnabled());
        QCOMPARE(Form.windowTitle(), QStringLiteral("Kerrowan"));
        QVERIFY2(Lines(Form).back().startsWith("Kept listening from "), qPrintable(Lines(Form).back()));
        QVERIFY2(!test::UdpPortInUse(162), "the port is still held after Stop");
    }

    // Ctrl+S opens Save's own dialog; what is typed there is where the
    // record goes, as text or, by its name, as a capture file.
    void ctrlSAsksWhereToSaveAndSavesThere() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        Form.Desk().AppendLines({"Nothing...", "No datagram came to UDP port 162 within 5 s."});
        QTemporaryDir Folder;
        for (const char* Name : {"record.txt", "record.pcap"}) {
            const QString Path = Folder.filePath(QString::fromLatin1(Name));
            WhenOpen<QFileDialog>(&Form, [Path](QFileDialog* Dialog) {
                auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(Name != nullptr);
                Name->setFocus();
                Name->selectAll();
                QTest::keyClicks(Name, Path);
                QTest::keyClick(Name, Qt::Key_Return);
            });
            QApplication::setActiveWindow(&Form);
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() == &Form);
            QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY2(QFile::exists(Path), Name);
        }
        QFile Text(Folder.filePath(QStringLiteral("record.txt"))), Capture(Folder.filePath(QStringLiteral("record.pcap")));
        QVERIFY(Text.open(QIODevice::ReadOnly) && Capture.open(QIODevice::ReadOnly));
        QCOMPARE(Text.readAll().toStdString(), Form.Desk().Record().Text());
        QCOMPARE(Capture.read(4), QByteArray("\xD4\xC3\xB2\xA1", 4));
    }

    // Clear can be taken back with Ctrl+Z until the next receive.
    void clearCanBeUndone() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        Form.Desk().AppendLines({"Nothing...", "first"});
        Form.Desk().AppendLines({"Nothing...", "second"});
        const QString Before = Form.Memo1->toPlainText();
        QTest::mouseClick(Form.ClearButton, Qt::LeftButton);
        QVERIFY(Form.Memo1->toPlainText().isEmpty());
        QCOMPARE(Form.ClearButton->text(), QStringLiteral("Und&o clear"));
        QTest::keyClick(&Form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Form.Memo1->toPlainText(), Before);
        QCOMPARE(Form.ClearButton->text(), QStringLiteral("C&lear"));
        QTest::mouseClick(Form.ClearButton, Qt::LeftButton);
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QCOMPARE(Form.ClearButton->text(), QStringLiteral("C&lear"));
        QTest::keyClick(&Form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(!Form.Memo1->toPlainText().contains(QStringLiteral("second")), "Undo brought back what a receive let go");
    }

    // A record longer than the window scrolls, its newest line in view; it
    // keeps the last attempts only, and says so once.
    void aLongRecordScrollsAndKeepsItsLastAttempts() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        for (size_t Index = 0; Index < TRecord::MaxEntries + 20; ++Index)
            Form.Desk().AppendLines({"Nothing...", "attempt " + std::to_string(Index)});
        QVERIFY(Form.Memo1->verticalScrollBar()->isVisible());
        // The newest line wholly in view: its first and its last character.
        QTextCursor Newest(Form.Memo1->document()->lastBlock());
        const QRect Start = Form.Memo1->cursorRect(Newest);
        Newest.movePosition(QTextCursor::EndOfBlock);
        QVERIFY(Form.Memo1->viewport()->rect().contains(Start));
        QVERIFY(Form.Memo1->viewport()->rect().contains(Form.Memo1->cursorRect(Newest)));
        const QStringList Shown = Lines(Form);
        QCOMPARE(Shown.back(), QStringLiteral("attempt %1").arg(TRecord::MaxEntries + 19));
        QVERIFY(Form.Desk().Record().Entries().size() <= TRecord::MaxEntries);
        QCOMPARE(Shown.count(QString::fromStdString(TRecord::DroppedLine())), 1);
        QVERIFY(!Shown.contains(QStringLiteral("attempt 0")));
        // What the window shows is what the record keeps, no more.
        QStringList Kept;
        for (size_t Index = 0; Index < Form.Desk().Record().Entries().size(); ++Index) Kept += EntryLines(Form, Index);
        QCOMPARE(Shown, Kept);
    }

    void keyboardPressLeavesTheFocusOnTheButton() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        Form.Memo1->setFocus();
        QTest::keyClick(Form.Memo1, Qt::Key_Tab);
        QTRY_VERIFY(Form.Button1->hasFocus());
        QVERIFY(Form.Memo1->toPlainText().isEmpty());
        {
            RepeatingSender Sender(Datagram(test::TrapDatagram({})));
            QTest::keyClick(Form.Button1, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{1}, PressMs);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(Form.Button1->isEnabled() && Form.Button1->hasFocus(), "the focus fell to the text area",
                                  PressMs);
    }

    // Run alone on a 1280 x 800 screen scaled by 2 as well as on the usual one.
    // Ctrl+D opens the list beside the record, a row for each datagram kept,
    // a failure on a warning colour; what is typed in the filter narrows
    // it; a chosen row shows its lines and bytes, where reading stopped
    // chosen for a broken one; Fold repeats makes one row of a storm; Ctrl+A
    // and Ctrl+C copy the list's rows where it has the focus, the record
    // from anywhere else.
    void theListShowsEachDatagramNarrowsAndShowsItsBytes() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTest::keyClick(&Form, Qt::Key_K, Qt::AltModifier);
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Stop"));
        test::TrapFields Fields;
        const std::string Whole = test::TrapDatagram(Fields);
        for (const char* Community : {"alpha", "beta"}) {
            Fields.Community = Community;
            test::SendUdp(162, test::TrapDatagram(Fields));
        }
        test::SendUdp(162, Whole.substr(0, Whole.size() - 2));
        QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Kept().Datagrams(), size_t{3}, PressMs);
        QTest::keyClick(&Form, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Keep listening"));

        const int Narrow = Form.width();
        QVERIFY(!Form.Pane->isVisible());
        QTest::keyClick(&Form, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(Form.Pane->isVisible());
        QTRY_COMPARE(Form.width(), Narrow + ListWidth);
        QAbstractItemModel* Rows = Form.Pane->List->model();
        QTRY_COMPARE(Rows->rowCount(), 3);
        const auto Cell = [Rows](int Row, const char* Column) {
            const auto At = std::find_if(std::begin(RowColumns), std::end(RowColumns),
                                         [Column](const char* Name) { return std::string(Name) == Column; });
            return Rows->index(Row, static_cast<int>(At - std::begin(RowColumns))).data().toString();
        };
        QCOMPARE(Cell(0, "What"), QStringLiteral("SNMPv1 Trap"));
        QCOMPARE(Cell(1, "Security"), QStringLiteral("community beta"));
        QVERIFY(!Rows->index(0, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY2(Rows->index(2, 0).data(Qt::BackgroundRole).isValid(), "a broken datagram does not stand out");
        QCOMPARE(Rows->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("broken"));

        // Ctrl+F, then typing: only the lines holding it, in any case.
        QTest::keyClick(&Form, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(Form.FilterEdit->hasFocus());
        QTest::keyClicks(Form.FilterEdit, QStringLiteral("BETA"));
        QTRY_COMPARE(Rows->rowCount(), 1);
        QCOMPARE(Cell(0, "Security"), QStringLiteral("community beta"));
        Form.FilterEdit->selectAll();
        QTest::keyClick(Form.FilterEdit, Qt::Key_Backspace);
        QTRY_COMPARE(Rows->rowCount(), 3);

        // The broken one chosen from the keyboard: its lines, and its bytes
        // with where reading stopped chosen and lit.
        Form.Pane->List->setFocus();
        QTRY_VERIFY(Form.Pane->List->hasFocus());
        QTest::keyClick(Form.Pane->List, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(Form.Pane->List->currentIndex().row(), 2);
        TTaken Broken;
        QVERIFY(Form.Desk().Kept().At(2, Broken));
        QCOMPARE(Form.Pane->DetailLines->toPlainText().split(QLatin1Char('\n')).first(),
                 QString::fromStdString(KeptLines(Broken)[0]));
        QTreeWidgetItem* Stop = Form.Pane->BytesTree->currentItem();
        QVERIFY(Stop != nullptr);
        QVERIFY2(Stop->text(0).startsWith(QStringLiteral("Reading stopped at 0x")), qPrintable(Stop->text(0)));
        QVERIFY(!Form.Pane->BytesDump->extraSelections().isEmpty());
        QCOMPARE(Form.Pane->BytesDump->toPlainText().left(4), QStringLiteral("0000"));

        // Ctrl+A and Ctrl+C on the list: every row's lines.
        QTest::keyClick(Form.Pane->List, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form.Pane->List, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::clipboard()->text().toStdString(), Form.Desk().RowsText({0, 1, 2}));

        // Folded: traps of two communities are no repeats of each other,
        // nor is the broken one: each stays a row of its own.
        Form.FoldBox->setFocus();
        QTest::keyClick(Form.FoldBox, Qt::Key_Space);
        QVERIFY(Form.FoldBox->isChecked());
        QTRY_VERIFY(!Form.Desk().Datagrams().Scanning());
        QTRY_COMPARE(Rows->rowCount(), 3);
        QCOMPARE(Cell(0, "Count"), QString());
        QCOMPARE(Cell(1, "Security"), QStringLiteral("community beta"));

        // From the button, Ctrl+A and Ctrl+C copy the record.
        Form.Button1->setFocus();
        QTRY_VERIFY(Form.Button1->hasFocus());
        QTest::keyClick(Form.Button1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form.Button1, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::clipboard()->text(), Form.Memo1->toPlainText());

        // Ctrl+D again: the list goes and the window is as it was.
        QTest::keyClick(&Form, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(!Form.Pane->isVisible());
        QTRY_COMPARE(Form.width(), Narrow);
    }

    // Every action has its place in the menu bar, drawn from the window
    // logic's menus as each opens, what cannot be done now greyed; the
    // keys beside them still act wherever the focus is.
    void theMenuBarOffersEveryActionAndActs() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QStringList Titles;
        QMenu* View = nullptr;
        QMenu* Listen = nullptr;
        for (QAction* Title : Form.Menus->actions()) {
            Titles << Title->text();
            if (Title->text() == QStringLiteral("Vie&w")) View = Title->menu();
            if (Title->text() == QStringLiteral("Lis&ten")) Listen = Title->menu();
        }
        QCOMPARE(Titles, (QStringList{"F&ile", "Lis&ten", "Vie&w", "Settin&gs", "&Help"}));
        const auto Item = [](QMenu* Menu, const QString& Text) -> QAction* {
            emit Menu->aboutToShow();
            for (QAction* Action : Menu->actions())
                if (Action->text() == Text) return Action;
            return nullptr;
        };
        QAction* Fold = Item(View, QStringLiteral("&Fold repeats"));
        QVERIFY(Fold != nullptr);
        Fold->trigger();
        QVERIFY(Form.FoldBox->isChecked());
        QVERIFY(Item(View, QStringLiteral("&Fold repeats"))->isChecked());
        QAction* Datagrams = Item(View, QStringLiteral("&Datagrams"));
        QCOMPARE(Datagrams->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        Datagrams->trigger();
        QTRY_VERIFY(Form.Pane->isVisible());
        QTest::keyClick(&Form, Qt::Key_K, Qt::AltModifier);
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Stop"));
        QVERIFY(!Item(Listen, QStringLiteral("&Receive"))->isEnabled());
        QVERIFY(!Item(Listen, QStringLiteral("&Port..."))->isEnabled());
        Item(Listen, QStringLiteral("&Stop"))->trigger();
        QTRY_COMPARE(Form.KeepButton->text(), QStringLiteral("&Keep listening"));
        QVERIFY(Item(Listen, QStringLiteral("&Receive"))->isEnabled());
        QTest::keyClick(&Form, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(!Form.Pane->isVisible());
    }

    void staysWhollyOnScreen() {
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const QRect Screen = Form.screen()->availableGeometry();
        QVERIFY2(Screen.contains(Form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                                      .arg(Form.frameGeometry().x())
                                                                      .arg(Form.frameGeometry().y())
                                                                      .arg(Form.frameGeometry().width())
                                                                      .arg(Form.frameGeometry().height())
                                                                      .arg(Screen.width())
                                                                      .arg(Screen.height())));
        QVERIFY(Screen.contains(QRect(Form.Button1->mapToGlobal(QPoint(0, 0)), Form.Button1->size())));
        if (Screen.contains(QRect(QPoint(192, 107), Form.frameGeometry().size())))
            QCOMPARE(Form.frameGeometry().topLeft(), QPoint(192, 107));
    }

    void altRStartsAnAttempt() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        RepeatingSender Sender(Datagram(test::TrapDatagram({})));
        QTest::keyClick(&Form, Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(Form.Desk().Record().Entries().size(), size_t{1}, PressMs);
        QCOMPARE(EntryLines(Form, 0)[4], QStringLiteral("Community: public"));
    }

    void clicksQueuedDuringAnAttemptAreDropped() {
        TForm1 Form;
        Form.show();
        // Once port 162 is taken the attempt is running: queue a click on the
        // button, then send the trap that ends the attempt.
        std::atomic<bool> Done{false};
        const QPointF Centre = QRectF(Form.Button1->rect()).center();
        RepeatingSender Sender([&] {
            if (Done || !test::UdpPortInUse(162)) return;
            for (const QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(Form.Button1, new QMouseEvent(Type, Centre, Centre, Qt::LeftButton,
                                                                          Qt::LeftButton, Qt::NoModifier));
            Done = true;
            test::SendUdp(162, test::TrapDatagram({}));
        });
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QVERIFY2(Done, qPrintable(Form.Memo1->toPlainText()));
        Sender.Stop();
        QCoreApplication::processEvents();
        QCOMPARE(Form.Desk().Record().Entries().size(), size_t{1});
        QVERIFY(Form.Button1->isEnabled());
    }

    void escapedExceptionIsReportedAndTheProgramGoesOn() {
        FailingObject Failing;
        QEvent Event(QEvent::User);
        QCoreApplication::sendEvent(&Failing, &Event);
        QCOMPARE(Reports, QStringList{"List index out of bounds (0)"});
        TForm1 Form;
        RepeatingSender Sender(Datagram(test::TrapDatagram({})));
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QCOMPARE(Form.Desk().Record().Entries().size(), size_t{1});
    }

private:
    QStringList Reports;
};

}  // namespace kerrowan

int main(int argc, char** argv) {
    // Settings of the test's own: the users of whoever runs it never meet it.
    QTemporaryDir Settings;
    qputenv("XDG_CONFIG_HOME", Settings.path().toUtf8());
    kerrowan::TApplication Application(argc, argv);
    kerrowan::Form1Test Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "Form1Test.moc"
