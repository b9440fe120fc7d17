#include "ui/Form1.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "ui/TrapLines.h"
#include "ui/WindowPlace.h"

namespace kerrowan {
namespace {

const QSize OuterSize(DesignedWidth, DesignedHeight);

// Undoes the busy state however the attempt ends, drops the clicks that
// queued up while the window was not answering (they reach a disabled
// button), and gives the focus back to the control that had it, which
// disabling the button took away.
class BusyState {
public:
    explicit BusyState(QPushButton* Button, bool& Flag)
        : Button(Button), Flag(Flag), Focused(QApplication::focusWidget()) {
        Flag = true;
        Button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Show the disabled button and the busy cursor before the wait blocks.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyState() {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        Button->setEnabled(true);
        if (Focused) Focused->setFocus();
        Flag = false;
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    QPushButton* Button;
    bool& Flag;
    QPointer<QWidget> Focused;
};

}  // namespace

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent), Memo1(new QPlainTextEdit(this)), Button1(new QPushButton(QStringLiteral("&Receive"), this)) {
    setWindowTitle(QStringLiteral("Kerrowan"));
    move(DesignedPlace.Left, DesignedPlace.Top);
    resize(OuterSize);

    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
    setPalette(Colours);
    setAutoFillBackground(true);
    QFont Font(QStringLiteral("MS Sans Serif"));
    Font.setPixelSize(11);
    setFont(Font);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 513, 209);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the button, as in any dialog, rather than typing a tab.
    Memo1->setTabChangesFocus(true);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(224, 272, 75, 25);
    setTabOrder(Memo1, Button1);
    Memo1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The size given is the outer one, frame included; the frame is known
    // only once the window is shown.
    if (Sized) return;
    Sized = true;
    resize(OuterSize - (frameGeometry().size() - size()));
    // The designed place may lie partly off a small or scaled screen.
    if (const QScreen* Screen = screen()) {
        const QRect Frame = frameGeometry();
        const QRect Area = Screen->availableGeometry();
        const TPlace Place = PlaceOnScreen({Frame.left(), Frame.top()}, Frame.width(), Frame.height(), Area.left(),
                                           Area.top(), Area.width(), Area.height());
        move(Place.Left, Place.Top);
    }
}

void TForm1::Button1Click() {
    if (Receiving) return;
    const BusyState Busy(Button1, Receiving);
    AppendLines(TrapLines(FetchAttempt()));
}

void TForm1::AppendLines(const std::vector<std::string>& Lines) {
    for (const std::string& Line : Lines) Memo1->appendPlainText(QString::fromStdString(Line));
}

}  // namespace kerrowan
