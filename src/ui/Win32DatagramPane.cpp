/*
 * Draws the datagram list and, below it, one datagram's lines and bytes on two tabs. Every control
 * is a direct child of Parent, so the tab control holds no pages: ShowTab shows and hides what
 * belongs to each. Follow takes changes into the member Shown and tells the list its new row
 * count; the list then asks for the text of the rows it draws through OnNotify. A newly focused
 * row is reported to the desk, and ShowDetail fills the lower half. There a chosen tree item leads
 * by its lParam into Items, and from there to the bytes that LightUp colours in the dump.
 */
#include "ui/Win32DatagramPane.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <climits>

#include "ui/Win32Menus.h"
#include "ui/Win32Text.h"

namespace kerrowan {
namespace {

// The height of the row above the list that says what narrows it, and of
// the chosen item's line (pixels at 96 per inch).
constexpr int NarrowingHeight = 25;
constexpr int ItemLineHeight = 18;
// The width of the button at the right end of the narrowing row, also at 96 per inch.
constexpr int EveryWidth = 100;

// The control starts without a size and without WS_VISIBLE, so nothing is seen until Place and
// Show have run. For a child window the menu argument carries the identifier that later comes back
// in WM_COMMAND.
HWND Make(HWND Parent, DWORD ExStyle, const wchar_t* Class, const wchar_t* Text, DWORD Style, int Id, HFONT Font) {
    HWND Control = CreateWindowExW(ExStyle, Class, Text, WS_CHILD | Style, 0, 0, 0, 0, Parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)), nullptr);
    SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Control;
}

int Dpi(HWND Window) {
    // Kept when no device context can be had, so that sizes then stay as designed.
    int Found = 96;
    if (HDC Screen = GetDC(Window)) {
        Found = GetDeviceCaps(Screen, LOGPIXELSY);
        ReleaseDC(Window, Screen);
    }
    return Found;
}

// Lines as an edit control takes them: CR LF between.
std::wstring Paragraphs(const TLines& Lines) {
    std::string Joined;
    for (const std::string& Line : Lines) Joined.append(Joined.empty() ? "" : "\r\n").append(Line);
    return Widen(Joined);
}

}  // namespace

TDatagramPane::TDatagramPane(HWND Parent, HFONT Font, TDesk& Desk) : Parent(Parent), Desk(Desk), Shown(Desk.Datagrams()) {
    const int Scale = Dpi(Parent);
    Narrowed = Make(Parent, 0, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, NarrowedId, Font);
    EveryButton = Make(Parent, 0, L"BUTTON", L"&Every datagram", WS_TABSTOP | BS_PUSHBUTTON, EveryId, Font);
    // With LVS_OWNERDATA the list stores a row count and no text. LVS_SHOWSELALWAYS keeps the
    // chosen rows marked while the focus is in the detail below.
    List = Make(Parent, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, ListId, Font);
    // LVS_EX_INFOTIP is what makes the list send the LVN_GETINFOTIPW that OnNotify answers.
    ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    for (size_t Column = 0; Column < RowColumnCount; ++Column) {
        std::wstring Title = Widen(RowColumns[Column]);
        LVCOLUMNW Made{};
        Made.mask = LVCF_TEXT | LVCF_WIDTH;
        Made.pszText = Title.data();
        Made.cx = MulDiv(RowColumnWidths[Column], Scale, 96);
        ListView_InsertColumn(List, static_cast<int>(Column), &Made);
    }
    Tabs = Make(Parent, 0, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, TabsId, Font);
    // Alt+N and Alt+B (ChooseTab): Alt+L is Clear's, Alt+I the File menu's.
    for (const wchar_t* Title : {L"Li&nes", L"&Bytes"}) {
        TCITEMW Tab{};
        Tab.mask = TCIF_TEXT;
        // The structure also serves for reading titles back, hence its non-const pointer;
        // inserting only reads the text.
        Tab.pszText = const_cast<wchar_t*>(Title);
        TabCtrl_InsertItem(Tabs, TabCtrl_GetItemCount(Tabs), &Tab);
    }
    Lines = Make(Parent, WS_EX_CLIENTEDGE, L"EDIT", L"",
                 WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, LinesId, Font);
    SendMessageW(Lines, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    Tree = Make(Parent, WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, TreeId, Font);
    // The dump in a fixed font of the window's font's height, so that its
    // columns stand under each other.
    DumpFont = CreateFontW(-MulDiv(11, Scale, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    // This class is registered by Msftedit.dll, which has to be loaded before a pane is
    // constructed; otherwise no dump window is created.
    Dump = Make(Parent, WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_NOHIDESEL, DumpId, DumpFont);
    SendMessageW(Dump, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // Each colouring by LightUp would otherwise be kept as a step to undo.
    SendMessageW(Dump, EM_SETUNDOLIMIT, 0, 0);
    SendMessageW(Dump, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
    ItemLine = Make(Parent, 0, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, ItemLineId, Font);
}

TDatagramPane::~TDatagramPane() {
    // The pane made this font itself. The font passed to the constructor stays the caller's, and
    // the controls go with their parent window.
    if (DumpFont != nullptr) DeleteObject(DumpFont);
}

std::vector<HWND> TDatagramPane::ListControls() const { return {EveryButton, List}; }

std::vector<HWND> TDatagramPane::DetailControls() const { return {Tabs, Lines, Tree, Dump}; }

void TDatagramPane::Place(const RECT& Place) {
    // Remembered so that ShowNarrowing can lay the pane out again by itself when its row comes or
    // goes.
    Where = Place;
    const int Scale = Dpi(Parent);
    // At 144 per inch a designed 100 becomes 150 and 25 becomes 38, since MulDiv rounds.
    const auto Scaled = [Scale](int Designed) { return MulDiv(Designed, Scale, 96); };
    const int Left = Place.left, Width = Place.right - Place.left;
    int Top = Place.top;
    if (NarrowingShown) {
        const int Every = Scaled(EveryWidth), Height = Scaled(NarrowingHeight) - Scaled(4);
        MoveWindow(Narrowed, Left, Top, std::max(Width - Every - Scaled(4), 0), Height, TRUE);
        MoveWindow(EveryButton, Left + Width - Every, Top, Every, Height, TRUE);
        Top += Scaled(NarrowingHeight);
    }
    // The list above, the detail below it on two tabs.
    const int Rest = std::max(static_cast<int>(Place.bottom) - Top, 0);
    // At 96 per inch, a pane 625 high with the narrowing row shown leaves 600: the list gets 300,
    // and the tabs start 4 below it.
    const int ListHeight = Rest / 2;
    MoveWindow(List, Left, Top, Width, ListHeight, TRUE);
    RECT Tab{Left, Top + ListHeight + Scaled(4), Place.right, Place.bottom};
    MoveWindow(Tabs, Tab.left, Tab.top, Tab.right - Tab.left, Tab.bottom - Tab.top, TRUE);
    // Turns the control's outer rectangle into the area inside its tabs, so it has to follow the
    // MoveWindow above, which needs the outer one.
    TabCtrl_AdjustRect(Tabs, FALSE, &Tab);
    const int Inside = std::max(static_cast<int>(Tab.bottom - Tab.top), 0);
    MoveWindow(Lines, Tab.left, Tab.top, Tab.right - Tab.left, Inside, TRUE);
    // The items above their bytes, so that the dump has the pane's width,
    // and the chosen item's line below them.
    const int Bytes = std::max(Inside - Scaled(ItemLineHeight), 0);
    // With 268 inside the tabs at 96 per inch, Bytes is 250: the tree takes 123 and a gap of 2,
    // the dump 125, and the item's line the 16 that start at 252.
    const int TreeHeight = Bytes / 2;
    MoveWindow(Tree, Tab.left, Tab.top, Tab.right - Tab.left, TreeHeight - Scaled(2), TRUE);
    MoveWindow(Dump, Tab.left, Tab.top + TreeHeight, Tab.right - Tab.left, Bytes - TreeHeight, TRUE);
    MoveWindow(ItemLine, Tab.left, Tab.top + Bytes + Scaled(2), Tab.right - Tab.left, Scaled(ItemLineHeight) - Scaled(2), TRUE);
    // The tab control is drawn under what stands on it.
    SetWindowPos(Tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TDatagramPane::Show(bool Shown) {
    // Set before ShowNarrowing, which reads it to decide whether its row shows. Passing the
    // remembered text again leaves the words as they are and brings only the row's visibility up
    // to date.
    Visible = Shown;
    for (HWND Control : {List, Tabs}) ShowWindow(Control, Shown ? SW_SHOW : SW_HIDE);
    ShowNarrowing(NarrowingText);
    ShowTab(Shown ? TabCtrl_GetCurSel(Tabs) : -1);
}

bool TDatagramPane::ChooseTab(WPARAM Key) {
    const int Tab = Key == 'N' ? 0 : Key == 'B' ? 1 : -1;
    if (!Visible || Tab < 0) return false;
    // Choosing a tab by message sends no TCN_SELCHANGE, so ShowTab has to be called here as well.
    TabCtrl_SetCurSel(Tabs, Tab);
    ShowTab(Tab);
    SetFocus(Tab == 0 ? Lines : Tree);
    return true;
}

// Any number but 0 and 1 hides both pages; callers pass -1 while the pane is hidden.
void TDatagramPane::ShowTab(int Tab) {
    ShowWindow(Lines, Tab == 0 ? SW_SHOW : SW_HIDE);
    for (HWND Control : {Tree, Dump, ItemLine}) ShowWindow(Control, Tab == 1 ? SW_SHOW : SW_HIDE);
}

void TDatagramPane::ShowNarrowing(const std::string& Narrowing) {
    NarrowingText = Narrowing;
    SetWindowTextW(Narrowed, Widen(Narrowing).c_str());
    const bool Shown = Visible && !Narrowing.empty();
    // The layout depends on whether the row is there, not on its words, so a new text alone moves
    // nothing. Until the first Place, Where is empty and there is nothing to lay out.
    const bool Moved = Shown != NarrowingShown;
    NarrowingShown = Shown;
    ShowWindow(Narrowed, Shown ? SW_SHOW : SW_HIDE);
    ShowWindow(EveryButton, Shown ? SW_SHOW : SW_HIDE);
    if (Moved && Where.right > Where.left) Place(Where);
}

// The list gives -1 for no row; callers take a null as nothing to draw or tell.
const TDatagramRow* TDatagramPane::RowAt(int Row) { return Row < 0 ? nullptr : Shown.At(static_cast<size_t>(Row)); }

void TDatagramPane::Follow() {
    if (!Visible) return;
    using TKind = TShownRows::TChange::TKind;
    const TShownRows::TChange Change = Shown.Look();
    // Before and AtEnd describe the list as it stands on the screen, so both are worked out ahead
    // of Take. With 100 rows and 20 to a page, a top row of 80 counts as the end and 79 does not.
    // Counts are capped because the list view takes an int.
    const int Before = static_cast<int>(std::min<size_t>(Shown.Rows(), INT_MAX));
    const int After = static_cast<int>(std::min<size_t>(Change.Rows, INT_MAX));
    // The newest in view, unless the user scrolled away from it.
    const bool AtEnd = Before == 0 || ListView_GetTopIndex(List) + ListView_GetCountPerPage(List) >= Before;
    // Done before the list hears of the new count, because the text it then asks for is read from
    // Shown through RowAt.
    Shown.Take(Change);
    if (Change.Kind == TKind::Afresh || (Change.Kind == TKind::Moved && Change.Gone > 0)) {
        // Rows that moved up are other datagrams: nothing stays chosen by
        // its place, and the view follows the newest as it did.
        if (Change.Kind == TKind::Moved) ListView_SetItemState(List, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemCountEx(List, After, 0);
        InvalidateRect(List, nullptr, FALSE);
        if (Change.Kind == TKind::Moved && AtEnd && After > 0) ListView_EnsureVisible(List, After - 1, FALSE);
    } else if (Change.Kind == TKind::Moved) {
        // Rows were only added behind the others, so what is drawn stays valid: the flags keep the
        // list from redrawing it all and from scrolling by itself.
        ListView_SetItemCountEx(List, After, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
        if (AtEnd) ListView_EnsureVisible(List, After - 1, FALSE);
    } else if (Change.Redraw) {
        // The row count is the same and only the contents differ, so drawing again is enough.
        InvalidateRect(List, nullptr, FALSE);
    }
}

std::vector<size_t> TDatagramPane::SelectedRows() const {
    std::vector<size_t> Chosen;
    // The search starts after the given row, hence -1 to include row 0, and it returns -1 when no
    // more are selected. The rows come out in ascending order.
    for (int Row = ListView_GetNextItem(List, -1, LVNI_SELECTED); Row >= 0; Row = ListView_GetNextItem(List, Row, LVNI_SELECTED))
        Chosen.push_back(static_cast<size_t>(Row));
    return Chosen;
}

// The index -1 means all rows at once. The list reports such a change with iItem -1, which
// OnNotify does not pass to the desk.
void TDatagramPane::SelectAll() { ListView_SetItemState(List, -1, LVIS_SELECTED, LVIS_SELECTED); }

// The last step selects a tree item, and the tree's notice of that reaches LightUp through
// OnNotify. The dump's text and Items must therefore be complete by then.
void TDatagramPane::ShowDetail(const TDatagramDetail& Detail) {
    SetWindowTextW(Lines, Paragraphs(Detail.Lines).c_str());
    SetWindowTextW(Dump, Widen(Detail.Dump).c_str());
    // The lit range belonged to the text just replaced; left standing, LightUp would take the
    // colour off places in the new one.
    LitFrom = LitTo = 0;
    // The items put in with the tree not drawn: a datagram of ten thousand
    // bindings is thirty thousand of them.
    SendMessageW(Tree, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(Tree);
    Items.clear();
    std::vector<HTREEITEM> Top;
    const auto Insert = [this](HTREEITEM Under, const std::string& Line) {
        std::wstring Text = Widen(Line);
        TVINSERTSTRUCTW Item{};
        Item.hParent = Under;
        Item.hInsertAfter = TVI_LAST;
        Item.item.mask = TVIF_TEXT | TVIF_PARAM;
        Item.item.pszText = Text.data();
        // The index of the entry pushed last: Items must get its entry before Insert is called, or
        // the tree item would point at its neighbour's bytes.
        Item.item.lParam = static_cast<LPARAM>(Items.size() - 1);
        return TreeView_InsertItem(Tree, &Item);
    };
    std::vector<HTREEITEM> Made;
    const std::vector<size_t> Parents = Detail.Layout.Parents();
    for (size_t Index = 0; Index < Detail.Layout.Items.size(); ++Index) {
        const TByteItem& Item = Detail.Layout.Items[Index];
        const bool AtTop = Parents[Index] == TByteLayout::NoParent;
        Items.push_back({Item.Offset, Item.Span(), Item.Kind == TByteItem::TKind::Stop, Item.Line()});
        // Made runs parallel to Layout.Items, so a parent has to come before its children. With
        // parents {NoParent, 0, 0, 2}, item 3 is hung under Made[2], which exists by then.
        Made.push_back(Insert(AtTop ? TVI_ROOT : Made[Parents[Index]], Items.back().Line));
        if (AtTop && Item.Depth < Detail.Layout.OpenDepth) Top.push_back(Made.back());
    }
    // Only now, since an item without children yet would not open.
    for (HTREEITEM Item : Top) TreeView_Expand(Tree, Item, TVE_EXPAND);
    SendMessageW(Tree, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Tree, nullptr, TRUE);
    SetWindowTextW(ItemLine, L"");
    // Letting a hidden control draw again shows it: the tab shown is shown again.
    ShowTab(Visible ? TabCtrl_GetCurSel(Tabs) : -1);
    // Selecting an item opens what it stands in.
    if (Detail.Layout.FirstChoice < Made.size()) TreeView_SelectItem(Tree, Made[Detail.Layout.FirstChoice]);
}

void TDatagramPane::LightUp(size_t Offset, size_t Count, bool Stop) {
    // A rich edit colours part of its text through the selection, so each call moves the
    // selection. Auto gives the range back the control's own background.
    const auto Colour = [this](CHARRANGE Range, bool Auto, COLORREF Back) {
        CHARFORMAT2W Format{};
        Format.cbSize = sizeof Format;
        Format.dwMask = CFM_BACKCOLOR;
        Format.dwEffects = Auto ? CFE_AUTOBACKCOLOR : 0;
        Format.crBackColor = Back;
        SendMessageW(Dump, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Range));
        SendMessageW(Dump, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Format));
    };
    SendMessageW(Dump, WM_SETREDRAW, FALSE, 0);
    // One span from the first lit character to the last covers all the ranges of the previous
    // item, the gaps between them included.
    if (LitTo > LitFrom) Colour({LitFrom, LitTo}, true, 0);
    const LONG Size = static_cast<LONG>(GetWindowTextLengthW(Dump));
    LitFrom = LitTo = 0;
    for (const auto& [Start, Length] : HexDumpRanges(Offset, Count)) {
        const LONG From = static_cast<LONG>(Start);
        // The text may end before the item does. In a dump of 500 characters a range from 490 to
        // 510 is cut to 500, and one starting at 500 ends the loop. This relies on the ranges
        // coming in ascending order.
        if (From >= Size) break;
        const LONG To = std::min(static_cast<LONG>(Start + Length), Size);
        Colour({From, To}, false, ColourFor(Stop ? TColourRole::LitStop : TColourRole::LitBytes));
        // LitTo is still 0 only until a range has been lit, so LitFrom keeps the start of the
        // first.
        if (LitTo == 0) LitFrom = From;
        LitTo = To;
    }
    // The first lit byte in view, nothing selected.
    CHARRANGE Caret{LitFrom, LitFrom};
    SendMessageW(Dump, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Caret));
    SendMessageW(Dump, WM_SETREDRAW, TRUE, 0);
    // Needed as in ShowDetail: turning the drawing on again also shows a dump whose tab is not in
    // front.
    ShowTab(Visible ? TabCtrl_GetCurSel(Tabs) : -1);
    SendMessageW(Dump, EM_SCROLLCARET, 0, 0);
    InvalidateRect(Dump, nullptr, TRUE);
}

bool TDatagramPane::OnNotify(const NMHDR& Header, LRESULT& Result) {
    if (Header.hwndFrom == List) {
        switch (Header.code) {
            case LVN_GETDISPINFOW: {
                // The header is the first member of a larger structure that depends on the code,
                // and the answer is written into that structure, hence the casts.
                auto& Info = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(Header));
                if ((Info.item.mask & LVIF_TEXT) == 0 || Info.item.cchTextMax <= 0) break;
                const TDatagramRow* Row = RowAt(Info.item.iItem);
                const size_t Column = static_cast<size_t>(Info.item.iSubItem);
                // A row or column that is not there gives an empty cell. lstrcpynW cuts the text
                // to the list's buffer, its ending zero included: of 260 places 259 are left for
                // characters.
                CellText = Row != nullptr && Column < RowColumnCount ? Widen(Row->Cells()[Column]) : L"";
                lstrcpynW(Info.item.pszText, CellText.c_str(), Info.item.cchTextMax);
                break;
            }
            case LVN_GETINFOTIPW: {
                // A failed row says how it failed.
                auto& Tip = reinterpret_cast<NMLVGETINFOTIPW&>(const_cast<NMHDR&>(Header));
                const TDatagramRow* Row = RowAt(Tip.iItem);
                if (Row != nullptr && Row->Mark != TMark::None && Tip.cchTextMax > 0)
                    lstrcpynW(Tip.pszText, Widen(MarkWords(Row->Mark)).c_str(), Tip.cchTextMax);
                break;
            }
            case NM_CUSTOMDRAW: {
                // A failure stands out: the whole row on a warning colour.
                auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(Header));
                if (Draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
                    // Without this answer to the first stage the list would not ask about single
                    // rows, and the branch below would never run.
                    Result = CDRF_NOTIFYITEMDRAW;
                    return true;
                }
                if (Draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                    const TDatagramRow* Row = RowAt(static_cast<int>(Draw.nmcd.dwItemSpec));
                    if (Row != nullptr && Row->Mark != TMark::None) {
                        Draw.clrTextBk = ColourFor(TColourRole::FailedRow);
                        Result = CDRF_NEWFONT;
                        return true;
                    }
                }
                Result = CDRF_DODEFAULT;
                return true;
            }
            case LVN_ITEMCHANGED: {
                const auto& Change = reinterpret_cast<const NMLISTVIEW&>(Header);
                // Reported only when a row gains the focus, not when its selection or another
                // state changes, so one move through the list tells the desk once.
                if (Change.iItem >= 0 && (Change.uNewState & LVIS_FOCUSED) != 0 && (Change.uOldState & LVIS_FOCUSED) == 0)
                    Desk.RowChosen(static_cast<size_t>(Change.iItem));
                break;
            }
            default: break;
        }
        Result = 0;
        return true;
    }
    if (Header.hwndFrom == Tabs && Header.code == TCN_SELCHANGE) {
        ShowTab(TabCtrl_GetCurSel(Tabs));
        Result = 0;
        return true;
    }
    if (Header.hwndFrom == Tree && Header.code == TVN_SELCHANGEDW) {
        const auto& Change = reinterpret_cast<const NMTREEVIEWW&>(Header);
        const size_t Index = static_cast<size_t>(Change.itemNew.lParam);
        // The tree also reports when nothing is chosen any more, for example after its items are
        // deleted; then there is no item and no bytes to light.
        if (Change.itemNew.hItem != nullptr && Index < Items.size()) {
            const TItemBytes& Chosen = Items[Index];
            SetWindowTextW(ItemLine, Widen(Chosen.Line).c_str());
            LightUp(Chosen.Offset, Chosen.Count, Chosen.Stop);
        }
        Result = 0;
        return true;
    }
    return false;
}

bool TDatagramPane::OnCommand(int Id, int Code) {
    if (Id != EveryId || Code != BN_CLICKED) return false;
    Desk.EveryDatagram();
    // The button is hidden once nothing narrows the list, and the focus should not stay on a
    // hidden control.
    SetFocus(List);
    return true;
}

bool TDatagramPane::ShowMenu(HWND Control, LPARAM Where) {
    if (Control != List) return false;
    // Screen coordinates are signed: on a monitor left of the main one the low word may be 0xFFF6,
    // which has to be read as -10 and not as 65526.
    POINT At{static_cast<short>(LOWORD(Where)), static_cast<short>(HIWORD(Where))};
    int Row = ListView_GetNextItem(List, -1, LVNI_FOCUSED);
    if (Where == -1) {
        // From the keyboard: at the focused row, or the list's corner.
        RECT Item{};
        // Without a focused row, or without its rectangle, the zeros put the menu at 16, 0 in the
        // list.
        if (Row < 0 || !ListView_GetItemRect(List, Row, &Item, LVIR_BOUNDS)) Item = {};
        At = {Item.left + 16, Item.bottom};
        ClientToScreen(List, &At);
    } else {
        LVHITTESTINFO Hit{};
        Hit.pt = At;
        ScreenToClient(List, &Hit.pt);
        // A click below the last row gives -1, and the menu is then made for no row, whichever row
        // has the focus.
        Row = ListView_HitTest(List, &Hit);
    }
    HMENU Menu = CreatePopupMenu();
    UINT Own = 0;
    const std::optional<TCommand> Chosen = TrackMenu(Menu, Parent, At, ListMenu(Row >= 0), Own);
    DestroyMenu(Menu);
    if (Chosen) Desk.Command(*Chosen, TFocus::List, Row >= 0 ? static_cast<size_t>(Row) : 0);
    return true;
}

}  // namespace kerrowan
