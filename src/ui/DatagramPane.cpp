/*
 * Shows the received datagrams as a table and the chosen one below it, as text lines and as a tree
 * of its bytes beside a hex dump. TDatagramModel turns the changes that TShownRows reports into
 * the signals a Qt view needs, and TDatagramPane::Follow drives it and scrolls along. Choosing a
 * row only tells the desk; the detail comes in through ShowDetail, which fills the tree and the
 * dump, and choosing a tree item lights up its bytes through LightUp.
 */
#include "ui/DatagramPane.h"

#include "ui/Menus.h"

#include <QHBoxLayout>
#include <algorithm>
#include <climits>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kerrowan {
namespace {

// ShowDetail stores an item's place in the datagram under these roles, and the tree's selection
// handler reads it back for LightUp.
constexpr int OffsetRole = Qt::UserRole, CountRole = Qt::UserRole + 1, StopRole = Qt::UserRole + 2;

QString Text(const std::string& Utf8) { return QString::fromStdString(Utf8); }

}  // namespace

TDatagramModel::TDatagramModel(TDesk& Desk, QObject* Parent) : QAbstractTableModel(Parent), Shown(Desk.Datagrams()) {}

// A table's rows have no children, so a valid parent gives 0. The count is held at INT_MAX because
// Qt counts rows in int.
int TDatagramModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(std::min<size_t>(Shown.Rows(), INT_MAX));
}

int TDatagramModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(RowColumnCount);
}

QVariant TDatagramModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid()) return {};
    const TDatagramRow* Row = Shown.At(static_cast<size_t>(Index.row()));
    // Shown may have no row at this index; the cell is then left blank.
    if (Row == nullptr) return {};
    switch (Role) {
        case Qt::DisplayRole: return Text(Row->Cells()[static_cast<size_t>(Index.column())]);
        case Qt::ToolTipRole: return Row->Mark == TMark::None ? QVariant() : Text(MarkWords(Row->Mark));
        // A failure stands out: the whole row on a warning colour.
        case Qt::BackgroundRole: return Row->Mark == TMark::None ? QVariant() : ColourFor(TColourRole::FailedRow);
        default: return {};
    }
}

QVariant TDatagramModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 || Section >= static_cast<int>(RowColumnCount))
        return {};
    return QString::fromLatin1(RowColumns[Section]);
}

// Brings the model up to date and returns true only when rows were added at the end, which is when
// the pane may scroll. Qt wants each begin call before the rows change and its end call after, so
// Look only fetches the change, and Drop or Take carries it out in between.
bool TDatagramModel::Follow() {
    using TKind = TShownRows::TChange::TKind;
    const TShownRows::TChange Change = Shown.Look();
    const int Before = rowCount();
    switch (Change.Kind) {
        case TKind::Afresh:
            beginResetModel();
            Shown.Take(Change);
            endResetModel();
            return false;
        case TKind::Moved: {
            // Those let go leave at the top, keeping what is chosen on its datagram.
            if (Change.Gone > 0) {
                beginRemoveRows({}, 0, static_cast<int>(std::min<size_t>(Change.Gone, INT_MAX)) - 1);
                Shown.Drop(Change);
                endRemoveRows();
            }
            // Counted again after the removal. With 100 rows, 10 gone and 95 to show, rows 0 to 9
            // leave, 90 remain, and 90 to 94 are inserted.
            const int Now = rowCount(), After = static_cast<int>(std::min<size_t>(Change.Rows, INT_MAX));
            // With nothing to add there must be no insert signal, as its last row would come
            // before its first.
            if (After <= Now) {
                Shown.Take(Change);
                return false;
            }
            beginInsertRows({}, Now, After - 1);
            Shown.Take(Change);
            endInsertRows();
            return true;
        }
        case TKind::None:
            Shown.Take(Change);
            // Redraws every cell, but only if there are rows, since an empty table has no last
            // cell to name.
            if (Change.Redraw && Before > 0)
                emit dataChanged(index(0, 0), index(Before - 1, static_cast<int>(RowColumnCount) - 1));
            return false;
    }
    return false;
}

TDatagramPane::TDatagramPane(TDesk& Desk, QWidget* Parent)
    : QWidget(Parent),
      Narrowed(new QLabel(this)),
      EveryButton(new QPushButton(QStringLiteral("&Every datagram"), this)),
      List(new QTableView(this)),
      Details(new QTabWidget(this)),
      DetailLines(new QPlainTextEdit(this)),
      BytesTree(new QTreeWidget(this)),
      BytesDump(new QPlainTextEdit(this)),
      ItemLine(new QLabel(this)),
      Desk(Desk),
      Rows(new TDatagramModel(Desk, this)) {
    List->setObjectName(QStringLiteral("Datagrams"));
    // Setting the model gives the view a new selection model, so this must come before the
    // connection to selectionModel() further down.
    List->setModel(Rows);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setWordWrap(false);
    // Rows of one height, which a view of a million need not measure.
    List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 4);
    List->verticalHeader()->hide();
    List->horizontalHeader()->setStretchLastSection(true);
    for (size_t Column = 0; Column < RowColumnCount; ++Column)
        List->setColumnWidth(static_cast<int>(Column), RowColumnWidths[Column]);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QPlainTextEdit* Shown : {DetailLines, BytesDump}) {
        Shown->setReadOnly(true);
        Shown->setLineWrapMode(Shown == BytesDump ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    BytesDump->setFont(QFont(QStringLiteral("Monospace")));
    BytesDump->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BytesTree->setHeaderHidden(true);
    // The items above their bytes, so that the dump has the pane's width,
    // and the chosen item's line below them.
    auto* Bytes = new QSplitter(Qt::Vertical, this);
    Bytes->addWidget(BytesTree);
    Bytes->addWidget(BytesDump);
    auto* BytesPage = new QWidget(this);
    auto* BytesLayout = new QVBoxLayout(BytesPage);
    BytesLayout->setContentsMargins(0, 0, 0, 0);
    BytesLayout->addWidget(Bytes, 1);
    ItemLine->setTextFormat(Qt::PlainText);
    BytesLayout->addWidget(ItemLine);
    // Alt+N and Alt+B: Alt+L is Clear's, Alt+I the File menu's.
    Details->addTab(DetailLines, QStringLiteral("Li&nes"));
    Details->addTab(BytesPage, QStringLiteral("&Bytes"));
    auto* Split = new QSplitter(Qt::Vertical, this);
    Split->addWidget(List);
    Split->addWidget(Details);
    auto* Narrowing = new QHBoxLayout;
    Narrowing->addWidget(Narrowed, 1);
    Narrowing->addWidget(EveryButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addLayout(Narrowing);
    Layout->addWidget(Split);
    // Starts with the label and its button hidden, as nothing is narrowed yet.
    ShowNarrowing({});
    // Here and below, this->Desk means the member; plain Desk would name the constructor's
    // parameter, which the lambda does not capture.
    connect(EveryButton, &QPushButton::clicked, this, [this] { this->Desk.EveryDatagram(); });

    connect(List->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                // The current index turns invalid when the model is reset or emptied, and then
                // there is no row to report.
                if (Current.isValid()) this->Desk.RowChosen(static_cast<size_t>(Current.row()));
            });
    connect(BytesTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Item) {
        // Clearing the tree leaves no current item, which arrives here as null.
        if (Item == nullptr) return;
        ItemLine->setText(Item->text(0));
        LightUp(Item->data(0, OffsetRole).toULongLong(), Item->data(0, CountRole).toULongLong(), Item->data(0, StopRole).toBool());
    });
    connect(List, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        const QModelIndex Index = List->indexAt(At);
        // Beside the rows this is 0 merely to have a value; ListMenu is told whether a row was
        // hit.
        const size_t Row = Index.isValid() ? static_cast<size_t>(Index.row()) : 0;
        QMenu Menu(this);
        AddMenuItems(Menu, ListMenu(Index.isValid()), [this, Row](TCommand Which) { this->Desk.Command(Which, TFocus::List, Row); });
        // A scroll area gives the requested position in its viewport's coordinates, so the
        // viewport does the mapping.
        Menu.exec(List->viewport()->mapToGlobal(At));
    });
}

void TDatagramPane::Follow() {
    // The newest in view, unless the user scrolled away from it.
    const QScrollBar* Bar = List->verticalScrollBar();
    // Read before the model follows, because new rows raise the maximum and the bar would no
    // longer seem to be at its end. A list too short to scroll counts as at its end.
    const bool AtEnd = Bar->value() >= Bar->maximum();
    if (Rows->Follow() && AtEnd) List->scrollToBottom();
}

std::vector<size_t> TDatagramPane::SelectedRows() const {
    // From the selection's ranges: a million rows chosen are one range, not
    // a million indexes made first.
    std::vector<size_t> Chosen;
    for (const QItemSelectionRange& Range : List->selectionModel()->selection())
        for (int Row = Range.top(); Row <= Range.bottom(); ++Row) Chosen.push_back(static_cast<size_t>(Row));
    // The ranges come in no set order and may share rows, so ranges 5 to 7 and 2 to 3 become 2, 3,
    // 5, 6, 7, each once.
    std::sort(Chosen.begin(), Chosen.end());
    Chosen.erase(std::unique(Chosen.begin(), Chosen.end()), Chosen.end());
    return Chosen;
}

// Replaces all that is shown of the datagram. The dump must be filled before an item is chosen at
// the end, since choosing one lights up bytes in the dump's text.
void TDatagramPane::ShowDetail(const TDatagramDetail& Detail) {
    QString Lines;
    for (const std::string& Line : Detail.Lines) Lines += Text(Line) + QLatin1Char('\n');
    // Takes off the last line's newline, and does nothing when there were no lines.
    Lines.chop(1);
    DetailLines->setPlainText(Lines);
    BytesDump->setPlainText(Text(Detail.Dump));
    // The items built apart, then put in at once: a datagram of ten
    // thousand bindings is thirty thousand of them.
    BytesTree->clear();
    ItemLine->clear();
    QList<QTreeWidgetItem*> Top;
    std::vector<QTreeWidgetItem*> Made;
    const std::vector<size_t> Parents = Detail.Layout.Parents();
    for (size_t Index = 0; Index < Detail.Layout.Items.size(); ++Index) {
        const TByteItem& Item = Detail.Layout.Items[Index];
        auto* Line = new QTreeWidgetItem(QStringList{Text(Item.Line())});
        const bool Stop = Item.Kind == TByteItem::TKind::Stop;
        Line->setData(0, OffsetRole, static_cast<qulonglong>(Item.Offset));
        Line->setData(0, CountRole, static_cast<qulonglong>(Item.Span()));
        Line->setData(0, StopRole, Stop);
        if (Stop) Line->setForeground(0, ColourFor(TColourRole::StopItem));
        if (Parents[Index] == TByteLayout::NoParent) Top << Line;
        else Made[Parents[Index]]->addChild(Line);
        Made.push_back(Line);
    }
    BytesTree->insertTopLevelItems(0, Top);
    // The tree counts its top level as depth 0, so an OpenDepth of 2 becomes 1. At 0 nothing is
    // opened.
    if (Detail.Layout.OpenDepth > 0) BytesTree->expandToDepth(Detail.Layout.OpenDepth - 1);
    // A FirstChoice past the last item means that none is chosen.
    if (Detail.Layout.FirstChoice < Made.size()) {
        QTreeWidgetItem* First = Made[Detail.Layout.FirstChoice];
        for (QTreeWidgetItem* Up = First->parent(); Up != nullptr; Up = Up->parent()) Up->setExpanded(true);
        // This sets off the handler connected in the constructor, which fills ItemLine and lights
        // up the item's bytes.
        BytesTree->setCurrentItem(First);
    }
}

// An empty text means that nothing is narrowed, and hides both the label and the button that would
// undo it.
void TDatagramPane::ShowNarrowing(const std::string& Narrowing) {
    Narrowed->setText(Text(Narrowing));
    Narrowed->setVisible(!Narrowing.empty());
    EveryButton->setVisible(!Narrowing.empty());
}

// Marks the bytes' places in the dump's text, which HexDumpRanges gives as pairs of start and
// length, and scrolls to the first. A stop item gets a colour of its own.
void TDatagramPane::LightUp(size_t Offset, size_t Count, bool Stop) {
    QList<QTextEdit::ExtraSelection> Lit;
    const size_t Size = static_cast<size_t>(BytesDump->document()->characterCount());
    for (const auto& [Start, Length] : HexDumpRanges(Offset, Count)) {
        if (Start >= Size) break;
        QTextEdit::ExtraSelection Part;
        Part.cursor = QTextCursor(BytesDump->document());
        Part.cursor.setPosition(static_cast<int>(Start));
        // The character count includes the document's closing separator, so the last position is
        // Size - 1. With a Size of 100, a part of 10 from 95 ends at 99.
        Part.cursor.setPosition(static_cast<int>(std::min(Start + Length, Size - 1)), QTextCursor::KeepAnchor);
        Part.format.setBackground(ColourFor(Stop ? TColourRole::LitStop : TColourRole::LitBytes));
        Lit << Part;
    }
    // Replaces the earlier marks, so an empty list clears them.
    BytesDump->setExtraSelections(Lit);
    if (!Lit.isEmpty()) {
        // A new cursor at the start of the line brings it into view without selecting the marked
        // text.
        BytesDump->setTextCursor(QTextCursor(Lit.front().cursor.block()));
        BytesDump->ensureCursorVisible();
    }
}

}  // namespace kerrowan
