#include "ui/Win32Form1.h"

#include <commctrl.h>
#include <commdlg.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include "settings/MibSetting.h"
#include "settings/PrivateFile.h"
#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/TrapLines.h"
#include "ui/Win32MibFolder.h"
#include "ui/Win32Text.h"
#include "ui/Win32UsersDialog.h"
#include "ui/WindowPlace.h"

namespace kerrowan {
namespace {

constexpr wchar_t ClassName[] = L"KerrowanForm1";
constexpr wchar_t Title[] = L"Kerrowan";
constexpr wchar_t ClearText[] = L"C&lear";
constexpr wchar_t UndoText[] = L"Und&o clear";
constexpr wchar_t KeepText[] = L"&Keep listening";
constexpr wchar_t StopText[] = L"&Stop";
constexpr int Memo1Id = 1;
constexpr int Button1Id = 2;
constexpr int ClearId = 3;
constexpr int UsersId = 4;
constexpr int KeepId = 5;
constexpr int SaveId = 6;
// The system menu's own commands: below 0xF000, the low four bits left to Windows.
constexpr UINT MibFolderCommand = 0x0010;
// The first datagram of a press, its entry (a TRecordEntry*) in LParam.
constexpr UINT FirstEntryMessage = WM_APP + 1;
constexpr UINT_PTR BatchTimer = 1;
// How often Keep listening's datagrams are taken in, a batch at a time.
constexpr UINT BatchMs = 250;
// The designed record at 96 pixels per inch, as left, top, width, height.
constexpr RECT DesignedMemo{8, 8, 513, 209};
// How much shorter than designed the window may become: a few rows of the record stay in view.
constexpr int MostShortening = 150;

HWND CreateButton(HWND Parent, const wchar_t* Text, DWORD Style, int Id, HFONT Font) {
    HWND Control = CreateWindowExW(0, L"BUTTON", Text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style, 0, 0, 0, 0, Parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)), nullptr);
    SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Control;
}

bool IsInput(UINT Message) {
    return (Message >= WM_KEYFIRST && Message <= WM_KEYLAST) || (Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST) ||
           (Message >= WM_NCMOUSEMOVE && Message <= WM_NCXBUTTONDBLCLK);
}

// The busy state of one attempt, undone however the attempt ends: the
// buttons disabled, the wait cursor and a title that says the window
// listens; then the clicks and keys that came meanwhile dropped, and the
// focus on the Receive button, ready for the next press.
class BusyState {
public:
    BusyState(HWND Window, std::vector<HWND> Buttons, bool& Flag)
        : Window(Window), Buttons(std::move(Buttons)), Flag(Flag), Cursor(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
        Flag = true;
        for (HWND Button : this->Buttons) EnableWindow(Button, FALSE);
        SetWindowTextW(Window, Widen(ListeningTitle()).c_str());
        UpdateWindow(Window);
    }
    ~BusyState() {
        MSG Dropped;
        while (PeekMessageW(&Dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        while (PeekMessageW(&Dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        SetWindowTextW(Window, Title);
        for (HWND Button : Buttons) EnableWindow(Button, TRUE);
        SetCursor(Cursor);
        SetFocus(Buttons.front());
        Flag = false;
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    HWND Window;
    std::vector<HWND> Buttons;  // the one to focus afterwards first
    bool& Flag;
    HCURSOR Cursor;
};

// The attempt, waited for on a thread of its own while this one keeps the
// window painted (covered and uncovered, it is drawn again); input that
// comes meanwhile is dropped. The datagram that came goes to the window at
// once, as its entry.
TTrapAttempt AttemptWhilePainting(HWND Window, TSecurity& Security) {
    TTrapAttempt Attempt;
    std::atomic<bool> Done = false;
    std::thread Waiter([&] {
        Attempt = FetchAttempt(&Security, [Window](const TTrapAttempt& First) {
            // The lines are made here, off the window's thread.
            auto Entry = std::make_unique<TRecordEntry>(TRecord::EntryOf(First));
            if (PostMessageW(Window, FirstEntryMessage, 0, reinterpret_cast<LPARAM>(Entry.get()))) Entry.release();
        });
        Done = true;
        PostMessageW(Window, WM_NULL, 0, 0);  // wakes the loop below
    });
    bool Quit = false;
    int QuitCode = 0;
    while (!Done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
            if (Message.message == WM_QUIT) Quit = true, QuitCode = static_cast<int>(Message.wParam);
            else if (!IsInput(Message.message)) DispatchMessageW(&Message);
        }
    }
    Waiter.join();
    // The datagram's entry is in before anything said after it.
    MSG Posted;
    while (PeekMessageW(&Posted, Window, FirstEntryMessage, FirstEntryMessage, PM_REMOVE)) DispatchMessageW(&Posted);
    if (Quit) PostQuitMessage(QuitCode);
    return Attempt;
}

// Asks where to save the record and as what; false when the user cancelled.
bool AskWhereToSave(HWND Owner, std::wstring& Path, bool& Capture) {
    std::wstring File(MAX_PATH * 4, L'\0');
    const std::wstring Suggested = L"kerrowan-record.txt";
    Suggested.copy(File.data(), Suggested.size());
    OPENFILENAMEW Dialog{};
    Dialog.lStructSize = sizeof Dialog;
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = L"Text (*.txt)\0*.txt\0Capture of the datagrams (*.pcap)\0*.pcap\0";
    Dialog.nFilterIndex = 1;
    Dialog.lpstrFile = File.data();
    Dialog.nMaxFile = static_cast<DWORD>(File.size());
    Dialog.lpstrTitle = L"Save the record";
    Dialog.lpstrDefExt = L"txt";
    Dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&Dialog)) return false;
    Path.assign(File.c_str());
    // A name's own extension says what it is; without one, the kind chosen.
    const std::filesystem::path Extension = std::filesystem::path(Path).extension();
    Capture = Extension == L".pcap" || (Extension != L".txt" && Dialog.nFilterIndex == 2);
    return true;
}

}  // namespace

TForm1::TForm1(HINSTANCE Instance) : Listening(Setup.Security()) {
    // Buttons of today's look (the manifest asks for common controls 6), and
    // the rich edit control the record is.
    InitCommonControls();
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
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName;
    RegisterClassExW(&Class);
    // The size is the outer one, frame included, as CreateWindowEx takes it.
    const int Width = Scaled(DesignedWidth), Height = Scaled(DesignedHeight);
    CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, Title, WS_OVERLAPPEDWINDOW, DesignedPlace.Left, DesignedPlace.Top,
                    Width, Height, nullptr, nullptr, Instance, this);
    // The designed place may lie partly off a small screen.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    if (Handle != nullptr && GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &Monitor)) {
        const RECT& Area = Monitor.rcWork;
        const TPlace Place = PlaceOnScreen(DesignedPlace, Width, Height, Area.left, Area.top, Area.right - Area.left,
                                           Area.bottom - Area.top);
        SetWindowPos(Handle, nullptr, Place.Left, Place.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

TForm1::~TForm1() {
    Listening.Stop();
    if (Handle != nullptr) DestroyWindow(Handle);
    if (Font != nullptr) DeleteObject(Font);
}

void TForm1::Show(int ShowCommand) {
    ShowWindow(Handle, ShowCommand);
    UpdateWindow(Handle);
}

int TForm1::Run() {
    MSG Message{};
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        if (Message.message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && GetAncestor(Message.hwnd, GA_ROOT) == Handle) {
            // Ctrl+S saves and Ctrl+Z takes a clear back, from anywhere in
            // the window; Ctrl+A in the record selects it all, which not
            // every rich edit control does of itself.
            if (Message.wParam == 'S') {
                SaveClick();
                continue;
            }
            if (Message.wParam == 'Z') {
                if (Kept.CanUndo()) ClearClick();
                continue;
            }
            if (Message.wParam == 'A' && Message.hwnd == Memo1) {
                Record->SelectAll();
                continue;
            }
        }
        // Return in the record, where a reader is, presses nothing.
        if (Message.message == WM_KEYDOWN && Message.hwnd == Memo1 && Message.wParam == VK_RETURN) continue;
        // Tab, Alt+R and the other dialog keys, as in any dialog.
        if (IsDialogMessageW(Handle, &Message)) continue;
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return static_cast<int>(Message.wParam);
}

int TForm1::Scaled(int Designed) const { return MulDiv(Designed, Dpi, 96); }

void TForm1::LoadMibFiles() { Mibs.Start(MibFoldersToRead(SettingsFolder())); }

void TForm1::CreateControls() {
    // No room is left in the button row: the MIB folder is in the window's
    // own menu (Alt+Space).
    HMENU System = GetSystemMenu(Handle, FALSE);
    AppendMenuW(System, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(System, MF_STRING, MibFolderCommand, L"MIB &folder...");
    // "MS Sans Serif" 8 pt.
    Font = CreateFontW(-Scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    Record = std::make_unique<TRecordView>(Handle,
                                           RECT{Scaled(DesignedMemo.left), Scaled(DesignedMemo.top),
                                                Scaled(DesignedMemo.right), Scaled(DesignedMemo.bottom)},
                                           Memo1Id, Font);
    Memo1 = Record->Handle();
    // Created in the order Tab goes: Receive, Keep listening, Save, Clear,
    // SNMPv3 users, the record.
    Button1 = CreateButton(Handle, L"&Receive", BS_DEFPUSHBUTTON, Button1Id, Font);
    KeepButton = CreateButton(Handle, KeepText, BS_PUSHBUTTON, KeepId, Font);
    // Alt+S is Stop's while Keep listening is on; Save has Ctrl+S as well.
    SaveButton = CreateButton(Handle, L"Sa&ve...", BS_PUSHBUTTON, SaveId, Font);
    ClearButton = CreateButton(Handle, ClearText, BS_PUSHBUTTON, ClearId, Font);
    UsersButton = CreateButton(Handle, L"SNMPv3 &users...", BS_PUSHBUTTON, UsersId, Font);
    HWND After = HWND_TOP;
    for (HWND Control : {Button1, KeepButton, SaveButton, ClearButton, UsersButton, Memo1}) {
        SetWindowPos(Control, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        After = Control;
    }
    RECT Client{};
    GetClientRect(Handle, &Client);
    DesignedClient = {Client.right, Client.bottom};
    PlaceControls(Client.right, Client.bottom);
    LastFocus = Button1;
    if (const std::vector<std::string> Notice = SettingsNotice(Setup.Problem(), Setup.EngineProblem()); !Notice.empty())
        AppendLines(Notice);
}

void TForm1::PlaceControls(int ClientWidth, int ClientHeight) {
    if (Memo1 == nullptr || DesignedClient.cx == 0) return;
    // The record grows with the window; the buttons keep their distance from
    // the bottom, in the row LayButtonRow gives.
    const int GrownX = ClientWidth - DesignedClient.cx, GrownY = ClientHeight - DesignedClient.cy;
    MoveWindow(Memo1, Scaled(DesignedMemo.left), Scaled(DesignedMemo.top), Scaled(DesignedMemo.right) + GrownX,
               Scaled(DesignedMemo.bottom) + GrownY, TRUE);
    const TButtonRow Row = LayButtonRow(MulDiv(GrownX, 96, Dpi));
    const int Top = Scaled(RowTop) + GrownY, Height = Scaled(RowHeight);
    MoveWindow(Button1, Scaled(Row.Receive), Top, Scaled(Button), Height, TRUE);
    MoveWindow(KeepButton, Scaled(Row.Keep), Top, Scaled(WideButton), Height, TRUE);
    MoveWindow(SaveButton, Scaled(Row.Save), Top, Scaled(Button), Height, TRUE);
    MoveWindow(ClearButton, Scaled(Row.Clear), Top, Scaled(Button), Height, TRUE);
    MoveWindow(UsersButton, Scaled(Row.Users), Top, Scaled(WideButton), Height, TRUE);
    // The buttons moved over what the window had drawn there: all drawn afresh.
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm1::Button1Click() {
    if (Receiving || Listening.Running()) return;
    Kept.ForgetCleared();
    ShowClearButton();
    const BusyState Busy(Handle, {Button1, KeepButton, SaveButton, ClearButton, UsersButton}, Receiving);
    const TTrapAttempt Attempt = AttemptWhilePainting(Handle, Setup.Security());
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0 || Details.ReceiveError != 0) AppendEntry(TRecord::EntryOf(Attempt));
    else if (Details.MoreDatagrams > 0) AppendToLast({MoreDatagramsLine(Details.MoreDatagrams)});
}

void TForm1::KeepListeningClick() {
    if (Receiving) return;
    if (Listening.Running()) {
        Listening.Stop();
        KillTimer(Handle, BatchTimer);
        TakeBatch();
        SetWindowTextW(KeepButton, KeepText);
        EnableWindow(Button1, TRUE);
        SetWindowTextW(Handle, Title);
        return;
    }
    Kept.ForgetCleared();
    ShowClearButton();
    TTrapAttempt Failure;
    if (!Listening.Start(Failure)) {
        AppendEntry(TRecord::EntryOf(Failure));
        return;
    }
    SetWindowTextW(KeepButton, StopText);
    EnableWindow(Button1, FALSE);
    SetTimer(Handle, BatchTimer, BatchMs, nullptr);
    ShowTitle();
}

void TForm1::TakeBatch() {
    if (std::vector<TRecordEntry> Entries = Listening.Take().ToAppend(); !Entries.empty()) AppendEntries(std::move(Entries));
    if (Listening.Running()) ShowTitle();
}

void TForm1::ShowTitle() {
    SetWindowTextW(Handle, Widen(KeepListeningTitle(Listening.Since(), Listening.Received(), Listening.PassedOver())).c_str());
}

void TForm1::SaveClick() {
    if (Receiving) return;
    std::wstring Path;
    bool Capture = false;
    if (!AskWhereToSave(Handle, Path, Capture)) return;
    std::string Why;
    if (!SaveFile(std::filesystem::path(Path), Capture ? Kept.Capture() : Kept.Text(), Why))
        MessageBoxW(Handle, Widen("The record was not saved: " + Why).c_str(), Title, MB_OK | MB_ICONWARNING);
}

void TForm1::ClearClick() {
    if (Kept.CanUndo()) {
        Kept.Undo();
        Redraw();
    } else {
        Kept.Clear();
        Record->Clear();
    }
    ShowClearButton();
}

void TForm1::ShowClearButton() { SetWindowTextW(ClearButton, Kept.CanUndo() ? UndoText : ClearText); }

void TForm1::AppendLines(const std::vector<std::string>& Lines) { AppendEntry({Lines, {}, {}, 0, {}}); }

void TForm1::AppendEntry(TRecordEntry Entry) {
    std::vector<TRecordEntry> One;
    One.push_back(std::move(Entry));
    AppendEntries(std::move(One));
}

void TForm1::AppendEntries(std::vector<TRecordEntry> Entries) {
    std::vector<std::vector<std::string>> Adding;
    std::vector<TRecordEntry> Dropped;
    const auto Keep = [&](TRecordEntry Entry) {
        Adding.push_back(Entry.Lines);
        for (TRecordEntry& Old : Kept.Add(std::move(Entry))) Dropped.push_back(std::move(Old));
    };
    for (TRecordEntry& Entry : Entries) Keep(std::move(Entry));
    if (!Dropped.empty() && !DroppedSaid) {
        DroppedSaid = true;
        Keep({{TRecord::DroppedLine()}, {}, {}, 0, {}});
    }
    // More than the record keeps: some of these are gone already.
    if (Adding.size() >= TRecord::MaxEntries) {
        Redraw();
        return;
    }
    Record->DropFirst(Dropped);
    Record->Append(Adding, true);
}

void TForm1::AppendToLast(const std::vector<std::string>& Lines) {
    Kept.AddLines(Lines);
    Record->Append({Lines}, false);
}

void TForm1::Redraw() {
    Record->Clear();
    std::vector<std::vector<std::string>> All;
    for (const TRecordEntry& Entry : Kept.Entries()) All.push_back(Entry.Lines);
    Record->Append(All, true);
}

LRESULT TForm1::OnMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_COMMAND:
            if (HIWORD(WParam) == BN_CLICKED) OnCommand(LOWORD(WParam));
            return 0;
        case WM_SYSCOMMAND:
            if ((WParam & 0xFFF0) != MibFolderCommand) return DefWindowProcW(Handle, Message, WParam, LParam);
            ShowMibFolder(Handle, Mibs, SettingsFolder());
            SetFocus(Button1);
            return 0;
        case FirstEntryMessage: {
            const std::unique_ptr<TRecordEntry> Entry(reinterpret_cast<TRecordEntry*>(LParam));
            AppendEntry(std::move(*Entry));
            return 0;
        }
        case WM_TIMER:
            if (WParam == BatchTimer) TakeBatch();
            return 0;
        case DM_GETDEFID: {
            // Return presses the button that has the focus, and Receive otherwise.
            const HWND Focused = GetFocus();
            const int Id = GetParent(Focused) == Handle && Focused != Memo1 ? GetDlgCtrlID(Focused) : Button1Id;
            return MAKELRESULT(Id, DC_HASDEFID);
        }
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(WParam) != Memo1) return DefWindowProcW(Handle, Message, WParam, LParam);
            Record->ShowMenu(Handle, LParam);
            return 0;
        case WM_SETCURSOR:
            // The wait cursor stays while an attempt listens, wherever the pointer goes.
            if (!Receiving) return DefWindowProcW(Handle, Message, WParam, LParam);
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        case WM_SIZE:
            PlaceControls(LOWORD(LParam), HIWORD(LParam));
            return 0;
        case WM_GETMINMAXINFO: {
            auto* Limits = reinterpret_cast<MINMAXINFO*>(LParam);
            Limits->ptMinTrackSize = {Scaled(DesignedWidth - MostNarrowing), Scaled(DesignedHeight - MostShortening)};
            return 0;
        }
        case WM_ACTIVATE:
            // Focus comes back to the control that had it when the window
            // was left.
            if (LOWORD(WParam) == WA_INACTIVE) {
                if (HWND Focused = GetFocus(); Focused != nullptr && IsChild(Handle, Focused)) LastFocus = Focused;
            } else if (LastFocus != nullptr) {
                SetFocus(LastFocus);
            }
            return 0;
        case WM_DESTROY:
            Listening.Stop();
            KillTimer(Handle, BatchTimer);
            Handle = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(Handle, Message, WParam, LParam);
    }
}

void TForm1::OnCommand(int Id) {
    switch (Id) {
        case Button1Id:
            Button1Click();
            break;
        case KeepId:
            KeepListeningClick();
            break;
        case SaveId:
            SaveClick();
            break;
        case ClearId:
            ClearClick();
            break;
        case UsersId:
            ShowUsersDialog(Handle, Setup);
            SetFocus(Button1);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK TForm1::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        auto* Form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        Form->Handle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
    }
    auto* Form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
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
