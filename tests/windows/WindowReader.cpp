// Works Kerrowan's Windows window from outside, as a person would, for the
// window test: finds it by its caption, presses its button with the mouse or
// with Alt+R through the system's input queue, and reads its text area back
// with WM_GETTEXT. Nothing in the shipped program helps it.
// Usage: WindowReader wait | click | alt-r | lines | focus
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HWND FindForm() {
    for (int Try = 0; Try < 200; ++Try) {
        if (HWND Form = FindWindowW(nullptr, L"Kerrowan"); Form != nullptr && IsWindowVisible(Form)) return Form;
        Sleep(50);
    }
    return nullptr;
}

HWND Child(HWND Form, const wchar_t* Kind) { return FindWindowExW(Form, nullptr, Kind, nullptr); }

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

// The text area's lines as UTF-8, one a line; fails when the window does
// not answer within the time, which a busy window may not.
bool PrintLines(HWND Memo) {
    DWORD_PTR Length = 0;
    if (!SendMessageTimeoutW(Memo, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &Length)) return false;
    std::wstring Text(Length + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (!SendMessageTimeoutW(Memo, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()), SMTO_ABORTIFHUNG,
                             2000, &Copied))
        return false;
    Text.resize(Copied);
    std::string Utf8(static_cast<size_t>(Copied) * 4, '\0');
    Utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                                        Utf8.data(), static_cast<int>(Utf8.size()), nullptr, nullptr)));
    std::string Lines;
    for (const char C : Utf8)
        if (C != '\r') Lines += C;
    if (!Lines.empty()) Lines += '\n';
    std::fwrite(Lines.data(), 1, Lines.size(), stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string Command = argc > 1 ? argv[1] : "";
    HWND Form = FindForm();
    if (Form == nullptr) {
        std::fprintf(stderr, "no window called Kerrowan\n");
        return 2;
    }
    HWND Memo = Child(Form, L"Edit");
    HWND Button = Child(Form, L"Button");
    if (Memo == nullptr || Button == nullptr) {
        std::fprintf(stderr, "the window has no text area or no button\n");
        return 2;
    }
    if (Command == "wait") return 0;
    if (Command == "lines") return PrintLines(Memo) ? 0 : 1;
    if (Command == "focus") {
        // Which control the window's keyboard input goes to.
        GUITHREADINFO Info{};
        Info.cbSize = sizeof Info;
        GetGUIThreadInfo(GetWindowThreadProcessId(Form, nullptr), &Info);
        std::puts(Info.hwndFocus == Memo ? "Memo1" : Info.hwndFocus == Button ? "Button1" : "other");
        return 0;
    }
    SetForegroundWindow(Form);
    Sleep(200);
    if (Command == "click") {
        Click(Button);
    } else if (Command == "alt-r") {
        Send({Key(VK_MENU, false), Key('R', false), Key('R', true), Key(VK_MENU, true)});
    } else {
        std::fprintf(stderr, "usage: WindowReader wait | click | alt-r | lines | focus\n");
        return 2;
    }
    return 0;
}
