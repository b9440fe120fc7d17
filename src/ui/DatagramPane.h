// The Qt window's list of every datagram kept, beside the record: a table
// whose rows are made only as they are drawn (a million stay quick), and
// below it one datagram's lines and bytes, its BER items as a tree whose
// chosen item's bytes light up in the hex dump. What each row says, what
// the filter keeps and what a chosen row shows are the window logic's; this
// only draws them.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <map>
#include <vector>

#include "desk/Desk.h"
#include "record/ShownRows.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QTreeWidget;

namespace kerrowan {

// The list's rows as Qt asks for them, each made once it is drawn.
class TDatagramModel : public QAbstractTableModel {
public:
    explicit TDatagramModel(TDesk& Desk, QObject* Parent);
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    // Takes in what changed: rows made afresh, or rows that came. True when
    // rows came at the end.
    bool Follow();

private:
    // Made as Qt asks for them, in its const calls.
    mutable TShownRows Shown;
};

class TDatagramPane : public QWidget {
    Q_OBJECT

public:
    TDatagramPane(TDesk& Desk, QWidget* Parent);

    // What narrows the list besides the filter's text, and the button that
    // shows every datagram again; hidden when nothing does.
    QLabel* Narrowed;
    QPushButton* EveryButton;
    QTableView* List;
    QTabWidget* Details;
    QPlainTextEdit* DetailLines;
    QTreeWidget* BytesTree;
    QPlainTextEdit* BytesDump;
    QLabel* ItemLine;  // the chosen item's line, below the tree and the dump

    void ShowDetail(const TDatagramDetail& Detail);
    // Takes in what changed in the list's rows, the newest in view unless
    // the user scrolled away from it: when the window logic says rows may
    // have changed.
    void Follow();
    void ShowNarrowing(const std::string& Narrowing);
    std::vector<size_t> SelectedRows() const;
    TDatagramModel& Model() { return *Rows; }

private:
    // The bytes of the chosen item lit up in the dump.
    void LightUp(size_t Offset, size_t Count, bool Stop);

    TDesk& Desk;
    TDatagramModel* Rows;
};

}  // namespace kerrowan
