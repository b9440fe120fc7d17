// Works Kerrowan's Windows window from outside, as a person would, for the
// window test: finds it by its window class, presses its buttons with the
// mouse or keys through the system's input queue, types into its record, and
// reads the record back: its text with WM_GETTEXT, its rows with
// EM_LINEINDEX and EM_POSFROMCHAR, its selection with EM_GETSEL. Nothing in
// the shipped program helps it.
// The list of datagrams it reads by its item count, the chosen datagram's
// lines and item by their controls' texts, and what Copy put on the
// clipboard.
// Usage: WindowReader wait | click | keep | clear | ctrl-z | alt-r | space |
//        return | lines | rows | view | buttons | focus | title | size |
//        enlarge | type | select-all | add-user | save WINDOWS-PATH |
//        ctrl-d | list | filter [TEXT] | fold | choose-last | alt-b | detail |
//        copy-rows | copy-record
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// By its class, since its caption says when it listens.
HWND FindForm() {
    for (int Try = 0; Try < 200; ++Try) {
        if (HWND Form = FindWindowW(L"KerrowanForm1", nullptr); Form != nullptr && IsWindowVisible(Form)) return Form;
        Sleep(50);
    }
    return nullptr;
}

void Send(std::vector<INPUT> Inputs) { SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT)); }

INPUT Key(WORD VirtualKey, bool Up) {
    INPUT Input{};
    Input.type = INPUT_KEYBOARD;
    Input.ki.wVk = VirtualKey;
    Input.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    return Input;
}

INPUT Mouse(DWORD Flags) {
    INPUT Input{};
    Input.type = INPUT_MOUSE;
    Input.mi.dwFlags = Flags;
    return Input;
}

void Click(HWND Button) {
    RECT Place{};
    GetWindowRect(Button, &Place);
    SetCursorPos((Place.left + Place.right) / 2, (Place.top + Place.bottom) / 2);
    Send({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)});
}

// Pressed with the keys Held held down, then a moment for the window to take it.
void Keys(std::vector<WORD> Held, WORD Pressed) {
    std::vector<INPUT> Inputs;
    for (const WORD Down : Held) Inputs.push_back(Key(Down, false));
    Inputs.push_back(Key(Pressed, false));
    Inputs.push_back(Key(Pressed, true));
    for (auto Up = Held.rbegin(); Up != Held.rend(); ++Up) Inputs.push_back(Key(*Up, true));
    Send(Inputs);
    Sleep(100);
}

// The record's text, its paragraphs ended by CR alone as the control counts
// them; false when the window does not answer within the time, which a busy
// window may not.
bool RecordText(HWND Memo, std::wstring& Text) {
    DWORD_PTR Length = 0;
    if (!SendMessageTimeoutW(Memo, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &Length)) return false;
    std::wstring All(Length + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (!SendMessageTimeoutW(Memo, WM_GETTEXT, All.size(), reinterpret_cast<LPARAM>(All.data()), SMTO_ABORTIFHUNG,
                             2000, &Copied))
        return false;
    All.resize(Copied);
    Text.clear();
    for (const wchar_t C : All)
        if (C != L'\n') Text += C;
    return true;
}

std::string Utf8Of(const std::wstring& Text) {
    std::string Utf8(Text.size() * 4, '\0');
    Utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                                        Utf8.data(), static_cast<int>(Utf8.size()), nullptr, nullptr)));
    return Utf8;
}

// Types Text as a person would, a character at a time.
void Type(const std::wstring& Text) {
    for (const wchar_t C : Text) {
        INPUT Down{};
        Down.type = INPUT_KEYBOARD;
        Down.ki.wScan = C;
        Down.ki.dwFlags = KEYEVENTF_UNICODE;
        INPUT Up = Down;
        Up.ki.dwFlags |= KEYEVENTF_KEYUP;
        Send({Down, Up});
    }
    Sleep(100);
}

// Waits up to Seconds for Ready; whether it came.
template <typename TReady>
bool AwaitFor(int Seconds, TReady Ready) {
    for (int Try = 0; Try < Seconds * 20; ++Try) {
        if (Ready()) return true;
        Sleep(50);
    }
    return Ready();
}

// The dialog titled Title once it shows, or null after Seconds (a common
// dialog is slow to come under an emulated Wine).
HWND AwaitDialog(const wchar_t* Title, int Seconds = 10) {
    HWND Dialog = nullptr;
    AwaitFor(Seconds, [&] {
        Dialog = FindWindowW(L"#32770", Title);
        return Dialog != nullptr && IsWindowVisible(Dialog);
    });
    return Dialog != nullptr && IsWindowVisible(Dialog) ? Dialog : nullptr;
}

// Sets up the user win-user (SHA-256, AES) from the keyboard alone, from
// Alt+U on, once the window takes input again after a press; prints the
// users list's first line, and closes the list.
bool AddUser(HWND Form) {
    for (int Try = 0; Try < 200 && !IsWindowEnabled(GetDlgItem(Form, 4)); ++Try) Sleep(50);
    Keys({VK_MENU}, 'U');
    HWND Users = AwaitDialog(L"SNMPv3 users");
    if (Users == nullptr) return false;
    Keys({VK_MENU}, 'A');
    HWND Editor = AwaitDialog(L"Add SNMPv3 user");
    if (Editor == nullptr) return false;
    Type(L"win-user");
    // Down through none, MD5, SHA, SHA-224 to SHA-256; then none, DES to AES.
    Keys({VK_MENU}, 'A');
    for (int Step = 0; Step < 4; ++Step) Keys({}, VK_DOWN);
    Keys({VK_MENU}, 'P');
    Type(L"auth-passphrase");
    Keys({VK_MENU}, 'R');
    for (int Step = 0; Step < 2; ++Step) Keys({}, VK_DOWN);
    Keys({VK_MENU}, 'S');
    Type(L"priv-passphrase");
    Keys({}, VK_RETURN);
    for (int Try = 0; Try < 200 && IsWindow(Editor); ++Try) Sleep(50);
    if (IsWindow(Editor)) return false;
    HWND List = GetDlgItem(Users, 1002);
    const LRESULT Length = SendMessageW(List, LB_GETTEXTLEN, 0, 0);
    std::wstring First(Length > 0 ? static_cast<size_t>(Length) + 1 : 1, L'\0');
    if (Length > 0) SendMessageW(List, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(First.data()));
    First.resize(Length > 0 ? static_cast<size_t>(Length) : 0);
    std::printf("%s\n", Utf8Of(First).c_str());
    Keys({}, VK_ESCAPE);
    return true;
}

// The record's lines as UTF-8, one a line.
bool PrintLines(HWND Memo) {
    std::wstring Text;
    if (!RecordText(Memo, Text)) return false;
    const std::string Utf8 = Utf8Of(Text);
    std::string Lines;
    for (const char C : Utf8) Lines += C == '\r' ? '\n' : C;
    if (!Lines.empty()) Lines += '\n';
    std::fwrite(Lines.data(), 1, Lines.size(), stdout);
    return true;
}

// Every row the record shows, as "line X Y" for a line's first row and
// "wrapped X Y" for a row it wrapped onto, X being where the row starts and
// Y where its last character does; then "width W", the record's inside. The
// positions come in EM_POSFROMCHAR's edit-control form (character index in,
// coordinates out), which needs no memory of the window's process.
bool PrintRows(HWND Memo) {
    std::wstring Text;
    if (!RecordText(Memo, Text)) return false;
    const auto Left = [Memo](LRESULT Character) {
        return static_cast<short>(LOWORD(SendMessageW(Memo, EM_POSFROMCHAR, static_cast<WPARAM>(Character), 0)));
    };
    const LRESULT Rows = SendMessageW(Memo, EM_GETLINECOUNT, 0, 0);
    for (LRESULT Row = 0; Row < Rows; ++Row) {
        const LRESULT Start = SendMessageW(Memo, EM_LINEINDEX, static_cast<WPARAM>(Row), 0);
        const LRESULT Next = Row + 1 < Rows ? SendMessageW(Memo, EM_LINEINDEX, static_cast<WPARAM>(Row + 1), 0)
                                            : static_cast<LRESULT>(Text.size());
        const bool First = Start == 0 || (Start <= static_cast<LRESULT>(Text.size()) && Text[Start - 1] == L'\r');
        std::printf("%s %d %d\n", First ? "line" : "wrapped", Left(Start), Left(std::max(Start, Next - 1)));
    }
    RECT Client{};
    GetClientRect(Memo, &Client);
    std::printf("width %ld\n", Client.right);
    return true;
}

// Whether the record shows its scroll bar, and where its last row lies:
// "scroll bar shown, last row from TOP to BOTTOM of HEIGHT", a row's height
// taken as the distance from the row before it.
bool PrintView(HWND Memo) {
    std::wstring Text;
    if (!RecordText(Memo, Text)) return false;
    // The control shows and hides its bar by its own style, which another
    // process can read (GetScrollBarInfo it cannot, under Wine).
    const bool Shown = (GetWindowLongW(Memo, GWL_STYLE) & WS_VSCROLL) != 0;
    RECT Client{};
    GetClientRect(Memo, &Client);
    const LRESULT Rows = SendMessageW(Memo, EM_GETLINECOUNT, 0, 0);
    const auto RowTop = [Memo](LRESULT Row) {
        const LRESULT Start = SendMessageW(Memo, EM_LINEINDEX, static_cast<WPARAM>(Row), 0);
        return static_cast<int>(static_cast<short>(HIWORD(SendMessageW(Memo, EM_POSFROMCHAR, static_cast<WPARAM>(Start), 0))));
    };
    const int Last = RowTop(Rows - 1), Height = Rows > 1 ? Last - RowTop(Rows - 2) : 0;
    std::printf("scroll bar %s, last row from %d to %d of %ld\n", Shown ? "shown" : "hidden", Last, Last + Height,
                Client.bottom);
    return true;
}

// The buttons below the record, each as its text and whether it is enabled.
void PrintButtons(HWND Form) {
    for (const int Id : {4, 5, 2, 6, 3}) {
        HWND Button = GetDlgItem(Form, Id);
        wchar_t Text[64] = L"";
        GetWindowTextW(Button, Text, 64);
        std::printf("%s%ls%s", Id == 4 ? "" : ", ", Text, IsWindowEnabled(Button) ? "" : " (disabled)");
    }
    std::printf("\n");
}

// The window that has the keyboard in Thread, and its text.
HWND Focused(DWORD Thread) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    return GetGUIThreadInfo(Thread, &Info) ? Info.hwndFocus : nullptr;
}
std::wstring TextOf(HWND Window) {
    wchar_t Text[4096] = L"";
    if (Window != nullptr) SendMessageTimeoutW(Window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(Text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return Text;
}

// The list's controls, by the identifiers the window gives them.
constexpr int FilterId = 7, ListId = 22, LinesId = 24, ItemLineId = 27;

// Tabs through the window until Target has the keyboard; whether it came.
bool TabTo(HWND Form, HWND Target) {
    const DWORD Thread = GetWindowThreadProcessId(Form, nullptr);
    for (int Step = 0; Step < 40 && Focused(Thread) != Target; ++Step) Keys({}, VK_TAB);
    return Focused(Thread) == Target;
}

// What the clipboard holds as text, its line ends made LF.
bool PrintClipboard() {
    std::wstring Text;
    for (int Try = 0; Try < 40 && !OpenClipboard(nullptr); ++Try) Sleep(50);
    if (HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* Held = static_cast<const wchar_t*>(GlobalLock(Data))) {
            Text = Held;
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    std::wstring Lines;
    for (const wchar_t C : Text)
        if (C != L'\r') Lines += C;
    const std::string Utf8 = Utf8Of(Lines);
    std::fwrite(Utf8.data(), 1, Utf8.size(), stdout);
    if (!Utf8.empty() && Utf8.back() != '\n') std::printf("\n");
    return true;
}

// Saves the record through the program's Save dialog, typing Path as its
// name once the dialog's own name field has the keyboard, and pressing
// Return once the field holds all of it.
bool Save(HWND Form, const std::wstring& Path) {
    Click(GetDlgItem(Form, 6));
    HWND Dialog = AwaitDialog(L"Save the record", 60);
    if (Dialog == nullptr) {
        std::fprintf(stderr, "the Save dialog did not open\n");
        return false;
    }
    const DWORD Thread = GetWindowThreadProcessId(Dialog, nullptr);
    if (!AwaitFor(60, [&] { return IsChild(Dialog, Focused(Thread)); })) {
        std::fprintf(stderr, "the Save dialog's name field never had the keyboard\n");
        return false;
    }
    Keys({VK_CONTROL}, 'A');
    Type(Path);
    if (!AwaitFor(30, [&] { return TextOf(Focused(Thread)) == Path; })) {
        std::fprintf(stderr, "the Save dialog's name field holds \"%ls\", not what was typed\n", TextOf(Focused(Thread)).c_str());
        return false;
    }
    Keys({}, VK_RETURN);
    // The file is written off the window's thread once the dialog closed,
    // under a name of its own, and renamed to the one chosen when whole:
    // saved once that name is there.
    const auto Written = [&Path] { return GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    if (AwaitFor(60, [&] { return !IsWindow(Dialog) && Written(); })) return true;
    // Most likely a message box of the dialog's or the window's, saying why.
    HWND Box = GetAncestor(Focused(Thread), GA_ROOT);
    std::fprintf(stderr, "%s; \"%ls\" says:", IsWindow(Dialog) ? "the Save dialog stayed open" : "nothing was saved",
                 TextOf(Box).c_str());
    for (HWND Child = GetWindow(Box, GW_CHILD); Child != nullptr; Child = GetWindow(Child, GW_HWNDNEXT))
        std::fprintf(stderr, " \"%ls\"", TextOf(Child).c_str());
    std::fprintf(stderr, "\n");
    return false;
}

// Opens "MIB folder..." from the window's own menu, prints what its box
// says, and closes it with Cancel.
bool PrintMibFolder(HWND Form) {
    PostMessageW(Form, WM_SYSCOMMAND, 0x0010, 0);
    HWND Box = AwaitDialog(L"MIB folder", 60);
    if (Box == nullptr) return false;
    // A message box's text is its static control of ID 0xFFFF.
    std::printf("%ls\n", TextOf(GetDlgItem(Box, 0xFFFF)).c_str());
    PostMessageW(Box, WM_COMMAND, IDCANCEL, 0);
    return AwaitFor(60, [Box] { return !IsWindow(Box); });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Command = argc > 1 ? argv[1] : "";
    HWND Form = FindForm();
    if (Form == nullptr) {
        std::fprintf(stderr, "no window called Kerrowan\n");
        return 2;
    }
    // The controls by their identifiers: the record, Receive, Clear.
    HWND Memo = GetDlgItem(Form, 1);
    HWND Button = GetDlgItem(Form, 2);
    HWND Clear = GetDlgItem(Form, 3);
    if (Memo == nullptr || Button == nullptr || Clear == nullptr) {
        std::fprintf(stderr, "the window lacks its record or a button\n");
        return 2;
    }
    if (Command == "wait") return 0;
    if (Command == "lines") return PrintLines(Memo) ? 0 : 1;
    if (Command == "mibs") return PrintMibFolder(Form) ? 0 : 1;
    if (Command == "rows") return PrintRows(Memo) ? 0 : 1;
    if (Command == "view") return PrintView(Memo) ? 0 : 1;
    if (Command == "buttons") {
        PrintButtons(Form);
        return 0;
    }
    if (Command == "title") {
        // The caption, and whether the window answers at once.
        wchar_t Caption[256] = L"";
        GetWindowTextW(Form, Caption, 256);
        DWORD_PTR Ignored = 0;
        const bool Answers = SendMessageTimeoutW(Form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &Ignored) != 0;
        std::printf("%ls (%s)\n", Caption, Answers ? "answering" : "not answering");
        return 0;
    }
    if (Command == "enlarge") {
        // As a user drags the window larger: to 1000 x 700, then its places.
        SetWindowPos(Form, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
        RECT Record{}, Receive{}, Other{};
        GetWindowRect(Memo, &Record);
        GetWindowRect(Button, &Receive);
        GetWindowRect(Clear, &Other);
        const bool Centred = std::abs((Receive.left + Receive.right) - (Record.left + Record.right)) <= 16;
        // Every button of the row below the record, none over another.
        std::vector<RECT> Row;
        for (const int Id : {2, 3, 4, 5, 6}) {
            RECT Place{};
            GetWindowRect(GetDlgItem(Form, Id), &Place);
            Row.push_back(Place);
        }
        bool Apart = true, Below = true;
        for (size_t A = 0; A < Row.size(); ++A) {
            Below = Below && Row[A].top > Record.bottom;
            for (size_t B = A + 1; B < Row.size(); ++B) {
                RECT Both{};
                Apart = Apart && !IntersectRect(&Both, &Row[A], &Row[B]);
            }
        }
        std::printf("record %ld x %ld, Receive %s, the buttons %s and %s the record, Clear %s\n",
                    Record.right - Record.left, Record.bottom - Record.top, Centred ? "centred" : "off centre",
                    Apart ? "apart" : "overlapping", Below ? "below" : "not all below",
                    Other.right == Record.right ? "at its right edge" : "elsewhere");
        return 0;
    }
    if (Command == "size") {
        // The window's outer size and its record's and button's places in it.
        RECT Outer{}, Record{}, Receive{};
        GetWindowRect(Form, &Outer);
        GetWindowRect(Memo, &Record);
        GetWindowRect(Button, &Receive);
        std::printf("window %ld x %ld, record %ld x %ld, button %ld x %ld\n", Outer.right - Outer.left,
                    Outer.bottom - Outer.top, Record.right - Record.left, Record.bottom - Record.top,
                    Receive.right - Receive.left, Receive.bottom - Receive.top);
        return 0;
    }
    if (Command == "focus") {
        // Which control the window's keyboard input goes to.
        GUITHREADINFO Info{};
        Info.cbSize = sizeof Info;
        GetGUIThreadInfo(GetWindowThreadProcessId(Form, nullptr), &Info);
        std::puts(Info.hwndFocus == Memo     ? "Memo1"
                  : Info.hwndFocus == Button ? "Button1"
                  : Info.hwndFocus == Clear  ? "Clear"
                                             : "other");
        return 0;
    }
    HWND List = GetDlgItem(Form, ListId);
    if (Command == "list") {
        // Whether the list is shown, its rows, and the window's size and place.
        RECT Outer{};
        GetWindowRect(Form, &Outer);
        std::printf("list %s, %ld rows, window %ldx%ld+%ld+%ld\n", IsWindowVisible(List) ? "shown" : "hidden",
                    static_cast<long>(SendMessageW(List, LVM_GETITEMCOUNT, 0, 0)), Outer.right - Outer.left,
                    Outer.bottom - Outer.top, Outer.left, Outer.top);
        return 0;
    }
    if (Command == "detail") {
        // The chosen datagram's lines, then its chosen item's line.
        std::wstring Lines = TextOf(GetDlgItem(Form, LinesId)), Plain;
        for (const wchar_t C : Lines)
            if (C != L'\r') Plain += C;
        std::printf("%s\nitem: %s\n", Utf8Of(Plain).c_str(), Utf8Of(TextOf(GetDlgItem(Form, ItemLineId))).c_str());
        return 0;
    }
    SetForegroundWindow(Form);
    Sleep(200);
    if (Command == "click") {
        Click(Button);
    } else if (Command == "keep") {
        Click(GetDlgItem(Form, 5));
    } else if (Command == "clear") {
        Click(Clear);
    } else if (Command == "ctrl-z") {
        Keys({VK_CONTROL}, 'Z');
    } else if (Command == "save" && argc > 2) {
        const std::string Path = argv[2];
        return Save(Form, std::wstring(Path.begin(), Path.end())) ? 0 : 1;
    } else if (Command == "alt-b") {
        Keys({VK_MENU}, 'B');
    } else if (Command == "alt-r") {
        Keys({VK_MENU}, 'R');
    } else if (Command == "space") {
        Keys({}, VK_SPACE);
    } else if (Command == "return") {
        Keys({}, VK_RETURN);
    } else if (Command == "type") {
        // Into the record: a word, then every key that could take lines away.
        Click(Memo);
        for (const WORD Letter : std::vector<WORD>{'H', 'I', VK_SPACE, VK_RETURN, VK_BACK, VK_DELETE}) Keys({}, Letter);
        for (const WORD Letter : std::vector<WORD>{'Z', 'V', 'X'}) Keys({VK_CONTROL}, Letter);
    } else if (Command == "ctrl-d") {
        Keys({VK_CONTROL}, 'D');
    } else if (Command == "filter") {
        // Ctrl+F, then the text typed over what the box held, or deleted.
        Keys({VK_CONTROL}, 'F');
        const std::string Text = argc > 2 ? argv[2] : "";
        if (Text.empty()) Keys({}, VK_BACK);
        else Type(std::wstring(Text.begin(), Text.end()));
        Sleep(300);
        std::printf("filter: %s\n", Utf8Of(TextOf(GetDlgItem(Form, FilterId))).c_str());
    } else if (Command == "fold") {
        Keys({VK_MENU}, 'D');
    } else if (Command == "choose-last") {
        if (!TabTo(Form, List)) return 1;
        Keys({VK_CONTROL}, VK_END);
    } else if (Command == "copy-rows") {
        // Every row of the list, copied from it.
        if (!TabTo(Form, List)) return 1;
        Keys({VK_CONTROL}, 'A');
        Keys({VK_CONTROL}, 'C');
        return PrintClipboard() ? 0 : 1;
    } else if (Command == "copy-record") {
        // Ctrl+A and Ctrl+C with the keyboard on Receive.
        if (!TabTo(Form, Button)) return 1;
        Keys({VK_CONTROL}, 'A');
        Keys({VK_CONTROL}, 'C');
        return PrintClipboard() ? 0 : 1;
    } else if (Command == "add-user") {
        return AddUser(Form) ? 0 : 1;
    } else if (Command == "select-all") {
        // Ctrl+A in the record; says whether all of it is selected then.
        Click(Memo);
        Keys({VK_CONTROL}, 'A');
        std::wstring Text;
        if (!RecordText(Memo, Text)) return 1;
        const LRESULT Packed = SendMessageW(Memo, EM_GETSEL, 0, 0);
        const bool All = LOWORD(Packed) == 0 && HIWORD(Packed) >= Text.size();
        std::printf("%s (%u to %u of %zu)\n", All ? "all" : "part", LOWORD(Packed), HIWORD(Packed), Text.size());
    } else {
        std::fprintf(stderr, "usage: WindowReader wait | click | keep | clear | ctrl-z | alt-r | space | return | lines | "
                             "rows | view | buttons | focus | title | size | enlarge | type | select-all | add-user | "
                             "save WINDOWS-PATH | ctrl-d | list | filter [TEXT] | fold | choose-last | alt-b | detail | "
                             "copy-rows | copy-record\n");
        return 2;
    }
    return 0;
}
