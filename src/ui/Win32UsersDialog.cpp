#include "ui/Win32UsersDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/Hex.h"
#include "settings/PrivateFile.h"
#include "users/UserSetup.h"
#include "ui/Win32Text.h"
#include "ui/windows/Resource.h"

namespace kerrowan {
namespace {

// The timers of the dialogs: a change tried again while another program
// holds the settings, and the look at the users changed elsewhere.
constexpr UINT_PTR RetryTimer = 1, LookTimer = 2;


struct TEditing {
    TUserSetup& Setup;
    size_t Index;
};

void FillBox(HWND Dialog, int Id, const std::vector<std::string>& Names, const std::string& Chosen) {
    for (const std::string& Name : Names) {
        const LRESULT At = SendDlgItemMessageW(Dialog, Id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(Name).c_str()));
        if (Chosen == Name) SendDlgItemMessageW(Dialog, Id, CB_SETCURSEL, static_cast<WPARAM>(At), 0);
    }
}

std::string BoxText(HWND Dialog, int Id) {
    const LRESULT At = SendDlgItemMessageW(Dialog, Id, CB_GETCURSEL, 0, 0);
    wchar_t Name[32] = L"";
    if (At >= 0 && SendDlgItemMessageW(Dialog, Id, CB_GETLBTEXTLEN, static_cast<WPARAM>(At), 0) < 32)
        SendDlgItemMessageW(Dialog, Id, CB_GETLBTEXT, static_cast<WPARAM>(At), reinterpret_cast<LPARAM>(Name));
    return Narrow(Name);
}

void StartEditor(HWND Dialog, const TEditing& Editing) {
    const bool Existing = Editing.Index < Editing.Setup.Users().size();
    const TUsmUser User = Existing ? Editing.Setup.Users()[Editing.Index] : TUsmUser{};
    SetWindowTextW(Dialog, Existing ? L"Edit SNMPv3 user" : L"Add SNMPv3 user");
    SetDlgItemTextW(Dialog, IDC_NAME, Widen(User.Name).c_str());
    if (!User.EngineId.empty()) SetDlgItemTextW(Dialog, IDC_ENGINE, Widen("0x" + HexRun(User.EngineId)).c_str());
    FillBox(Dialog, IDC_AUTH, AuthProtocolNames(), ProtocolName(User.Auth));
    FillBox(Dialog, IDC_PRIV, PrivProtocolNames(), ProtocolName(User.Priv));
    if (Existing)
        for (const int Id : {IDC_AUTHPASS, IDC_PRIVPASS})
            SendDlgItemMessageW(Dialog, Id, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"unchanged"));
}

// Nothing typed into a passphrase field outlives the editor.
void CloseEditor(HWND Dialog, INT_PTR Result) {
    for (const int Id : {IDC_AUTHPASS, IDC_PRIVPASS}) SetDlgItemTextW(Dialog, Id, L"");
    EndDialog(Dialog, Result);
}

INT_PTR CALLBACK EditorProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_INITDIALOG) {
        SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
        StartEditor(Dialog, *reinterpret_cast<TEditing*>(LParam));
        return TRUE;
    }
    auto* Editing = reinterpret_cast<TEditing*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    if (Editing == nullptr) return FALSE;
    // Tried again while another program holds the settings, unless cancelled.
    if (Message == WM_TIMER && WParam == RetryTimer) {
        KillTimer(Dialog, RetryTimer);
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    if (Message != WM_COMMAND) return FALSE;
    if (LOWORD(WParam) == IDCANCEL) {
        KillTimer(Dialog, RetryTimer);
        CloseEditor(Dialog, IDCANCEL);
    }
    if (LOWORD(WParam) != IDOK) return TRUE;
    const TUserInput Input{ControlText(Dialog, IDC_NAME),     ControlText(Dialog, IDC_ENGINE),
                           BoxText(Dialog, IDC_AUTH),         ControlText(Dialog, IDC_AUTHPASS),
                           BoxText(Dialog, IDC_PRIV),         ControlText(Dialog, IDC_PRIVPASS)};
    std::string Why;
    bool Busy = false;
    if (Editing->Setup.Save(Editing->Index, Input, Why, &Busy)) {
        CloseEditor(Dialog, IDOK);
        return TRUE;
    }
    SetDlgItemTextW(Dialog, IDC_PROBLEM, Widen(TUserSetup::Refusal("saved", Why, Busy)).c_str());
    if (Busy) SetTimer(Dialog, RetryTimer, TUserSetup::RetryMs, nullptr);
    return TRUE;
}

void Fill(HWND Dialog, const TUserSetup& Setup) {
    const LRESULT Chosen = SendDlgItemMessageW(Dialog, IDC_LIST, LB_GETCURSEL, 0, 0);
    // The users' generation shown, for the look at what changed elsewhere.
    SetPropW(Dialog, L"KerrowanShown", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Setup.Generation())));
    SendDlgItemMessageW(Dialog, IDC_LIST, LB_RESETCONTENT, 0, 0);
    for (const TUsmUser& User : Setup.Users())
        SendDlgItemMessageW(Dialog, IDC_LIST, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(Widen(TUserSetup::Summary(User)).c_str()));
    const LRESULT Count = SendDlgItemMessageW(Dialog, IDC_LIST, LB_GETCOUNT, 0, 0);
    SendDlgItemMessageW(Dialog, IDC_LIST, LB_SETCURSEL, static_cast<WPARAM>(std::clamp<LRESULT>(Chosen, 0, Count - 1)), 0);
}

void StartList(HWND Dialog, const TUserSetup& Setup) {
    SetDlgItemTextW(Dialog, IDC_WHERE,
                    Widen("Traps and informs of these users are verified and decrypted. Only the keys made from their "
                          "passphrases are stored, in " + PathText(SettingsFolder() / "snmpv3-users") +
                          ", protected for you alone.")
                        .c_str());
    SetDlgItemTextW(Dialog, IDC_PROBLEM, Widen(Setup.Problem()).c_str());
    // A file that is not ours is left as it is: nothing here may change it.
    for (const int Id : {IDC_ADD, IDC_EDIT, IDC_REMOVE}) EnableWindow(GetDlgItem(Dialog, Id), Setup.Problem().empty());
    Fill(Dialog, Setup);
    // Users added or removed elsewhere meanwhile (a terminal, another window) show.
    SetTimer(Dialog, LookTimer, TUserSetup::LookMs, nullptr);
}

void Edit(HWND Dialog, TUserSetup& Setup, size_t Index) {
    TEditing Editing{Setup, Index};
    if (DialogBoxParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Dialog, GWLP_HINSTANCE)),
                        MAKEINTRESOURCEW(IDD_USER), Dialog, EditorProc, reinterpret_cast<LPARAM>(&Editing)) == IDOK)
        Fill(Dialog, Setup);
}

INT_PTR CALLBACK ListProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_INITDIALOG) {
        SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
        StartList(Dialog, *reinterpret_cast<TUserSetup*>(LParam));
        return TRUE;
    }
    auto* Setup = reinterpret_cast<TUserSetup*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    if (Setup == nullptr) return FALSE;
    if (Message == WM_TIMER && WParam == LookTimer) {
        const auto Shown = reinterpret_cast<uintptr_t>(GetPropW(Dialog, L"KerrowanShown"));
        if (static_cast<uintptr_t>(Setup->Generation()) != Shown) Fill(Dialog, *Setup);
        return TRUE;
    }
    if (Message == WM_TIMER && WParam == RetryTimer) {
        KillTimer(Dialog, RetryTimer);
        PostMessageW(Dialog, WM_COMMAND, IDC_REMOVE, 0);
        return TRUE;
    }
    if (Message == WM_DESTROY) {
        KillTimer(Dialog, LookTimer);
        KillTimer(Dialog, RetryTimer);
        RemovePropW(Dialog, L"KerrowanShown");
        return FALSE;
    }
    if (Message != WM_COMMAND) return FALSE;
    const LRESULT Chosen = SendDlgItemMessageW(Dialog, IDC_LIST, LB_GETCURSEL, 0, 0);
    switch (LOWORD(WParam)) {
        case IDC_ADD: Edit(Dialog, *Setup, Setup->Users().size()); break;
        case IDC_LIST:
            if (HIWORD(WParam) != LBN_DBLCLK) break;
            [[fallthrough]];
        case IDC_EDIT:
            if (Chosen >= 0) Edit(Dialog, *Setup, static_cast<size_t>(Chosen));
            break;
        case IDC_REMOVE: {
            std::string Why;
            bool Busy = false;
            if (Chosen >= 0 && !Setup->Remove(static_cast<size_t>(Chosen), Why, &Busy)) {
                SetDlgItemTextW(Dialog, IDC_PROBLEM, Widen(TUserSetup::Refusal("removed", Why, Busy)).c_str());
                if (Busy) SetTimer(Dialog, RetryTimer, TUserSetup::RetryMs, nullptr);
                break;
            }
            SetDlgItemTextW(Dialog, IDC_PROBLEM, L"");
            Fill(Dialog, *Setup);
            break;
        }
        case IDCANCEL: EndDialog(Dialog, IDCANCEL); break;
        default: break;
    }
    return TRUE;
}

}  // namespace

void ShowUsersDialog(HWND Owner, TUserSetup& Setup) {
    DialogBoxParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Owner, GWLP_HINSTANCE)), MAKEINTRESOURCEW(IDD_USERS),
                    Owner, ListProc, reinterpret_cast<LPARAM>(&Setup));
}

}  // namespace kerrowan
