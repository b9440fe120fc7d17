/*
 * Does on Qt widgets what the window logic asks, and hands the user's clicks, keys and typing back
 * to that logic. Control runs in a ring: a Qt signal calls Logic, and Logic answers through the
 * TDeskView methods overridden here. The constructor makes and connects the widgets, then starts
 * Logic last. DesignedClient, the size without frame or menu bar, is set at the first show, and
 * later layouts are reckoned from how far Body has grown beyond it. The record holds one text
 * block for each line, and appending, dropping and finding lines all count on that.
 */
#include "ui/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "desk/WindowPlace.h"
#include "ui/DatagramPane.h"
#include "ui/Menus.h"
#include "ui/MibDialog.h"
#include "ui/SaveDialog.h"
#include "ui/UsersDialog.h"

namespace kerrowan {
namespace {

// The frame is included, so the room inside is known only once showEvent has measured the frame.
const QSize OuterSize(DesignedWidth, DesignedHeight);
const QSize MostShrink(MostNarrowing, MostShortening);
// How far every row after a line's first is set in, so that only a line's
// own first row starts at the left edge and no wrapped row passes for a line.
constexpr int HangingIndent = 24;
constexpr int AttemptGap = 6;
// The room between rows, in which a combining mark over or under a
// character is drawn rather than over the next row's characters.
constexpr int RowGap = 6;

QString Text(const std::string& Utf8) { return QString::fromStdString(Utf8); }

// The button gets no caption here; ShowButton sets its text and whether it is enabled.
QPushButton* MakeButton(const char* Name, QWidget* Parent) {
    auto* Button = new QPushButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    // Return presses the button that has the focus, as Space does.
    Button->setAutoDefault(true);
    return Button;
}

}  // namespace

// Members are built in the order the header declares them, so Logic, the last, is given a view
// whose widgets and timer exist. Pane needs Logic and is therefore made in the body: until then no
// view method that uses Pane may be called.
TForm1::TForm1(QWidget* Parent, TDeskPlace Place)
    : QWidget(Parent),
      Menus(new QMenuBar(this)),
      Body(new QWidget(this)),
      Memo1(new QTextEdit(Body)),
      Button1(MakeButton("Button1", Body)),
      KeepButton(MakeButton("KeepButton", Body)),
      SaveButton(MakeButton("SaveButton", Body)),
      ClearButton(MakeButton("ClearButton", Body)),
      UsersButton(MakeButton("UsersButton", Body)),
      FilterLabel(new QLabel(QStringLiteral("&Filter:"), Body)),
      FilterEdit(new QLineEdit(Body)),
      FoldBox(new QCheckBox(QStringLiteral("Fol&d repeats"), Body)),
      BatchTimer(new QTimer(this)),
      Logic(*this, std::move(Place)) {
    Pane = new TDatagramPane(Logic, Body);
    setWindowTitle(QString::fromLatin1(TDesk::Title));
    move(DesignedPlace.Left, DesignedPlace.Top);
    // Before the resize, because MenuHeight asks the bar for its size hint, which depends on the
    // menus it holds.
    MakeMenus();
    resize(OuterSize + QSize(0, MenuHeight()));
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
    setPalette(Colours);
    setAutoFillBackground(true);
    QFont Font(QStringLiteral("MS Sans Serif"));
    // In pixels, not points, as the designed places and sizes are.
    Font.setPixelSize(11);
    setFont(Font);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A record longer than the window scrolls.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A record: selectable and copied (Ctrl+A, Ctrl+C, the context menu), never
    // typed into, so that no stray key changes or removes a received line.
    Memo1->setReadOnly(true);
    // After setReadOnly, which sets these flags itself; the other way round, selecting with the
    // keyboard would be lost.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With undo on, the document would keep a step for every batch added or dropped, and with it
    // the text removed.
    Memo1->setUndoRedoEnabled(false);
    Memo1->setTabChangesFocus(true);
    // The label's Alt+F then moves the focus to the filter.
    FilterLabel->setBuddy(FilterEdit);
    FilterEdit->setObjectName(QStringLiteral("Filter"));
    FilterEdit->setPlaceholderText(QStringLiteral("sender, name, value, or words like failed (Ctrl+F)"));
    FilterEdit->setClearButtonEnabled(true);
    Pane->hide();

    // No growth gives the designed places. resizeEvent lays nothing out until DesignedClient is
    // known, so the first layout is made here.
    LayOut(LayWindow(0, 0));
    QWidget* Previous = nullptr;
    // Each call links one pair, so controls A, B, C need (A, B) and then (B, C), in that order.
    // Pane must exist by now, as WidgetOf reaches into it.
    for (const TControl Control : TabOrder) {
        QWidget* Next = WidgetOf(Control);
        if (Previous != nullptr) setTabOrder(Previous, Next);
        Previous = Next;
    }
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(KeepButton, &QPushButton::clicked, this, [this] { Logic.KeepListeningClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Logic.SaveClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { Logic.ClearClick(); });
    connect(UsersButton, &QPushButton::clicked, this, [this] { Logic.UsersClick(); });
    // The command is copied into the lambda, which outlives the loop's reference. The focus is
    // read when the key is pressed, since one key may mean different things in the record and in
    // the list.
    for (const TShortcut& Key : Shortcuts)
        connect(new QShortcut(CtrlKey(Key.Key), this), &QShortcut::activated, this,
                [this, Which = Key.Command] { Logic.Command(Which, FocusNow()); });
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // The text's own Copy and Select All, then the window logic's.
        QMenu* Menu = Memo1->createStandardContextMenu(At);
        // The record is named outright rather than asked of FocusNow, as the menu belongs to it
        // whatever has the focus.
        AddMenuItems(*Menu, RecordMenu(), [this](TCommand Which) { Logic.Command(Which, TFocus::Record); });
        // A scroll area gives the point in its viewport's coordinates, so the viewport maps it.
        // exec returns once the menu has closed, and the menu is then ours to delete.
        Menu->exec(Memo1->viewport()->mapToGlobal(At));
        delete Menu;
    });
    connect(BatchTimer, &QTimer::timeout, this, [this] { Logic.Tick(); });
    connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& Typed) { Logic.FilterTyped(Typed.toStdString()); });
    connect(FoldBox, &QCheckBox::toggled, this, [this](bool Fold) { Logic.FoldRepeats(Fold); });
    // Last, so that whatever Logic calls back finds the widgets, menus and connections ready.
    Logic.Start();
}

void TForm1::Button1Click() { Logic.ReceiveClick(); }

void TForm1::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The size given is the outer one, frame included; the frame is known
    // only once the window is shown.
    if (DesignedClient.isValid()) return;
    // The frame's share is taken off the outer size: a frame adding 16 by 39 leaves a client 16
    // narrower and 39 lower than OuterSize. Set before the resize below, so that resizeEvent can
    // lay out from it. Being valid from now on, it also keeps a later show from undoing the user's
    // own size.
    DesignedClient = OuterSize - (frameGeometry().size() - size());
    setMinimumSize(DesignedClient - MostShrink + QSize(0, MenuHeight()));
    resize(DesignedClient + QSize(0, MenuHeight()));
    // The designed place may lie partly off a small or scaled screen.
    if (const QScreen* Screen = screen()) {
        const QRect Frame = frameGeometry();
        const QRect Area = Screen->availableGeometry();
        const TPlace Place = PlaceOnScreen({Frame.left(), Frame.top()}, Frame.width(), Frame.height(), Area.left(),
                                           Area.top(), Area.width(), Area.height());
        move(Place.Left, Place.Top);
    }
}

// Body gets what the menu bar leaves, and the layout sees only Body's growth. With a bar 20 high,
// a window of 600 by 420 gives a Body of 600 by 400; against a DesignedClient of 580 by 370, that
// is a growth of 20 by 30. The growth is negative when the window is smaller than designed.
void TForm1::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Menus->setGeometry(0, 0, width(), MenuHeight());
    Body->setGeometry(0, MenuHeight(), width(), height() - MenuHeight());
    if (!DesignedClient.isValid()) return;
    const QSize Grown = Body->size() - DesignedClient;
    LayOut(LayWindow(Grown.width(), Grown.height(), Logic.ListOpen()));
}

void TForm1::closeEvent(QCloseEvent* Event) {
    if (Logic.MayClose()) Event->accept();
    else Event->ignore();
}

// Return takes Save. Escape, or closing the box, gives Cancel, so only a plain Save or Discard
// counts as one.
TCloseChoice TForm1::AskSaveBeforeClosing(const std::string& Question) {
    const QMessageBox::StandardButton Answer =
        QMessageBox::question(this, QString::fromLatin1(TDesk::Title), Text(Question),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return Answer == QMessageBox::Save ? TCloseChoice::Save : Answer == QMessageBox::Discard ? TCloseChoice::Discard : TCloseChoice::Cancel;
}

// The size hint, not the bar's present height, which is right only after resizeEvent has placed
// it.
int TForm1::MenuHeight() const { return Menus->sizeHint().height(); }

// Titles are set once, but the items are made again each time a menu opens, so that they show the
// state of that moment. Fill finds its menu by Index in a fresh MenuBar, so the number and order
// of menus must not depend on the state. MenuState must answer before Logic.Start, as the
// constructor calls this first.
void TForm1::MakeMenus() {
    const std::vector<TMenu> Bar = MenuBar(Logic.MenuState());
    for (size_t Index = 0; Index < Bar.size(); ++Index) {
        QMenu* Menu = Menus->addMenu(QString::fromUtf8(Bar[Index].Title));
        const auto Fill = [this, Menu, Index] {
            Menu->clear();
            AddMenuItems(*Menu, MenuBar(Logic.MenuState())[Index].Items,
                         [this](TCommand Which) { Logic.Command(Which, FocusNow()); });
        };
        Fill();
        connect(Menu, &QMenu::aboutToShow, this, Fill);
    }
}

// Chosen is left as it was on Cancel. The dialog keeps the number within 1 to 65535, so the cast
// loses nothing.
bool TForm1::AskPort(uint16_t Now, uint16_t& Chosen) {
    bool Ok = false;
    const int Port = QInputDialog::getInt(this, QStringLiteral("Listen on port"),
                                          QStringLiteral("UDP port to listen on (162 is the trap port; from 1024 up any user may):"),
                                          Now, 1, 65535, 1, &Ok);
    if (Ok) Chosen = static_cast<uint16_t>(Port);
    return Ok;
}

void TForm1::Tell(const std::string& Title, const std::string& Said) {
    QMessageBox::about(this, Text(Title), Text(Said));
}

// close() sends a close event, so a close by command is also put to Logic.MayClose.
void TForm1::Close() { close(); }

void TForm1::ShowFold(bool Folded) {
    // Otherwise the change would come back to Logic through toggled, as if the user had clicked.
    const QSignalBlocker Quiet(FoldBox);
    FoldBox->setChecked(Folded);
}

// Places are relative to Body, so the menu bar's height plays no part. Layout.Buttons is indexed
// by TButton's numeric value and must keep that order.
void TForm1::LayOut(const TWindowLayout& Layout) {
    const auto Rect = [](const TRect& Place) { return QRect(Place.Left, Place.Top, Place.Width, Place.Height); };
    Memo1->setGeometry(Rect(Layout.Record));
    for (const TButton Which : AllButtons) ButtonOf(Which)->setGeometry(Rect(Layout.Buttons[static_cast<int>(Which)]));
    FilterLabel->setGeometry(Rect(Layout.FilterLabel));
    FilterEdit->setGeometry(Rect(Layout.Filter));
    FoldBox->setGeometry(Rect(Layout.Fold));
    Pane->setGeometry(Rect(Layout.List));
}

void TForm1::AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) {
    QTextBlockFormat Hanging;
    // The margin sets every row in by 24 and the negative indent takes the first back to 0.
    Hanging.setLeftMargin(HangingIndent);
    Hanging.setTextIndent(-HangingIndent);
    Hanging.setLineHeight(RowGap, QTextBlockFormat::LineDistanceHeight);
    // A gap above an attempt's first line sets each attempt apart from the one before.
    QTextBlockFormat First = Hanging;
    First.setTopMargin(AttemptGap);
    // A heading in bold, so that the eye lands on it, not on the lines under it.
    QTextCharFormat Plain, Bold;
    Bold.setFontWeight(QFont::Bold);
    // One edit for the whole batch, laid out once.
    QTextCursor Cursor(Memo1->document());
    Cursor.beginEditBlock();
    Cursor.movePosition(QTextCursor::End);
    for (const TShownLines& Shown : Attempts) {
        const TLines& Lines = *Shown.Lines;
        for (size_t Index = 0; Index < Lines.size(); ++Index) {
            const QTextBlockFormat& Format = Index == 0 && NewAttempt ? First : Hanging;
            const QTextCharFormat& Characters = Index == 0 && NewAttempt && Shown.Headed ? Bold : Plain;
            // An empty document already has one block. Inserting another would leave a blank line
            // at the top and put each line's number out by one.
            if (Memo1->document()->isEmpty()) Cursor.setBlockFormat(Format), Cursor.setBlockCharFormat(Characters);
            else Cursor.insertBlock(Format, Characters);
            Cursor.insertText(Text(Lines[Index]), Characters);
        }
        NewAttempt = true;
    }
    Cursor.endEditBlock();
    // The newest line in view, wholly.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
}

// The cursor starts at the top and selects one block for each line: attempts of 3 and 2 lines
// select up to the start of the sixth block, which becomes the first. A later line must remain,
// since there is no next block to move to after the last; ClearRecord empties the whole.
void TForm1::DropFromRecord(const std::vector<const TLines*>& Oldest) {
    int Lines = 0;
    for (const TLines* Attempt : Oldest) Lines += static_cast<int>(Attempt->size());
    QTextCursor Cursor(Memo1->document());
    Cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, Lines);
    Cursor.removeSelectedText();
}

void TForm1::ClearRecord() { Memo1->clear(); }

void TForm1::SetTitle(const std::string& Title) { setWindowTitle(Text(Title)); }

QPushButton* TForm1::ButtonOf(TButton Which) const {
    switch (Which) {
        case TButton::Receive: return Button1;
        case TButton::Keep: return KeepButton;
        case TButton::Save: return SaveButton;
        case TButton::Clear: return ClearButton;
        case TButton::Users: return UsersButton;
    }
    // Reached only by a value outside the enum; without a default, a compiler can warn of a button
    // left out above.
    return Button1;
}

void TForm1::ShowButton(TButton Which, const TButtonFace& Face) {
    QPushButton* Shown = ButtonOf(Which);
    Shown->setText(Text(Face.Text));
    Shown->setEnabled(Face.Enabled);
}

void TForm1::FocusReceive() { Button1->setFocus(); }

// Qt shows it only while the record is empty, so nothing need remove it when lines come.
void TForm1::ShowHint(const std::string& Hint) { Memo1->setPlaceholderText(Text(Hint)); }

bool TForm1::AskWhereToSave(const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    return AskSavePath(this, StartIn, Path, CaptureChosen);
}

bool TForm1::AskCaptureToOpen(const std::filesystem::path& StartIn, std::filesystem::path& Path) {
    return AskCapturePath(this, StartIn, Path);
}

// PlaceWithList reckons with outer sizes, while resize takes the size inside the frame, so only
// the difference is applied: inside 600, outer 616 and a listed width of 916 give 900.
void TForm1::ShowList(bool Open) {
    Pane->setVisible(Open);
    const QRect Frame = frameGeometry();
    const QRect Area = screen() != nullptr ? screen()->availableGeometry() : Frame;
    const TListedWindow Listed =
        PlaceWithList(Open, {Frame.left(), Frame.top()}, Frame.width(), Frame.height(), ListWidth, ListedHeight + MenuHeight(),
                      Area.left(), Area.top(), Area.width(), Area.height());
    // The size wanted is taken before the least width changes, which
    // would widen the window by itself.
    const QSize Wanted(width() + Listed.Width - Frame.width(), height() + Listed.Height - Frame.height());
    // Also before the resize because, on closing, the old least width would hold the window wide.
    if (DesignedClient.isValid()) setMinimumSize(DesignedClient - MostShrink + QSize(Open ? ListWidth : 0, MenuHeight()));
    resize(Wanted);
    // Laid out here too, as a window whose size stays the same gets no resizeEvent, though Open
    // has changed.
    LayOut(LayWindow(Body->width() - DesignedClient.width(), Body->height() - DesignedClient.height(), Open));
    move(Listed.Place.Left, Listed.Place.Top);
}

void TForm1::ShowDetail(const TDatagramDetail& Detail) { Pane->ShowDetail(Detail); }

// Line counts from 0 at the oldest line still in the record, not from the first ever received.
void TForm1::ShowRecordLine(size_t Line) {
    QTextCursor At(Memo1->document()->findBlockByNumber(static_cast<int>(Line)));
    Memo1->setTextCursor(At);
    Memo1->ensureCursorVisible();
}

// The parameter hides the helper Text, hence the full call; ShowFilter does the same.
void TForm1::PutOnClipboard(const std::string& Text) { QApplication::clipboard()->setText(QString::fromStdString(Text)); }

void TForm1::ShowFilter(const std::string& Text, const std::string& Narrowing) {
    // Setting the text moves the caret to the end, which would disturb someone typing in the
    // middle, so equal text is left alone. The blocker keeps a real change from returning as
    // FilterTyped.
    if (FilterEdit->text() != QString::fromStdString(Text)) {
        const QSignalBlocker Quiet(FilterEdit);
        FilterEdit->setText(QString::fromStdString(Text));
    }
    Pane->ShowNarrowing(Narrowing);
}

QWidget* TForm1::WidgetOf(TControl Control) const {
    switch (Control) {
        case TControl::Receive: return Button1;
        case TControl::Keep: return KeepButton;
        case TControl::Save: return SaveButton;
        case TControl::Clear: return ClearButton;
        case TControl::Users: return UsersButton;
        case TControl::Filter: return FilterEdit;
        case TControl::Fold: return FoldBox;
        case TControl::List: return Pane->List;
        case TControl::Detail: return Pane->Details;
        case TControl::Record: return Memo1;
    }
    return Memo1;
}

// OwnText stands for the widgets whose text is selected and copied by themselves. A button, the
// tree of items or no focus at all gives Other.
TFocus TForm1::FocusNow() const {
    const QWidget* Focused = QApplication::focusWidget();
    if (Focused == Memo1) return TFocus::Record;
    if (Focused == Pane->List) return TFocus::List;
    if (Focused == FilterEdit || Focused == Pane->DetailLines || Focused == Pane->BytesDump) return TFocus::OwnText;
    return TFocus::Other;
}

void TForm1::FollowRows() { Pane->Follow(); }

std::vector<size_t> TForm1::ChosenRows() { return Pane->SelectedRows(); }

void TForm1::FocusFilter() {
    FilterEdit->setFocus();
    // So that the next key typed replaces the old filter.
    FilterEdit->selectAll();
}

// Where settles the list and the record; otherwise the focused widget's type decides, and one that
// is neither kind of text field is left alone. Memo1 is a QTextEdit, which neither cast matches,
// so it needs its own branch.
void TForm1::SelectAll(TFocus Where) {
    QWidget* Focused = QApplication::focusWidget();
    if (Where == TFocus::List) Pane->List->selectAll();
    else if (Where == TFocus::Record) Memo1->selectAll();
    else if (auto* Line = qobject_cast<QLineEdit*>(Focused)) Line->selectAll();
    else if (auto* Text = qobject_cast<QPlainTextEdit*>(Focused)) Text->selectAll();
}

// The list has no branch: its table matches neither cast, so nothing is copied for it here.
void TForm1::CopySelection(TFocus Where) {
    QWidget* Focused = QApplication::focusWidget();
    if (Where == TFocus::Record) Memo1->copy();
    else if (auto* Line = qobject_cast<QLineEdit*>(Focused)) Line->copy();
    else if (auto* Text = qobject_cast<QPlainTextEdit*>(Focused)) Text->copy();
}

void TForm1::Warn(const std::string& Message) {
    QMessageBox::warning(this, QString::fromLatin1(TDesk::Title), Text(Message));
}

// The timer repeats, calling Logic.Tick every Ms milliseconds until StopTimer.
void TForm1::StartTimer(int Ms) { BatchTimer->start(Ms); }

void TForm1::StopTimer() { BatchTimer->stop(); }

// Qt stacks these cursors, so each BeginBusy needs its own EndBusy.
void TForm1::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

// Must come before the buttons are enabled again, or the queued clicks would act.
void TForm1::EndBusy() {
    QApplication::restoreOverrideCursor();
    // The clicks and keys that queued up meanwhile reach buttons still
    // disabled, and are dropped.
    QCoreApplication::processEvents();
}

// Queued even when called from the window's own thread: Work runs later, from the event loop, in
// that thread. Another thread can thus hand over work that touches widgets.
void TForm1::Post(std::function<void()> Work) {
    QMetaObject::invokeMethod(this, std::move(Work), Qt::QueuedConnection);
}

// Keeps the window painted while work goes on elsewhere. User input stays queued for a later
// round, such as EndBusy's. The loop sleeps until an event comes, so whoever sets Done must do so
// first and then Post something, or the wait may not end.
void TForm1::WaitPainting(const std::atomic<bool>& Done) {
    while (!Done) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // Calls made through Post travel as MetaCall events; any still queued when Done was seen run
    // now, before the caller goes on.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TForm1::OpenUsers(TUserSetup& Setup) {
    TUsersDialog Dialog(Setup, this);
    Dialog.exec();
}

void TForm1::OpenMibFolder() {
    TMibDialog Dialog(Logic, this);
    Dialog.exec();
}

}  // namespace kerrowan
