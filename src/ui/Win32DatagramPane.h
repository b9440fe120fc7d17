// The Windows window's list of every datagram kept, beside the record: a
// virtual list view (rows made only as they are drawn, so a million stay
// quick), and below it one datagram's lines and bytes on two tabs, its BER
// items as a tree whose chosen item's bytes light up in the hex dump, the
// chosen item's line said below them. What each row says, what the filter
// keeps and what a chosen row shows are the window logic's; this only draws.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desk/Desk.h"
#include "record/ShownRows.h"

namespace kerrowan {

class TDatagramPane {
public:
    // The controls' identifiers, for the window's messages and for tests
    // that read the window from outside.
    enum : int { NarrowedId = 20, EveryId, ListId, TabsId, LinesId, TreeId, DumpId, ItemLineId };

    TDatagramPane(HWND Parent, HFONT Font, TDesk& Desk);
    ~TDatagramPane();
    TDatagramPane(const TDatagramPane&) = delete;
    TDatagramPane& operator=(const TDatagramPane&) = delete;

    // Shown in Place (client pixels), or hidden.
    void Place(const RECT& Place);
    void Show(bool Shown);
    // Takes in what changed: rows made afresh, rows that came, a fold's
    // counts; the newest in view unless the user scrolled away. When the
    // window logic says rows may have changed.
    void Follow();
    void ShowDetail(const TDatagramDetail& Detail);
    void ShowNarrowing(const std::string& Narrowing);
    std::vector<size_t> SelectedRows() const;
    void SelectAll();
    // The controls' notifications and commands; true when one was the pane's.
    bool OnNotify(const NMHDR& Header, LRESULT& Result);
    bool OnCommand(int Id, int Code);
    bool ShowMenu(HWND Control, LPARAM Where);
    // Alt+N and Alt+B: the lines tab or the bytes tab, when the list is
    // open; true when Key was one of them.
    bool ChooseTab(WPARAM Key);

    HWND List = nullptr;
    // The list's controls and the detail's, each in the order Tab goes
    // through them.
    std::vector<HWND> ListControls() const;
    std::vector<HWND> DetailControls() const;

private:
    const TDatagramRow* RowAt(int Row);
    // Shows the lines tab or the bytes tab.
    void ShowTab(int Tab);
    void LightUp(size_t Offset, size_t Count, bool Stop);

    HWND Parent;
    TDesk& Desk;
    HWND Narrowed = nullptr;
    HWND EveryButton = nullptr;
    HWND Tabs = nullptr;
    HWND Lines = nullptr;
    HWND Tree = nullptr;
    HWND Dump = nullptr;
    HWND ItemLine = nullptr;
    HFONT DumpFont = nullptr;
    bool Visible = false;
    bool NarrowingShown = false;
    std::string NarrowingText;  // as the window logic last said it
    TShownRows Shown;
    std::wstring CellText;             // what the list view was last given
    // Each tree item's bytes and line, by the item's lParam.
    struct TItemBytes {
        size_t Offset;
        size_t Count;
        bool Stop;
        std::string Line;
    };
    std::vector<TItemBytes> Items;
    LONG LitFrom = 0, LitTo = 0;  // the dump's characters lit now
    RECT Where{};
};

}  // namespace kerrowan
