#include "ui/Win32Form1.h"

#include <exception>

#include "ui/TrapLines.h"
#include "ui/WindowPlace.h"

namespace kerrowan {
namespace {

constexpr wchar_t ClassName[] = L"KerrowanForm1";
constexpr int Button1Id = 2;

std::wstring Widen(const std::string& Utf8) {
    if (Utf8.empty()) return {};
    const int Size = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Wide(static_cast<size_t>(Size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(), Size);
    return Wide;
}

HWND CreateControl(HWND Parent, DWORD ExStyle, const wchar_t* Kind, const wchar_t* Text, DWORD Style, RECT Place,
                   int Id, HFONT Font) {
    HWND Control = CreateWindowExW(ExStyle, Kind, Text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style, Place.left,
                                   Place.top, Place.right, Place.bottom, Parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Parent, GWLP_HINSTANCE)), nullptr);
    SendMessageW(Control, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Control;
}

// The busy state of one attempt, undone however the attempt ends: the
// button disabled and the wait cursor while the window cannot answer, then
// the clicks and keys that queued up meanwhile dropped, and the focus given
// back to the control that had it.
class BusyState {
public:
    BusyState(HWND Window, HWND Button, bool& Flag)
        : Window(Window), Button(Button), Flag(Flag), Focused(GetFocus()),
          Cursor(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
        Flag = true;
        EnableWindow(Button, FALSE);
        // Paint the disabled button before the wait blocks the loop.
        UpdateWindow(Window);
    }
    ~BusyState() {
        MSG Dropped;
        while (PeekMessageW(&Dropped, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        while (PeekMessageW(&Dropped, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        }
        EnableWindow(Button, TRUE);
        SetCursor(Cursor);
        if (Focused != nullptr && IsChild(Window, Focused)) SetFocus(Focused);
        Flag = false;
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    HWND Window;
    HWND Button;
    bool& Flag;
    HWND Focused;
    HCURSOR Cursor;
};

}  // namespace

TForm1::TForm1(HINSTANCE Instance) {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = &TForm1::WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName;
    RegisterClassExW(&Class);
    // The size is the outer one, frame included, as CreateWindowEx takes it.
    CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, L"Kerrowan", WS_OVERLAPPEDWINDOW, DesignedPlace.Left,
                    DesignedPlace.Top, DesignedWidth, DesignedHeight, nullptr, nullptr, Instance, this);
    // The designed place may lie partly off a small screen.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    if (Handle != nullptr && GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &Monitor)) {
        const RECT& Area = Monitor.rcWork;
        const TPlace Place = PlaceOnScreen(DesignedPlace, DesignedWidth, DesignedHeight, Area.left, Area.top,
                                           Area.right - Area.left, Area.bottom - Area.top);
        SetWindowPos(Handle, nullptr, Place.Left, Place.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

TForm1::~TForm1() {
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
        // Tab, Alt+R and the other dialog keys, as in any dialog.
        if (IsDialogMessageW(Handle, &Message)) continue;
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return static_cast<int>(Message.wParam);
}

void TForm1::CreateControls() {
    // "MS Sans Serif" 8 pt at 96 pixels per inch.
    Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    // Without ES_AUTOHSCROLL long lines wrap; no WS_VSCROLL or WS_HSCROLL.
    Memo1 = CreateControl(Handle, WS_EX_CLIENTEDGE, L"EDIT", L"", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                          RECT{8, 8, 513, 209}, 1, Font);
    // An edit control takes 32,767 characters unless told otherwise, and
    // would drop the lines of later attempts.
    SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);
    Button1 = CreateControl(Handle, 0, L"BUTTON", L"&Receive", BS_PUSHBUTTON, RECT{224, 272, 75, 25}, Button1Id,
                            Font);
    LastFocus = Memo1;
}

void TForm1::Button1Click() {
    if (Receiving) return;
    const BusyState Busy(Handle, Button1, Receiving);
    AppendLines(TrapLines(FetchAttempt()));
}

void TForm1::AppendLines(const std::vector<std::string>& Lines) {
    std::string Text;
    for (const std::string& Line : Lines) Text += (Text.empty() ? "" : "\r\n") + Line;
    const int End = GetWindowTextLengthW(Memo1);
    if (End > 0) Text.insert(0, "\r\n");
    SendMessageW(Memo1, EM_SETSEL, static_cast<WPARAM>(End), static_cast<LPARAM>(End));
    SendMessageW(Memo1, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Widen(Text).c_str()));
}

LRESULT TForm1::OnMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_COMMAND:
            if (LOWORD(WParam) == Button1Id && HIWORD(WParam) == BN_CLICKED) Button1Click();
            return 0;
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
            Handle = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(Handle, Message, WParam, LParam);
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
