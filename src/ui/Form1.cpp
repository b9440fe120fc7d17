#include "ui/Form1.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QMenu>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <thread>

#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/TrapLines.h"
#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "settings/Settings.h"
#include "ui/MibDialog.h"
#include "ui/UsersDialog.h"
#include "ui/WindowPlace.h"

namespace kerrowan {
namespace {

const QSize OuterSize(DesignedWidth, DesignedHeight);
const QRect DesignedMemo(8, 8, 513, 209);
// How much smaller than designed the window may become: the buttons stay
// apart and a few rows of the record in view.
const QSize MostShrink(MostNarrowing, 150);
// How far every row after a line's first is set in, so that only a line's
// own first row starts at the left edge and no wrapped row passes for a line.
constexpr int HangingIndent = 24;
constexpr int AttemptGap = 6;
// The room between rows, in which a combining mark over or under a
// character is drawn rather than over the next row's characters.
constexpr int RowGap = 6;
// How often Keep listening's datagrams are taken in, a batch at a time.
constexpr int BatchMs = 250;
const QString Title = QStringLiteral("Kerrowan");
const QString ClearText = QStringLiteral("C&lear");
const QString UndoText = QStringLiteral("Und&o clear");

// Undoes the busy state however the attempt ends: drops the clicks and keys
// that queued up while the window did not take input (they reach disabled
// buttons), and leaves the focus on the button, ready for the next press.
class BusyState {
public:
    BusyState(QWidget* Window, std::initializer_list<QPushButton*> Buttons, bool& Flag)
        : Window(Window), Buttons(Buttons), Flag(Flag) {
        Flag = true;
        for (QPushButton* Button : Buttons) Button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Window->setWindowTitle(QString::fromStdString(ListeningTitle()));
    }
    ~BusyState() {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
        Window->setWindowTitle(Title);
        for (QPushButton* Button : Buttons) Button->setEnabled(true);
        Buttons.front()->setFocus();
        Flag = false;
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    QWidget* Window;
    std::vector<QPushButton*> Buttons;
    bool& Flag;
};

// The attempt, waited for on a thread of its own while this one keeps
// painting the window (covered and uncovered, it is drawn again) and takes
// no input; the datagram that came goes to Window at once, as its entry.
TTrapAttempt AttemptWhilePainting(TForm1* Window, TSecurity& Security) {
    TTrapAttempt Attempt;
    std::atomic<bool> Done = false;
    std::thread Waiter([&] {
        Attempt = FetchAttempt(&Security, [Window](const TTrapAttempt& First) {
            // The lines are made here, off the window's thread.
            QMetaObject::invokeMethod(
                Window, [Window, Entry = TRecord::EntryOf(First)]() mutable { Window->AppendEntry(std::move(Entry)); },
                Qt::QueuedConnection);
        });
        Done = true;
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));  // wakes the loop below
    });
    while (!Done) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    Waiter.join();
    // The datagram's entry is in before anything said after it.
    QCoreApplication::sendPostedEvents(Window, QEvent::MetaCall);
    return Attempt;
}

QPushButton* MakeButton(const QString& Text, const char* Name, QWidget* Parent) {
    auto* Button = new QPushButton(Text, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    // Return presses the button that has the focus, as Space does.
    Button->setAutoDefault(true);
    return Button;
}

}  // namespace

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent),
      Memo1(new QTextEdit(this)),
      Button1(MakeButton(QStringLiteral("&Receive"), "Button1", this)),
      KeepButton(MakeButton(QStringLiteral("&Keep listening"), "KeepButton", this)),
      // Alt+S is Stop's while Keep listening is on; Save has Ctrl+S as well.
      SaveButton(MakeButton(QStringLiteral("Sa&ve..."), "SaveButton", this)),
      ClearButton(MakeButton(ClearText, "ClearButton", this)),
      UsersButton(MakeButton(QStringLiteral("SNMPv3 &users..."), "UsersButton", this)),
      Listening(Setup.Security()),
      BatchTimer(new QTimer(this)) {
    setWindowTitle(Title);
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
    Memo1->setGeometry(DesignedMemo);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A record longer than the window scrolls.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A record: selectable and copied (Ctrl+A, Ctrl+C, the context menu), never
    // typed into, so that no stray key changes or removes a received line.
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setTabChangesFocus(true);

    const TButtonRow Row = LayButtonRow(0);
    Button1->setGeometry(Row.Receive, RowTop, Button, RowHeight);
    KeepButton->setGeometry(Row.Keep, RowTop, WideButton, RowHeight);
    SaveButton->setGeometry(Row.Save, RowTop, Button, RowHeight);
    ClearButton->setGeometry(Row.Clear, RowTop, Button, RowHeight);
    UsersButton->setGeometry(Row.Users, RowTop, WideButton, RowHeight);
    setTabOrder(Button1, KeepButton);
    setTabOrder(KeepButton, SaveButton);
    setTabOrder(SaveButton, ClearButton);
    setTabOrder(ClearButton, UsersButton);
    setTabOrder(UsersButton, Memo1);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(KeepButton, &QPushButton::clicked, this, &TForm1::KeepListeningClick);
    connect(SaveButton, &QPushButton::clicked, this, &TForm1::SaveClick);
    connect(ClearButton, &QPushButton::clicked, this, &TForm1::ClearClick);
    connect(UsersButton, &QPushButton::clicked, this, &TForm1::UsersClick);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &TForm1::SaveClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this, &TForm1::MibFolderClick);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        QMenu* Menu = Memo1->createStandardContextMenu(At);
        Menu->addSeparator();
        Menu->addAction(QStringLiteral("MIB &folder..."), QKeySequence(Qt::CTRL | Qt::Key_M), this, &TForm1::MibFolderClick);
        Menu->exec(Memo1->viewport()->mapToGlobal(At));
        delete Menu;
    });
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, [this] {
        if (Kept.CanUndo()) ClearClick();
    });
    connect(BatchTimer, &QTimer::timeout, this, &TForm1::TakeBatch);
    if (const std::vector<std::string> Notice = SettingsNotice(Setup.Problem(), Setup.EngineProblem()); !Notice.empty())
        AppendLines(Notice);
}

void TForm1::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The size given is the outer one, frame included; the frame is known
    // only once the window is shown.
    if (DesignedClient.isValid()) return;
    DesignedClient = OuterSize - (frameGeometry().size() - size());
    setMinimumSize(DesignedClient - MostShrink);
    resize(DesignedClient);
    // The designed place may lie partly off a small or scaled screen.
    if (const QScreen* Screen = screen()) {
        const QRect Frame = frameGeometry();
        const QRect Area = Screen->availableGeometry();
        const TPlace Place = PlaceOnScreen({Frame.left(), Frame.top()}, Frame.width(), Frame.height(), Area.left(),
                                           Area.top(), Area.width(), Area.height());
        move(Place.Left, Place.Top);
    }
}

void TForm1::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (!DesignedClient.isValid()) return;
    // The record grows with the window; the buttons keep their distance from
    // the bottom, in the row LayButtonRow gives.
    const QSize Grown = size() - DesignedClient;
    Memo1->setGeometry(QRect(DesignedMemo.topLeft(), DesignedMemo.size() + Grown));
    const TButtonRow Row = LayButtonRow(Grown.width());
    const int Top = RowTop + Grown.height();
    Button1->move(Row.Receive, Top);
    KeepButton->move(Row.Keep, Top);
    SaveButton->move(Row.Save, Top);
    ClearButton->move(Row.Clear, Top);
    UsersButton->move(Row.Users, Top);
}

void TForm1::Button1Click() {
    if (Receiving || Listening.Running()) return;
    Kept.ForgetCleared();
    ShowClearButton();
    const BusyState Busy(this, {Button1, KeepButton, SaveButton, ClearButton, UsersButton}, Receiving);
    const TTrapAttempt Attempt = AttemptWhilePainting(this, Setup.Security());
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0 || Details.ReceiveError != 0) AppendEntry(TRecord::EntryOf(Attempt));
    else if (Details.MoreDatagrams > 0) AppendToLast({MoreDatagramsLine(Details.MoreDatagrams)});
}

void TForm1::KeepListeningClick() {
    if (Receiving) return;
    if (Listening.Running()) {
        Listening.Stop();
        BatchTimer->stop();
        TakeBatch();
        KeepButton->setText(QStringLiteral("&Keep listening"));
        Button1->setEnabled(true);
        setWindowTitle(Title);
        return;
    }
    Kept.ForgetCleared();
    ShowClearButton();
    TTrapAttempt Failure;
    if (!Listening.Start(Failure)) {
        AppendEntry(TRecord::EntryOf(Failure));
        return;
    }
    KeepButton->setText(QStringLiteral("&Stop"));
    Button1->setEnabled(false);
    BatchTimer->start(BatchMs);
    ShowTitle();
}

void TForm1::TakeBatch() {
    TListening::TBatch Batch = Listening.Take();
    Tally.Shown += Batch.Entries.size();
    Tally.NotShown += Batch.NotShown;
    if (std::vector<TRecordEntry> Entries = std::move(Batch).ToAppend(); !Entries.empty()) AppendEntries(std::move(Entries));
    if (Listening.Running()) ShowTitle();
}

void TForm1::ShowTitle() {
    setWindowTitle(QString::fromStdString(KeepListeningTitle(Listening.Since(), Listening.Received(), Listening.PassedOver())));
}

void TForm1::SaveClick() {
    QFileDialog Dialog(this, QStringLiteral("Save the record"));
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString Text = QStringLiteral("Text (*.txt)"), Capture = QStringLiteral("Capture of the datagrams (*.pcap)");
    Dialog.setNameFilters({Text, Capture});
    Dialog.setDefaultSuffix(QStringLiteral("txt"));
    Dialog.selectFile(QStringLiteral("kerrowan-record.txt"));
    connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, Capture](const QString& Filter) {
        Dialog.setDefaultSuffix(Filter == Capture ? QStringLiteral("pcap") : QStringLiteral("txt"));
    });
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
    const QString Path = Dialog.selectedFiles().front();
    QString Why;
    if (!SaveTo(Path, Dialog.selectedNameFilter() == Capture || Path.endsWith(QStringLiteral(".pcap")), Why))
        QMessageBox::warning(this, Title, QStringLiteral("The record was not saved: ") + Why);
}

bool TForm1::SaveTo(const QString& Path, bool Capture, QString& Why) const {
    std::string Failure;
    if (SaveFile(QFile::encodeName(Path).toStdString(), Capture ? Kept.Capture() : Kept.Text(), Failure)) return true;
    Why = QString::fromStdString(Failure);
    return false;
}

void TForm1::ClearClick() {
    if (Kept.CanUndo()) {
        Kept.Undo();
        Redraw();
    } else {
        Kept.Clear();
        Memo1->clear();
    }
    ShowClearButton();
}

void TForm1::ShowClearButton() { ClearButton->setText(Kept.CanUndo() ? UndoText : ClearText); }

void TForm1::UsersClick() {
    TUsersDialog Dialog(Setup, this);
    Dialog.exec();
    Button1->setFocus();
}

void TForm1::MibFolderClick() {
    TMibDialog Dialog(Mibs, SettingsFolder(), this);
    Dialog.exec();
    Button1->setFocus();
}

void TForm1::LoadMibFiles() { Mibs.Start(MibFoldersToRead(SettingsFolder())); }

void TForm1::AppendLines(const std::vector<std::string>& Lines) { AppendEntry({Lines, {}, {}, 0, {}}); }

void TForm1::AppendEntry(TRecordEntry Entry) {
    std::vector<TRecordEntry> One;
    One.push_back(std::move(Entry));
    AppendEntries(std::move(One));
}

void TForm1::AppendEntries(std::vector<TRecordEntry> Entries) {
    std::vector<std::vector<std::string>> Adding;
    int DroppedLines = 0;
    const auto Keep = [&](TRecordEntry Entry) {
        Adding.push_back(Entry.Lines);
        for (const TRecordEntry& Old : Kept.Add(std::move(Entry))) DroppedLines += static_cast<int>(Old.Lines.size());
    };
    for (TRecordEntry& Entry : Entries) Keep(std::move(Entry));
    if (DroppedLines > 0 && !DroppedSaid) {
        DroppedSaid = true;
        Keep({{TRecord::DroppedLine()}, {}, {}, 0, {}});
    }
    // More than the record keeps: some of these are gone already.
    if (Adding.size() >= TRecord::MaxEntries) {
        Redraw();
        return;
    }
    // One edit for the whole batch, laid out once: the oldest attempts' lines
    // leave the top of the record, the new ones come in at its end.
    QTextCursor Cursor(Memo1->document());
    Cursor.beginEditBlock();
    if (DroppedLines > 0) {
        Cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, DroppedLines);
        Cursor.removeSelectedText();
    }
    for (const std::vector<std::string>& Lines : Adding) InsertLines(Cursor, Lines, true);
    Cursor.endEditBlock();
    ShowNewest();
}

void TForm1::AppendToLast(const std::vector<std::string>& Lines) {
    Kept.AddLines(Lines);
    QTextCursor Cursor(Memo1->document());
    InsertLines(Cursor, Lines, false);
    ShowNewest();
}

void TForm1::Redraw() {
    Memo1->clear();
    QTextCursor Cursor(Memo1->document());
    Cursor.beginEditBlock();
    for (const TRecordEntry& Entry : Kept.Entries()) InsertLines(Cursor, Entry.Lines, true);
    Cursor.endEditBlock();
    ShowNewest();
}

void TForm1::InsertLines(QTextCursor& Cursor, const std::vector<std::string>& Lines, bool NewAttempt) {
    QTextBlockFormat Hanging;
    Hanging.setLeftMargin(HangingIndent);
    Hanging.setTextIndent(-HangingIndent);
    Hanging.setLineHeight(RowGap, QTextBlockFormat::LineDistanceHeight);
    // A gap above an attempt's first line sets each attempt apart from the one before.
    QTextBlockFormat First = Hanging;
    First.setTopMargin(AttemptGap);
    Cursor.movePosition(QTextCursor::End);
    for (size_t Index = 0; Index < Lines.size(); ++Index) {
        const QTextBlockFormat& Format = Index == 0 && NewAttempt ? First : Hanging;
        if (Memo1->document()->isEmpty()) Cursor.setBlockFormat(Format);
        else Cursor.insertBlock(Format);
        Cursor.insertText(QString::fromStdString(Lines[Index]));
    }
}

void TForm1::ShowNewest() {
    // The newest line in view, wholly.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
}

}  // namespace kerrowan
