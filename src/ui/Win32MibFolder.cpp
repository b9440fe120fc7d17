#include "ui/Win32MibFolder.h"

#include <string>

#include "desk/Desk.h"
#include "settings/PrivateFile.h"
#include "ui/Win32FileDialogs.h"
#include "ui/Win32Text.h"

namespace kerrowan {
void ShowMibFolder(HWND Owner, TDesk& Desk) {
    std::string Text;
    for (const std::string& Line : Desk.MibFiles().Summary()) Text += Line + "\r\n";
    Text += "\r\nYes: read another folder instead (choose any file in it).\r\nNo: read the default folder, " +
            PathText(SettingsFolder() / "mibs") + ".\r\nCancel: leave it as it is.";
    const int Answer = MessageBoxW(Owner, Widen(Text).c_str(), L"MIB folder", MB_YESNOCANCEL | MB_ICONINFORMATION);
    std::filesystem::path Folder;
    if (Answer == IDCANCEL || (Answer == IDYES && !ChooseFolder(Owner, Folder))) return;
    std::string Why;
    if (!Desk.UseMibFolder(Folder, Why))
        MessageBoxW(Owner, Widen("The folder was not remembered: " + Why).c_str(), L"MIB folder", MB_OK | MB_ICONWARNING);
}

}  // namespace kerrowan
