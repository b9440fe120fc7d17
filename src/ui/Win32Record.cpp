#include "ui/Win32Record.h"

#include "ui/Win32Menus.h"

#include <commctrl.h>
#include <richedit.h>

#include "ui/Win32Text.h"

namespace kerrowan {
namespace {

// How far every row after a line's first is set in (twips: a quarter inch,
// 24 pixels at 96 per inch), so that no wrapped row passes for a line.
constexpr LONG HangingIndentTwips = 360;
// The space above an attempt's first line, which sets it apart (twips).
constexpr LONG AttemptGapTwips = 90;
// The room between rows, in which a combining mark over or under a
// character is drawn rather than over the next row's characters (twips:
// 6 pixels at 96 per inch).
constexpr LONG RowGapTwips = 90;
constexpr int CopyCommand = 10;
constexpr int SelectAllCommand = 11;

void Select(HWND Control, LONG From, LONG To) {
    CHARRANGE Range{From, To};
    SendMessageW(Control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Range));
}

void Format(HWND Control, LONG From, LONG To, DWORD Mask, LONG SpaceBefore, LONG RowTwips) {
    PARAFORMAT2 Paragraph{};
    Paragraph.cbSize = sizeof Paragraph;
    Paragraph.dwMask = Mask;
    Paragraph.dxOffset = HangingIndentTwips;
    Paragraph.dySpaceBefore = SpaceBefore;
    // Rows at least this far apart, top to top (Wine's rich edit control
    // takes it as room between a paragraph's rows instead).
    Paragraph.bLineSpacingRule = 3;
    Paragraph.dyLineSpacing = RowTwips;
    Select(Control, From, To);
    SendMessageW(Control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Paragraph));
}

}  // namespace

TRecordView::TRecordView(HWND Parent, RECT Place, int Id, HFONT Font) : Font(Font) {
    // Read-only but selectable and copied (Ctrl+A, Ctrl+C, the context menu).
    // Without ES_AUTOHSCROLL long lines wrap; a longer record scrolls.
    Control = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                  ES_READONLY | ES_NOHIDESEL,
                              Place.left, Place.top, Place.right, Place.bottom, Parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)), nullptr);
    SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    // A rich edit control takes 32,767 characters unless told otherwise.
    SendMessageW(Control, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendMessageW(Control, EM_SETUNDOLIMIT, 0, 0);
    // Read-only text on the colour of text that can be read, not greyed.
    SendMessageW(Control, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
    // A row of the font, and the room between rows, in twips.
    if (HDC Screen = GetDC(Control)) {
        const HGDIOBJ Was = SelectObject(Screen, Font);
        TEXTMETRICW Metrics{};
        GetTextMetricsW(Screen, &Metrics);
        SelectObject(Screen, Was);
        RowTwips = MulDiv(Metrics.tmHeight + Metrics.tmExternalLeading, 1440, GetDeviceCaps(Screen, LOGPIXELSY)) +
                   RowGapTwips;
        ReleaseDC(Control, Screen);
    }
    SetWindowSubclass(Control, &TRecordView::Painted, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TRecordView::SetHint(const std::wstring& Text) {
    Hint = Text;
    if (Length() == 0) InvalidateRect(Control, nullptr, TRUE);
}

LRESULT CALLBACK TRecordView::Painted(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR Self) {
    const LRESULT Result = DefSubclassProc(Window, Message, WParam, LParam);
    if (Message == WM_PAINT) reinterpret_cast<TRecordView*>(Self)->DrawHint();
    return Result;
}

void TRecordView::DrawHint() {
    if (Hint.empty() || Length() != 0) return;
    HDC Drawn = GetDC(Control);
    if (Drawn == nullptr) return;
    RECT Room{};
    SendMessageW(Control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Room));
    const HGDIOBJ Was = SelectObject(Drawn, Font);
    SetTextColor(Drawn, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(Drawn, TRANSPARENT);
    DrawTextW(Drawn, Hint.c_str(), static_cast<int>(Hint.size()), &Room, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(Drawn, Was);
    ReleaseDC(Control, Drawn);
}

LONG TRecordView::Length() const {
    GETTEXTLENGTHEX Count{GTL_NUMCHARS, 1200};
    return static_cast<LONG>(SendMessageW(Control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&Count), 0));
}

void TRecordView::Append(const std::vector<TShownLines>& Attempts, bool NewAttempt) {
    std::string Text;
    std::vector<LONG> Firsts;  // where each attempt's first line starts, in characters after Start
    std::vector<std::pair<LONG, LONG>> Headings;  // each heading's start and length, the same way
    LONG Characters = 0;
    for (size_t Attempt = 0; Attempt < Attempts.size(); ++Attempt) {
        const TLines& Lines = *Attempts[Attempt].Lines;
        if (Lines.empty()) continue;
        Firsts.push_back(Characters);
        for (size_t Index = 0; Index < Lines.size(); ++Index) {
            const std::string Paragraph = (Text.empty() ? "" : "\r") + Lines[Index];
            const LONG Length = static_cast<LONG>(Widen(Paragraph).size());
            if (Index == 0 && Attempts[Attempt].Headed && (Attempt > 0 || NewAttempt))
                Headings.emplace_back(Characters + (Text.empty() ? 0 : 1), Length - (Text.empty() ? 0 : 1));
            Characters += Length;
            Text += Paragraph;
        }
    }
    if (Text.empty()) return;
    // One edit, drawn once.
    SendMessageW(Control, WM_SETREDRAW, FALSE, 0);
    const LONG Start = Length();
    if (Start > 0) Text.insert(0, "\r");
    Select(Control, Start, Start);
    SendMessageW(Control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Widen(Text).c_str()));
    const LONG First = Start > 0 ? Start + 1 : 0;  // the first line appended
    Format(Control, First, -1, PFM_STARTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_LINESPACING, 0, RowTwips);
    for (size_t Index = 0; Index < Firsts.size(); ++Index) {
        const LONG At = First + Firsts[Index];
        if (At > 0 && (Index > 0 || NewAttempt)) Format(Control, At, At, PFM_SPACEBEFORE, AttemptGapTwips, RowTwips);
    }
    // Every heading in bold, so that the eye lands on it.
    CHARFORMAT2W Weight{};
    Weight.cbSize = sizeof Weight;
    Weight.dwMask = CFM_BOLD;
    Select(Control, First, -1);
    SendMessageW(Control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Weight));
    Weight.dwEffects = CFE_BOLD;
    for (const auto& [At, Count] : Headings) {
        Select(Control, First + At, First + At + Count);
        SendMessageW(Control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&Weight));
    }
    SendMessageW(Control, WM_SETREDRAW, TRUE, 0);
    ShowEnd();
    InvalidateRect(Control, nullptr, TRUE);
}

void TRecordView::DropFirst(const std::vector<const TLines*>& Dropped) {
    LONG Characters = 0;
    for (const TLines* Lines : Dropped)
        for (const std::string& Line : *Lines) Characters += static_cast<LONG>(Widen(Line).size()) + 1;
    if (Characters == 0) return;
    SendMessageW(Control, WM_SETREDRAW, FALSE, 0);
    Select(Control, 0, std::min(Characters, Length()));
    SendMessageW(Control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    // What now stands first has no gap above it.
    Format(Control, 0, 0, PFM_SPACEBEFORE, 0, RowTwips);
    SendMessageW(Control, WM_SETREDRAW, TRUE, 0);
    ShowEnd();
    InvalidateRect(Control, nullptr, TRUE);
}

void TRecordView::Clear() { SetWindowTextW(Control, L""); }

void TRecordView::SelectAll() { Select(Control, 0, -1); }

void TRecordView::ShowLine(size_t Line) {
    // Paragraphs end with a carriage return alone in the control's text.
    const LONG Size = Length();
    std::wstring Text(static_cast<size_t>(Size) + 1, L'\0');
    GETTEXTEX Get{};
    Get.cb = static_cast<DWORD>(Text.size() * sizeof(wchar_t));
    Get.flags = GT_DEFAULT;
    Get.codepage = 1200;
    Text.resize(static_cast<size_t>(SendMessageW(Control, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&Get), reinterpret_cast<LPARAM>(Text.data()))));
    LONG Start = 0;
    for (size_t Seen = 0; Seen < Line && Start < static_cast<LONG>(Text.size()); ++Start)
        if (Text[static_cast<size_t>(Start)] == L'\r') ++Seen;
    Select(Control, Start, Start);
    // Its first row at the top of the record.
    const LRESULT Row = SendMessageW(Control, EM_EXLINEFROMCHAR, 0, Start);
    const LRESULT First = SendMessageW(Control, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(Control, EM_LINESCROLL, 0, Row - First);
}

void TRecordView::ShowEnd() {
    Select(Control, -1, -1);
    SendMessageW(Control, EM_SCROLLCARET, 0, 0);
    // The caret's row in view may still leave the row's lower part, or a
    // wrapped value's last rows, below the edge: scroll to the very bottom.
    SendMessageW(Control, WM_VSCROLL, SB_BOTTOM, 0);
}

std::optional<TCommand> TRecordView::ShowMenu(HWND Owner, LPARAM Where, const std::vector<TMenuItem>& More) {
    HMENU Menu = CreatePopupMenu();
    CHARRANGE Selected{};
    SendMessageW(Control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Selected));
    AppendMenuW(Menu, Selected.cpMin == Selected.cpMax ? MF_GRAYED : MF_ENABLED, CopyCommand, L"&Copy\tCtrl+C");
    AppendMenuW(Menu, MF_ENABLED, SelectAllCommand, L"Select &All\tCtrl+A");
    POINT At{static_cast<short>(LOWORD(Where)), static_cast<short>(HIWORD(Where))};
    if (Where == static_cast<LPARAM>(-1)) {  // from the keyboard: at the record's corner
        At = {0, 0};
        ClientToScreen(Control, &At);
    }
    UINT Own = 0;
    const std::optional<TCommand> Chosen = TrackMenu(Menu, Owner, At, More, Own);
    DestroyMenu(Menu);
    if (Own == static_cast<UINT>(CopyCommand)) SendMessageW(Control, WM_COPY, 0, 0);
    if (Own == static_cast<UINT>(SelectAllCommand)) SelectAll();
    return Chosen;
}

}  // namespace kerrowan
