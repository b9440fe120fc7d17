/*
 * Turns Windows messages into calls on Logic, and Logic's calls back into changes to the controls.
 * Run takes shortcuts and some Tab and Return keys out of the queue; other messages go through
 * WindowProc to OnMessage, and WM_COMMAND on to OnCommand. CreateWindowExW delivers WM_CREATE
 * before it returns, so CreateControls and Logic.Start run inside the constructor. Handle marks
 * the window's life: WindowProc sets it at WM_NCCREATE, WM_DESTROY clears it, and the destructor
 * reads it. Layout lengths are kept at 96 pixels per inch and scaled on use, while MenuGrowth and
 * DesignedClient are already in pixels.
 */
#include "ui/Win32Form1.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "desk/WindowPlace.h"
#include "ui/Win32FileDialogs.h"
#include "ui/Win32Menus.h"
#include "ui/Win32MibFolder.h"
#include "ui/Win32Painting.h"
#include "ui/Win32PortDialog.h"
#include "ui/Win32Text.h"
#include "ui/Win32UsersDialog.h"

namespace kerrowan {
namespace {

constexpr wchar_t ClassName[] = L"KerrowanForm1";
// These ids come back in the low word of WM_COMMAND, where OnCommand tells the controls apart by
// them, so no two may be equal.
constexpr int Memo1Id = 1;
constexpr int Button1Id = 2;
constexpr int ClearId = 3;
constexpr int UsersId = 4;
constexpr int KeepId = 5;
constexpr int SaveId = 6;
constexpr int FilterId = 7;
constexpr int FoldId = 8;
constexpr int FilterLabelId = 9;
// The system menu's own commands: below 0xF000, the low four bits left to Windows.
constexpr UINT MibFolderCommand = 0x0010;
constexpr UINT ReloadMibCommand = 0x0020;
constexpr UINT_PTR BatchTimer = 1;

// The control is made with no size; PlaceControls gives it its place later. For a child window the
// menu argument carries the id. WM_SETFONT does not hand over the font, which stays the form's to
// delete.
HWND CreateControl(HWND Parent, DWORD ExStyle, const wchar_t* Class, const wchar_t* Text, DWORD Style, int Id, HFONT Font) {
    HWND Control = CreateWindowExW(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0, Parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)), nullptr);
    SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Control;
}

// The caption is left empty here; ShowButton sets it, together with whether the button is enabled.
HWND CreateButton(HWND Parent, DWORD Style, int Id, HFONT Font) {
    return CreateControl(Parent, 0, L"BUTTON", L"", WS_TABSTOP | Style, Id, Font);
}

// Text for the clipboard, which wants CR LF between lines.
bool PutText(HWND Owner, const std::string& Text) {
    std::string Lines;
    for (const char C : Text) {
        // "a\nb" becomes "a\r\nb". The text must come with bare line feeds, since a carriage
        // return is put before each one whatever stands before it.
        if (C == '\n') Lines += '\r';
        Lines += C;
    }
    // Converted before the clipboard is opened, so that an exception here cannot leave it open and
    // shut to other programs.
    const std::wstring Wide = Widen(Lines);
    // Fails while another window holds the clipboard open; nothing has been changed then.
    if (!OpenClipboard(Owner)) return false;
    // Emptying also makes Owner the clipboard's owner, which SetClipboardData needs.
    EmptyClipboard();
    // The clipboard takes movable memory, and the text must end in a zero: three characters need
    // four places, 8 bytes with Windows' two-byte wchar_t.
    HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, (Wide.size() + 1) * sizeof(wchar_t));
    bool Put = false;
    if (Memory != nullptr) {
        if (void* Into = GlobalLock(Memory)) {
            std::copy(Wide.c_str(), Wide.c_str() + Wide.size() + 1, static_cast<wchar_t*>(Into));
            GlobalUnlock(Memory);
            Put = SetClipboardData(CF_UNICODETEXT, Memory) != nullptr;
        }
        // Once SetClipboardData succeeds the memory belongs to the system and must not be freed;
        // it is still ours only when that call failed or was never reached.
        if (!Put) GlobalFree(Memory);
    }
    CloseClipboard();
    return Put;
}

}  // namespace

// The order of steps matters: the control classes, the rich edit library and Dpi must be ready
// before CreateWindowExW, because CreateControls uses them while that call is still running. Logic
// is the last member, so the handles and pointers have their initial values before it is built.
TForm1::TForm1(HINSTANCE Instance, TDeskPlace Place) : Logic(*this, std::move(Place)) {
    // Buttons of today's look (the manifest asks for common controls 6), and
    // the rich edit control the record is.
    InitCommonControls();
    // Loading the library registers the rich edit window class; without it the record could not be
    // created.
    LoadLibraryW(L"Msftedit.dll");
    // The program is DPI-aware (its manifest says so): it sizes itself.
    if (HDC Screen = GetDC(nullptr)) {
        Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
        ReleaseDC(nullptr, Screen);
    }
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = &TForm1::WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
    // A system colour stands in for a brush as its index plus one.
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName;
    RegisterClassExW(&Class);
    // The size is the outer one, frame included, as CreateWindowEx takes it.
    const int Width = Scaled(DesignedWidth), Height = Scaled(DesignedHeight);
    // The last argument is how WindowProc finds this object. The returned handle is not needed,
    // since WindowProc has stored it in Handle by then.
    CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, Widen(TDesk::Title).c_str(), WS_OVERLAPPEDWINDOW, DesignedPlace.Left,
                    DesignedPlace.Top, Width, Height, nullptr, nullptr, Instance, this);
    // The designed place may lie partly off a small screen.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    // Handle is null here when the window could not be created. The work area leaves out the
    // taskbar.
    if (Handle != nullptr && GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &Monitor)) {
        const RECT& Area = Monitor.rcWork;
        const TPlace Place = PlaceOnScreen(DesignedPlace, Width, Height, Area.left, Area.top, Area.right - Area.left,
                                           Area.bottom - Area.top);
        // SWP_NOSIZE keeps the height CreateControls has added for the menu bar; Width and Height
        // are without it.
        SetWindowPos(Handle, nullptr, Place.Left, Place.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

TForm1::~TForm1() {
    // DestroyWindow sends WM_DESTROY at once, which calls Logic, still alive in the destructor's
    // body. After the user has closed the window Handle is null, so it is not destroyed twice. The
    // font goes last, after the controls that draw with it.
    if (Handle != nullptr) DestroyWindow(Handle);
    if (Font != nullptr) DeleteObject(Font);
}

void TForm1::Show(int ShowCommand) {
    ShowWindow(Handle, ShowCommand);
    UpdateWindow(Handle);
}

int TForm1::Run() {
    MSG Message{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop. The tests below
    // run in order, and a message that one of them takes is not dispatched. GetKeyState is
    // negative while a key is down. Ctrl shortcuts are refused while Alt is down, because AltGr
    // arrives as Ctrl+Alt and must still type its character.
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        // With no control focused, keys come to the window as system keys.
        if ((Message.message == WM_KEYDOWN || Message.message == WM_SYSKEYDOWN) && GetKeyState(VK_CONTROL) < 0 &&
            GetKeyState(VK_MENU) >= 0 &&
            GetAncestor(Message.hwnd, GA_ROOT) == Handle && OnControlKey(Message.hwnd, Message.wParam))
            continue;
        if (Message.message == WM_SYSKEYDOWN && GetKeyState(VK_MENU) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
            Pane->ChooseTab(Message.wParam))
            continue;
        // Tab leaves the read-only texts (the record, a datagram's lines and
        // bytes) for the next control, as in any dialog; a multi-line edit
        // control would take it as a character it may not insert.
        if (Message.message == WM_KEYDOWN && Message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
            ReadOnlyText(Message.hwnd)) {
            // With Shift held the search goes backwards. When there is no next control the key is
            // dropped all the same.
            if (HWND Next = GetNextDlgTabItem(Handle, Message.hwnd, GetKeyState(VK_SHIFT) < 0)) SetFocus(Next);
            continue;
        }
        // Return in the record, where a reader is, presses nothing.
        if (Message.message == WM_KEYDOWN && Message.hwnd == Memo1 && Message.wParam == VK_RETURN) continue;
        // Tab, Alt+R and the other dialog keys, as in any dialog.
        if (IsDialogMessageW(Handle, &Message)) continue;
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    // WM_QUIT carries the value given to PostQuitMessage, which is 0 in WM_DESTROY.
    return static_cast<int>(Message.wParam);
}

// MulDiv rounds to the nearest pixel: at 120 pixels per inch, 100 becomes 125 and 11 becomes 14
// (13.75).
int TForm1::Scaled(int Designed) const { return MulDiv(Designed, Dpi, 96); }

// The parent is checked because an id tells controls apart only within one parent; a control in
// another window may have the same number.
bool TForm1::ReadOnlyText(HWND Control) const {
    const int Id = GetDlgCtrlID(Control);
    return GetParent(Control) == Handle && (Control == Memo1 || Id == TDatagramPane::LinesId || Id == TDatagramPane::DumpId);
}

// The record must be asked about first: ReadOnlyText is true of it as well and would make it
// OwnText.
TFocus TForm1::FocusOf(HWND Focused) const {
    if (Focused == Memo1) return TFocus::Record;
    if (Focused == Pane->List) return TFocus::List;
    if (Focused == FilterEdit || ReadOnlyText(Focused)) return TFocus::OwnText;
    return TFocus::Other;
}

// A shortcut's key counts as used whatever Logic does with the command, so Run does not pass it on
// to the focused control. Shift is not looked at.
bool TForm1::OnControlKey(HWND Focused, WPARAM Key) {
    for (const TShortcut& Shortcut : Shortcuts) {
        if (static_cast<WPARAM>(Shortcut.Key) != Key) continue;
        Logic.Command(Shortcut.Command, FocusOf(Focused));
        return true;
    }
    return false;
}

// Called for WM_CREATE. Resizing the window in here sends WM_SIZE before the controls exist;
// PlaceControls ignores it until Memo1 and DesignedClient are set.
void TForm1::CreateControls() {
    // The menu bar, the window made taller by it, so that its client area
    // below keeps the designed size.
    RECT Bare{}, WithMenu{}, Outer{};
    GetClientRect(Handle, &Bare);
    Menus = MakeMenuBar(MenuBar(Logic.MenuState()));
    SetMenu(Handle, Menus);
    GetClientRect(Handle, &WithMenu);
    GetWindowRect(Handle, &Outer);
    // If the client area was 400 pixels high and is 380 with the menu bar, the growth is 20, and
    // the window is made 20 taller. It is kept because later heights, in ShowList and
    // WM_GETMINMAXINFO, need it added too.
    MenuGrowth = Bare.bottom - WithMenu.bottom;
    SetWindowPos(Handle, nullptr, 0, 0, Outer.right - Outer.left, Outer.bottom - Outer.top + MenuGrowth,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The MIB folder is in the window's own menu (Alt+Space) as well.
    HMENU System = GetSystemMenu(Handle, FALSE);
    // GetSystemMenu with FALSE gives this window's own copy, so other windows' menus do not get
    // these items.
    AppendMenuW(System, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(System, MF_STRING, MibFolderCommand, L"MIB &folder...");
    AppendMenuW(System, MF_STRING, ReloadMibCommand, L"Re&load MIB files");
    // "MS Sans Serif" 8 pt.
    Font = CreateFontW(-Scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    Record = std::make_unique<TRecordView>(Handle, RECT{}, Memo1Id, Font);
    Memo1 = Record->Handle();
    // Created in the order Tab goes: Receive, Keep listening, Save, Clear,
    // SNMPv3 users, the record.
    Button1 = CreateButton(Handle, BS_DEFPUSHBUTTON, Button1Id, Font);
    KeepButton = CreateButton(Handle, BS_PUSHBUTTON, KeepId, Font);
    SaveButton = CreateButton(Handle, BS_PUSHBUTTON, SaveId, Font);
    ClearButton = CreateButton(Handle, BS_PUSHBUTTON, ClearId, Font);
    UsersButton = CreateButton(Handle, BS_PUSHBUTTON, UsersId, Font);
    // The filter, always there; its label's Alt+F goes to the box after it.
    FilterLabel = CreateControl(Handle, 0, L"STATIC", L"&Filter:", SS_LEFT, FilterLabelId, Font);
    FilterEdit = CreateControl(Handle, WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, FilterId, Font);
    // TRUE keeps the cue visible in the empty box even while it has the focus.
    SendMessageW(FilterEdit, EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"sender, name, value, or words like failed (Ctrl+F)"));
    FoldBox = CreateControl(Handle, 0, L"BUTTON", L"Fol&d repeats", WS_TABSTOP | BS_AUTOCHECKBOX, FoldId, Font);
    Pane = std::make_unique<TDatagramPane>(Handle, Font, Logic);
    // The order Tab goes in is the z-order; the filter's label stands
    // before its box, so that its Alt+F goes to the box.
    std::vector<HWND> Order;
    // ControlsOf asks Pane for its controls, so Pane must have been made by now.
    for (const TControl Control : TabOrder)
        for (HWND Each : ControlsOf(Control)) Order.push_back(Each);
    // The first control goes to the top and each later one directly below the one before it, which
    // makes the z-order equal to Order.
    HWND After = HWND_TOP;
    for (HWND Control : Order) {
        SetWindowPos(Control, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        After = Control;
    }
    RECT Client{};
    GetClientRect(Handle, &Client);
    // The size from which PlaceControls measures growth. It must be set before the call below,
    // which would otherwise return at once.
    DesignedClient = {Client.right, Client.bottom};
    PlaceControls(Client.right, Client.bottom);
    // The first activation of the window then puts the focus on Receive.
    LastFocus = Button1;
    // Comes last, so that calls Logic makes back to this view find the controls, the record and
    // the pane in place.
    Logic.Start();
}

void TForm1::PlaceControls(int ClientWidth, int ClientHeight) {
    if (Memo1 == nullptr || DesignedClient.cx == 0) return;
    // LayWindow works in lengths at 96 pixels per inch and is given only the change from the
    // designed size. At 120 pixels per inch, a client area 125 pixels wider is passed as 100;
    // Scaled turns the resulting places back into pixels.
    const TWindowLayout Layout = LayWindow(MulDiv(ClientWidth - DesignedClient.cx, 96, Dpi),
                                           MulDiv(ClientHeight - DesignedClient.cy, 96, Dpi), Logic.ListOpen());
    const auto Move = [this](HWND Control, const TRect& Place) {
        MoveWindow(Control, Scaled(Place.Left), Scaled(Place.Top), Scaled(Place.Width), Scaled(Place.Height), TRUE);
    };
    Move(Memo1, Layout.Record);
    const HWND Buttons[] = {Button1, KeepButton, SaveButton, ClearButton, UsersButton};
    // A TButton's value is the index into both arrays, so Buttons must stand in the order of that
    // enumeration; ShowButton has the same list and the same rule.
    for (const TButton Which : AllButtons) Move(Buttons[static_cast<int>(Which)], Layout.Buttons[static_cast<int>(Which)]);
    Move(FilterLabel, Layout.FilterLabel);
    Move(FilterEdit, Layout.Filter);
    Move(FoldBox, Layout.Fold);
    const TRect& List = Layout.List;
    // Pane takes left, top, right and bottom, where TRect holds a width and a height, hence the
    // sums.
    Pane->Place({Scaled(List.Left), Scaled(List.Top), Scaled(List.Left + List.Width), Scaled(List.Top + List.Height)});
    // The buttons moved over what the window had drawn there: all drawn afresh.
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::Button1Click() { Logic.ReceiveClick(); }

void TForm1::AppendToRecord(const std::vector<TShownLines>& Attempts, bool NewAttempt) {
    Record->Append(Attempts, NewAttempt);
}

void TForm1::DropFromRecord(const std::vector<const TLines*>& Oldest) { Record->DropFirst(Oldest); }

void TForm1::ClearRecord() { Record->Clear(); }

void TForm1::ShowHint(const std::string& Hint) { Record->SetHint(Widen(Hint)); }

void TForm1::SetTitle(const std::string& Title) {
    SetWindowTextW(Handle, Widen(Title).c_str());
    // Paints what is waiting to be drawn now, without waiting for the message loop to come round.
    UpdateWindow(Handle);
}

void TForm1::ShowButton(TButton Which, const TButtonFace& Face) {
    const HWND Buttons[] = {Button1, KeepButton, SaveButton, ClearButton, UsersButton};
    const HWND Shown = Buttons[static_cast<int>(Which)];
    SetWindowTextW(Shown, Widen(Face.Text).c_str());
    EnableWindow(Shown, Face.Enabled ? TRUE : FALSE);
}

void TForm1::FocusReceive() { SetFocus(Button1); }

bool TForm1::AskWhereToSave(const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    return AskSavePath(Handle, StartIn, Path, CaptureChosen);
}

bool TForm1::AskCaptureToOpen(const std::filesystem::path& StartIn, std::filesystem::path& Path) {
    return AskCapturePath(Handle, StartIn, Path);
}

bool TForm1::AskPort(uint16_t Now, uint16_t& Chosen) { return AskPortNumber(Handle, Now, Chosen); }

TCloseChoice TForm1::AskSaveBeforeClosing(const std::string& Question) {
    const std::string Asked = Question + "\n\nYes saves them, No closes without saving, Cancel goes back.";
    // Any answer but Yes or No counts as Cancel, including Escape and a box that could not be
    // shown, so that nothing is discarded without a clear No.
    switch (MessageBoxW(Handle, Widen(Asked).c_str(), Widen(TDesk::Title).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return TCloseChoice::Save;
        case IDNO: return TCloseChoice::Discard;
        default: return TCloseChoice::Cancel;
    }
}

void TForm1::Tell(const std::string& Title, const std::string& Text) {
    MessageBoxW(Handle, Widen(Text).c_str(), Widen(Title).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Posted, not sent: the command that asked for it finishes before WM_CLOSE arrives and
// Logic.MayClose is asked.
void TForm1::Close() { PostMessageW(Handle, WM_CLOSE, 0, 0); }

// BM_SETCHECK sends no BN_CLICKED, so this does not come back to Logic through OnCommand.
void TForm1::ShowFold(bool Folded) { SendMessageW(FoldBox, BM_SETCHECK, Folded ? BST_CHECKED : BST_UNCHECKED, 0); }

// PlaceControls and the minimum size ask Logic.ListOpen() and do not see Open, so Logic must
// already hold the new state when it calls this.
void TForm1::ShowList(bool Open) {
    Pane->Show(Open);
    RECT Outer{};
    GetWindowRect(Handle, &Outer);
    const int Height = Outer.bottom - Outer.top;
    // The window's own rectangle serves as the area if the monitor cannot be read.
    RECT Area = Outer;
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    if (GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &Monitor)) Area = Monitor.rcWork;
    // ListedHeight is scaled and leaves out the menu bar; MenuGrowth is already in pixels and is
    // added after scaling.
    const TListedWindow Listed =
        PlaceWithList(Open, {Outer.left, Outer.top}, Outer.right - Outer.left, Height, Scaled(ListWidth),
                      Scaled(ListedHeight) + MenuGrowth, Area.left, Area.top, Area.right - Area.left, Area.bottom - Area.top);
    SetWindowPos(Handle, nullptr, Listed.Place.Left, Listed.Place.Top, Listed.Width, Listed.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT Client{};
    GetClientRect(Handle, &Client);
    // Windows sends WM_SIZE only when the size really changes. Opening or closing the list must
    // move the controls even if the window stays as large as it was.
    PlaceControls(Client.right, Client.bottom);
}

void TForm1::ShowDetail(const TDatagramDetail& Detail) { Pane->ShowDetail(Detail); }

void TForm1::ShowRecordLine(size_t Line) { Record->ShowLine(Line); }

void TForm1::PutOnClipboard(const std::string& Text) {
    if (!PutText(Handle, Text)) Warn("The rows could not be put on the clipboard.");
}

void TForm1::ShowFilter(const std::string& Text, const std::string& Narrowing) {
    // Setting the text sends EN_CHANGE, which OnCommand passes to Logic.FilterTyped, and puts the
    // caret at the start. Leaving an equal text alone keeps the user's caret where it is and
    // avoids that round trip.
    if (ControlText(Handle, FilterId) != Text) SetWindowTextW(FilterEdit, Widen(Text).c_str());
    Pane->ShowNarrowing(Narrowing);
}

// A message box runs its own message loop until it is answered. Timer ticks and posted work still
// reach OnMessage meanwhile, but the key handling in Run does not apply.
void TForm1::Warn(const std::string& Message) {
    MessageBoxW(Handle, Widen(Message).c_str(), Widen(TDesk::Title).c_str(), MB_OK | MB_ICONWARNING);
}

// The timer repeats until StopTimer. Starting it again under the same id replaces the running one,
// so there are never two.
void TForm1::StartTimer(int Ms) { SetTimer(Handle, BatchTimer, static_cast<UINT>(Ms), nullptr); }

void TForm1::StopTimer() { KillTimer(Handle, BatchTimer); }

// Must be paired with EndBusy and not nested: a second call would save the wait cursor as Before,
// and the ordinary one would be lost. Busy makes WM_SETCURSOR keep the wait cursor when the
// pointer moves.
void TForm1::BeginBusy() {
    Busy = true;
    Before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void TForm1::EndBusy() {
    DropQueuedInput();
    SetCursor(Before);
    Busy = false;
}

// The work comes back as PostedWorkMessage and so runs on the window's own thread, where the
// controls may be used.
void TForm1::Post(std::function<void()> Work) { PostWork(Handle, std::move(Work)); }

void TForm1::WaitPainting(const std::atomic<bool>& Done) { PaintUntil(Handle, Done); }

std::vector<HWND> TForm1::ControlsOf(TControl Control) const {
    switch (Control) {
        case TControl::Receive: return {Button1};
        case TControl::Keep: return {KeepButton};
        case TControl::Save: return {SaveButton};
        case TControl::Clear: return {ClearButton};
        case TControl::Users: return {UsersButton};
        // The label comes first because its Alt+F moves the focus to the next control that takes
        // it.
        case TControl::Filter: return {FilterLabel, FilterEdit};
        case TControl::Fold: return {FoldBox};
        case TControl::List: return Pane->ListControls();
        case TControl::Detail: return Pane->DetailControls();
        case TControl::Record: return {Memo1};
    }
    return {};
}

void TForm1::FollowRows() { Pane->Follow(); }

std::vector<size_t> TForm1::ChosenRows() { return Pane->SelectedRows(); }

void TForm1::FocusFilter() {
    SetFocus(FilterEdit);
    // The whole text is selected, so that typing replaces the old filter.
    SendMessageW(FilterEdit, EM_SETSEL, 0, -1);
}

// Outside the list and the record the focused control is taken to be an edit control, which
// selects its whole text for 0 to -1.
void TForm1::SelectAll(TFocus Where) {
    if (Where == TFocus::List) Pane->SelectAll();
    else if (Where == TFocus::Record) Record->SelectAll();
    else SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
}

void TForm1::CopySelection(TFocus Where) { SendMessageW(Where == TFocus::Record ? Memo1 : GetFocus(), WM_COPY, 0, 0); }

void TForm1::OpenUsers(TUserSetup& Setup) { ShowUsersDialog(Handle, Setup); }

void TForm1::OpenMibFolder() { ShowMibFolder(Handle, Logic); }

LRESULT TForm1::OnMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_COMMAND:
            // A menu choice has zero in both the high word and LParam; a control sends its own
            // handle in LParam. The id is looked up in the menu bar built from the present state,
            // and one not found there goes on to OnCommand.
            if (HIWORD(WParam) == 0 && LParam == 0) {
                if (const std::optional<TCommand> Chosen = MenuBarCommand(LOWORD(WParam), MenuBar(Logic.MenuState()))) {
                    Logic.Command(*Chosen, FocusOf(GetFocus()));
                    return 0;
                }
            }
            OnCommand(LOWORD(WParam), HIWORD(WParam));
            return 0;
        case WM_INITMENUPOPUP:
            // Refilled each time a menu opens, so that its items show the state of that moment. A
            // menu that is not part of the bar, such as the system menu, gets the default
            // handling.
            if (!RefillMenuBar(Menus, reinterpret_cast<HMENU>(WParam), MenuBar(Logic.MenuState())))
                return DefWindowProcW(Handle, Message, WParam, LParam);
            return 0;
        case WM_NOTIFY: {
            LRESULT Result = 0;
            // Notifications can arrive while CreateControls is still running, before Pane exists.
            if (Pane != nullptr && Pane->OnNotify(*reinterpret_cast<const NMHDR*>(LParam), Result)) return Result;
            return DefWindowProcW(Handle, Message, WParam, LParam);
        }
        case WM_SYSCOMMAND:
            // Windows may use the low four bits for itself, so they are masked off: 0x0012 is
            // still 0x0010, the MIB folder.
            if ((WParam & 0xFFF0) == MibFolderCommand) Logic.Command(TCommand::MibFolder, TFocus::Other);
            else if ((WParam & 0xFFF0) == ReloadMibCommand) Logic.Command(TCommand::ReloadMibFiles, TFocus::Other);
            else return DefWindowProcW(Handle, Message, WParam, LParam);
            return 0;
        case PostedWorkMessage:
            RunPostedWork(LParam);
            return 0;
        case WM_TIMER:
            if (WParam == BatchTimer) Logic.Tick();
            return 0;
        case DM_GETDEFID: {
            // Return presses the button that has the focus, and Receive otherwise.
            const HWND Focused = GetFocus();
            // IsDialogMessageW asks this when Return is pressed. With no focus, or with the focus
            // deeper than a direct child, the parent is not Handle and the answer is Receive.
            const int Id = GetParent(Focused) == Handle && Focused != Memo1 ? GetDlgCtrlID(Focused) : Button1Id;
            return MAKELRESULT(Id, DC_HASDEFID);
        }
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(WParam) == Memo1) {
                if (const std::optional<TCommand> Chosen = Record->ShowMenu(Handle, LParam, RecordMenu()))
                    Logic.Command(*Chosen, TFocus::Record);
            } else if (!Pane->ShowMenu(reinterpret_cast<HWND>(WParam), LParam)) return DefWindowProcW(Handle, Message, WParam, LParam);
            return 0;
        case WM_SETCURSOR:
            // The wait cursor stays while an attempt listens, wherever the pointer goes.
            if (!Busy) return DefWindowProcW(Handle, Message, WParam, LParam);
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            // A control that leaves this message to DefWindowProc has its parent asked first; TRUE
            // stops it from setting a cursor of its own.
            return TRUE;
        case WM_SIZE:
            PlaceControls(LOWORD(LParam), HIWORD(LParam));
            return 0;
        case WM_GETMINMAXINFO: {
            auto* Limits = reinterpret_cast<MINMAXINFO*>(LParam);
            // The smallest size grows by ListWidth while the list is open. MenuGrowth is added
            // unscaled because it was measured in pixels.
            Limits->ptMinTrackSize = {Scaled(DesignedWidth - MostNarrowing + (Logic.ListOpen() ? ListWidth : 0)),
                                      Scaled(DesignedHeight - MostShortening) + MenuGrowth};
            return 0;
        }
        case WM_ACTIVATE:
            // Focus comes back to the control that had it when the window
            // was left.
            if (LOWORD(WParam) == WA_INACTIVE) {
                // Only a control inside this window is remembered; otherwise the earlier one is
                // kept.
                if (HWND Focused = GetFocus(); Focused != nullptr && IsChild(Handle, Focused)) LastFocus = Focused;
            } else if (LastFocus != nullptr) {
                SetFocus(LastFocus);
            }
            return 0;
        case WM_CLOSE:
            // When MayClose says no, nothing is destroyed and the window stays open.
            if (Logic.MayClose()) DestroyWindow(Handle);
            return 0;
        case WM_DESTROY:
            // Logic is told while Handle and the child controls still exist. Clearing Handle
            // afterwards sends the window's last messages to DefWindowProc and tells the
            // destructor there is nothing left to destroy.
            Logic.WindowClosing();
            Handle = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(Handle, Message, WParam, LParam);
    }
}

void TForm1::OnCommand(int Id, int Code) {
    if (Id == FilterId && Code == EN_CHANGE) {
        Logic.FilterTyped(ControlText(Handle, FilterId));
        return;
    }
    if (Id == FoldId && Code == BN_CLICKED) {
        // An automatic check box has already changed its mark when the click is reported, so this
        // reads the new state.
        Logic.FoldRepeats(SendMessageW(FoldBox, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return;
    }
    // Pane is asked before the buttons, and what it handles goes no further. It is null while the
    // controls are being made.
    if (Pane != nullptr && Pane->OnCommand(Id, Code)) return;
    if (Code != BN_CLICKED) return;
    switch (Id) {
        case Button1Id: Button1Click(); break;
        case KeepId: Logic.KeepListeningClick(); break;
        case SaveId: Logic.SaveClick(); break;
        case ClearId: Logic.ClearClick(); break;
        case UsersId: Logic.UsersClick(); break;
        default: break;
    }
}

LRESULT CALLBACK TForm1::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        auto* Form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        // Set here, before WM_CREATE, because CreateControls needs Handle before CreateWindowExW
        // has returned it.
        Form->Handle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
    }
    auto* Form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    // Form is null for messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO;
    // Handle is null after WM_DESTROY.
    if (Form == nullptr || Form->Handle == nullptr) return DefWindowProcW(Window, Message, WParam, LParam);
    // No exception may cross into the system's code that called us.
    try {
        return Form->OnMessage(Message, WParam, LParam);
    } catch (const std::exception& Error) {
        ShowError(Window, Error.what());
    } catch (...) {
        ShowError(Window, "Unknown error");
    }
    return 0;
}

void ShowError(HWND Owner, const std::string& Message) {
    MessageBoxW(Owner, Widen(Message).c_str(), L"Kerrowan", MB_OK | MB_ICONERROR);
}

}  // namespace kerrowan
