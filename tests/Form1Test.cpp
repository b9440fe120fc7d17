// The window pressed for real: each press listens on UDP port 162 while a
// sender repeats its trap every 100 ms until the press returns.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>


#include "base/StringList.h"
#include "net/BlockSocket.h"
#include "net/PortHelper.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Form1.h"

namespace kerrowan {
namespace {

using test::RepeatingSender;

QStringList Lines(const TForm1& Form) { return Form.Memo1->toPlainText().split(QLatin1Char('\n')); }

// A sender of snmptrap with these arguments.
std::function<void()> SnmpTrapArgs(std::vector<std::string> Args) {
    return [Args] { test::RunSnmpTrap(Args); };
}

// A sender of snmptrap -v 1 to port 162 with the given trap parameters and bindings.
std::function<void()> SnmpTrap(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"-v", "1", "-c", "kerrowan", "127.0.0.1:162"});
    return SnmpTrapArgs(Args);
}

std::string TrapWithCommunity(const std::string& Community) {
    test::TrapFields Fields;
    Fields.Community = Community;
    return test::TrapDatagram(Fields);
}

const QStringList LineLabels = {"Destination: ", "Source: ", "Enterprise: ", "Community: ", "Generic: ",
                                "Specific: ",    "Seconds: ", "OID: ",        "Value: "};

std::function<void()> Datagram(std::string Payload) {
    return [Payload] { test::SendUdp(162, Payload); };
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
        QCOMPARE(Form.frameGeometry(), QRect(192, 107, 544, 375));
        QCOMPARE(Form.Memo1->geometry(), QRect(8, 8, 513, 209));
        QCOMPARE(Form.Button1->geometry(), QRect(224, 272, 75, 25));
        QCOMPARE(Form.Button1->text(), QStringLiteral("&Receive"));
        QVERIFY(Form.Memo1->toPlainText().isEmpty());
        QVERIFY(!Form.Memo1->isReadOnly());
        QCOMPARE(Form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(Form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form.palette().color(QPalette::Window), Form.palette().color(QPalette::Button));
        QCOMPARE(Form.font().pixelSize(), 11);
    }

    void tabGoesFromTheTextAreaToTheButton() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTRY_VERIFY(Form.Memo1->hasFocus());
        QTest::keyClick(Form.Memo1, Qt::Key_Tab);
        QTRY_VERIFY(Form.Button1->hasFocus());
        QVERIFY(!Form.Memo1->toPlainText().contains(QLatin1Char('\t')));
    }

    void pressShowsTheNineLinesOfATrap() {
        TForm1 Form;
        Form.show();
        RepeatingSender Sender(SnmpTrap({"1.3.6.1.4.1.8072.9999", "192.0.2.7", "6", "3", "300",
                                         "1.3.6.1.2.1.1.5.0", "s", "first binding",
                                         "1.3.6.1.2.1.1.6.0", "s", "second binding"}));
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        Sender.Stop();
        QCOMPARE(Lines(Form).mid(0, 9), QStringList({
                                  "Destination: ",
                                  "Source: 192.0.2.7",
                                  "Enterprise: 1.3.6.1.4.1.8072.9999",
                                  "Community: kerrowan",
                                  "Generic: 6",
                                  "Specific: 3",
                                  "Seconds: 300",
                                  "OID: 1.3.6.1.2.1.1.5.0",
                                  "Value: first binding",
                              }));
        QCOMPARE(Lines(Form).size(), 13);
        QVERIFY(Lines(Form)[9].startsWith("Received: "));
        QCOMPARE(Lines(Form)[12],
                 QStringLiteral("Binding 2: 1.3.6.1.2.1.1.6.0 (sysLocation.0) = OCTET STRING second binding"));
        QVERIFY(Form.Button1->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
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
        const QStringList Shown = Lines(Form);
        // Each trap without bindings: nine lines, when it came, its up time, its name.
        QCOMPARE(Shown.size(), 24);
        QCOMPARE(Shown[3], QStringLiteral("Community: kerrowan"));
        QCOMPARE(Shown[4], QStringLiteral("Generic: -2"));
        QCOMPARE(Shown[11], QStringLiteral("Trap: generic number -2, which SNMPv1 does not define"));
        QCOMPARE(Shown[12], QStringLiteral("Destination: "));
        QCOMPARE(Shown[15], QStringLiteral("Community: [hex] 01 47 72 C3 BC C3 9F 65 E9"));
        QCOMPARE(Shown[19], QStringLiteral("OID: "));
        QCOMPARE(Shown[20], QStringLiteral("Value: "));
        QVERIFY2(Reports.isEmpty(), "a trap without bindings is no error");
    }

    void nothingSentShowsNothingAfterTheWait() {
        TForm1 Form;
        Form.show();
        QElapsedTimer Timer;
        Timer.start();
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QVERIFY(Timer.elapsed() >= 4900);
        QCOMPARE(Lines(Form), QStringList{"Nothing..."});
    }

    void portHeldByAnotherProgramNamesItAtOnce() {
        const test::PortHolder Holder(162);
        TForm1 Form;
        Form.show();
        QElapsedTimer Timer;
        Timer.start();
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        // A press that waited took the whole 5 s; one that did not is far quicker even on a loaded machine.
        QVERIFY2(Timer.elapsed() < 5000, "it waited although the port was not bound");
        const QStringList Shown = Lines(Form);
        QCOMPARE(Shown.size(), 2);
        QCOMPARE(Shown[0], QStringLiteral("Nothing..."));
        const QString Reason = QStringLiteral("Cannot listen on UDP port 162: ") +
                               QString::fromStdString(SocketErrorText(TUDPBlockSocket::ErrAddressInUse)) +
                               QStringLiteral("; it is held by python");
        QVERIFY2(Shown[1].startsWith(Reason), qPrintable(Shown[1]));
        QVERIFY2(QRegularExpression(QStringLiteral(", process [0-9]+, of user root$")).match(Shown[1]).hasMatch(),
                 qPrintable(Shown[1]));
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
        QCOMPARE(Lines(Form),
                 QStringList({"Nothing...",
                              "Cannot listen on UDP port 162: Permission denied; only root or the port helper with "
                              "CAP_NET_BIND_SERVICE may listen on it. Grant the helper that once with: sudo setcap "
                              "cap_net_bind_service=+ep " + QString::fromUtf8(PortHelperPath())}));
    }

    // What is no SNMPv1 trap says so in a tenth line; nothing in a value
    // can make a line of its own.
    void otherMessagesAreNamedAndValuesStayOnTheirLine() {
        const struct {
            const char* Reason;
            std::function<void()> Send;
            QString Community;  // line 4
            QString Tenth;      // the start of line 10; empty: nine lines
            int Count;          // how many lines come before "Received: "
        } Cases[] = {
            {"an SNMPv2c trap from snmptrap, read by RFC 3584",
             SnmpTrapArgs({"-v", "2c", "-c", "public", "127.0.0.1:162", "", "1.3.6.1.6.3.1.1.5.3",
                           "1.3.6.1.2.1.2.2.1.1.1", "i", "1"}),
             "Community: public",
             "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.3 (linkDown).", 10},
            {"an inform from snmpinform",
             SnmpTrapArgs({"-Ci", "-t", "0.1", "-r", "0", "-v", "2c", "-c", "public", "127.0.0.1:162", "",
                           "1.3.6.1.6.3.1.1.5.3"}),
             "Community: public", "An SNMPv2c InformRequest, read as SNMPv1 by RFC 3584", 10},
            {"an SNMPv3 trap from snmptrap, with its user",
             SnmpTrapArgs({"-v", "3", "-e", "0x8000000001020304", "-u", "kerrowan", "-l", "noAuthNoPriv",
                           "127.0.0.1:162", "", "1.3.6.1.6.3.1.1.5.1"}),
             "Community: ", "An SNMPv3 Trap, read as SNMPv1 by RFC 3584", 11},
            {"an encrypted SNMPv3 trap", SnmpTrapArgs({"-v", "3", "-e", "0x8000000001020304", "-u", "kerrowan", "-l",
                                                      "authPriv", "-a", "SHA", "-A", "kerrowan-auth", "-x", "AES", "-X",
                                                      "kerrowan-priv", "127.0.0.1:162", "", "1.3.6.1.6.3.1.1.5.1"}),
             "", "Not an SNMPv1 trap: an SNMPv3 message", 11},
            {"hello world", Datagram("hello world"), "", "Not an SNMPv1 trap: not an SNMP message", 10},
            {"a community that would break the line",
             Datagram(TrapWithCommunity("\xEF\xB7\x90" "Source: 10.66.66.66")),
             "Community: [hex] EF B7 90 53 6F 75 72 63 65 3A 20 31 30 2E 36 36 2E 36 36 2E 36 36", "", 9},
        };
        for (const auto& Case : Cases) {
            TForm1 Form;
            Form.show();
            {
                RepeatingSender Sender(Case.Send);
                QTest::mouseClick(Form.Button1, Qt::LeftButton);
            }
            const QStringList Shown = Lines(Form);
            const QString Context = QString::fromUtf8(Case.Reason) + ": " + Form.Memo1->toPlainText();
            QVERIFY2(Shown.size() > Case.Count && Shown[Case.Count].startsWith("Received: "), qPrintable(Context));
            for (int Index = 0; Index < 9; ++Index) QVERIFY2(Shown[Index].startsWith(LineLabels[Index]), qPrintable(Context));
            if (!Case.Community.isEmpty()) QVERIFY2(Shown[3] == Case.Community, qPrintable(Context));
            if (Case.Count == 11)
                QVERIFY2(Shown[10].startsWith("SNMPv3 user: kerrowan, ") &&
                             Shown[10].contains(", engine ID 80 00 00 00 01 02 03 04, engine boots "),
                         qPrintable(Context));
            if (QString(Case.Reason).contains("encrypted"))
                QVERIFY2(Shown[10].startsWith("SNMPv3 user: kerrowan, authPriv, ") &&
                             Shown[10].endsWith("; its PDU is encrypted and cannot be read without the user's keys, "
                                                "which this program does not have"),
                         qPrintable(Context));
            if (!Case.Tenth.isEmpty()) QVERIFY2(Shown[9].startsWith(Case.Tenth), qPrintable(Context));
        }
    }

    void keyboardPressLeavesTheFocusOnTheButton() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        QTest::keyClick(Form.Memo1, Qt::Key_Tab);
        QTRY_VERIFY(Form.Button1->hasFocus());
        {
            RepeatingSender Sender(Datagram(test::TrapDatagram({})));
            QTest::keyClick(Form.Button1, Qt::Key_Space);
            QTRY_COMPARE(Lines(Form).size(), 12);
        }
        QTRY_VERIFY2(Form.Button1->hasFocus(), "the focus fell to the text area");
    }

    // Run alone on a 1280 x 800 screen scaled by 2 as well as on the usual one.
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
        QTRY_COMPARE(Lines(Form).size(), 12);
        QCOMPARE(Lines(Form)[3], QStringLiteral("Community: public"));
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
        QCOMPARE(Lines(Form).size(), 12);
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
        QCOMPARE(Lines(Form).size(), 12);
    }

private:
    QStringList Reports;
};

}  // namespace kerrowan

int main(int argc, char** argv) {
    kerrowan::TApplication Application(argc, argv);
    kerrowan::Form1Test Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "Form1Test.moc"
