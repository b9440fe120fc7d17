#include "ui/Win32PortDialog.h"

#include <string>

#include "snmp/Place.h"
#include "ui/Win32Text.h"
#include "ui/windows/Resource.h"

namespace kerrowan {
namespace {

struct TAsked {
    uint16_t Now;
    uint16_t Chosen = 0;
};

INT_PTR CALLBACK PortProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
    auto* Asked = reinterpret_cast<TAsked*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    switch (Message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(Dialog, DWLP_USER, LParam);
            Asked = reinterpret_cast<TAsked*>(LParam);
            SetDlgItemTextW(Dialog, IDC_PORT, std::to_wstring(Asked->Now).c_str());
            SendDlgItemMessageW(Dialog, IDC_PORT, EM_SETSEL, 0, -1);
            SetFocus(GetDlgItem(Dialog, IDC_PORT));
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(WParam) == IDOK) {
                const uint16_t Port = PortNumber(ControlText(Dialog, IDC_PORT));
                if (Port == 0) {
                    MessageBoxW(Dialog, L"Give a port number from 1 to 65535.", L"Listen on port", MB_OK | MB_ICONWARNING);
                    return TRUE;
                }
                Asked->Chosen = Port;
                EndDialog(Dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(WParam) == IDCANCEL) {
                EndDialog(Dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

bool AskPortNumber(HWND Owner, uint16_t Now, uint16_t& Chosen) {
    TAsked Asked{Now};
    const INT_PTR Answer =
        DialogBoxParamW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Owner, GWLP_HINSTANCE)), MAKEINTRESOURCEW(IDD_PORT), Owner,
                        &PortProc, reinterpret_cast<LPARAM>(&Asked));
    if (Answer != IDOK) return false;
    Chosen = Asked.Chosen;
    return true;
}

}  // namespace kerrowan
