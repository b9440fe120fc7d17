// The window pressed for real: each press listens on UDP port 162 while a
// sender repeats its trap every 100 ms until the press returns.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>


#include "base/StringList.h"
#include "net/BlockSocket.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Form1.h"

namespace kerrowan {
namespace {

using test::RepeatingSender;

QStringList Lines(const TForm1& Form) { return Form.Memo1->toPlainText().split(QLatin1Char('\n')); }

// A sender of snmptrap -v 1 to port 162 with the given trap parameters and bindings.
std::function<void()> SnmpTrap(std::vector<std::string> Args) {
    Args.insert(Args.begin(), {"-v", "1", "-c", "kerrowan", "127.0.0.1:162"});
    return [Args] { test::RunSnmpTrap(Args); };
}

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
        QCOMPARE(Lines(Form), QStringList({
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
        QCOMPARE(Shown.size(), 18);
        QCOMPARE(Shown[3], QStringLiteral("Community: kerrowan"));
        QCOMPARE(Shown[4], QStringLiteral("Generic: -2"));
        QCOMPARE(Shown[9], QStringLiteral("Destination: "));
        QCOMPARE(Shown[12], QString::fromUtf8("Community: \\x01Grüße\\xE9"));
        QCOMPARE(Shown[16], QStringLiteral("OID: "));
        QCOMPARE(Shown[17], QStringLiteral("Value: "));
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

    void heldPortShowsTheReasonAtOnce() {
        TUDPBlockSocket Holder;
        test::OpenAndBind(Holder, "0.0.0.0", "162");
        TForm1 Form;
        Form.show();
        QElapsedTimer Timer;
        Timer.start();
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        QVERIFY2(Timer.elapsed() < 2000, "it waited although the port was not bound");
        QCOMPARE(Lines(Form), QStringList({"Nothing...", QStringLiteral("Cannot listen on UDP port 162: ") +
                                                             QString::fromStdString(SocketErrorText(TUDPBlockSocket::ErrAddressInUse))}));
    }

    void altRStartsAnAttempt() {
        TForm1 Form;
        Form.show();
        QApplication::setActiveWindow(&Form);
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        RepeatingSender Sender(Datagram(test::TrapDatagram({})));
        QTest::keyClick(&Form, Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(Lines(Form).size(), 9);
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
        QCOMPARE(Lines(Form).size(), 9);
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
        QCOMPARE(Lines(Form).size(), 9);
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
