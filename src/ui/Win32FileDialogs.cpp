#include "ui/Win32FileDialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <string>

namespace kerrowan {

namespace {

// StartIn, or the user's documents folder when empty.
std::wstring StartFolder(const std::filesystem::path& StartIn) {
    std::wstring Folder = StartIn.wstring();
    if (Folder.empty()) {
        wchar_t Documents[MAX_PATH] = L"";
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Documents) == S_OK) Folder = Documents;
    }
    return Folder;
}

}  // namespace

bool AskSavePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    const std::wstring Folder = StartFolder(StartIn);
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
    Dialog.lpstrInitialDir = Folder.empty() ? nullptr : Folder.c_str();
    Dialog.lpstrTitle = L"Save the record";
    Dialog.lpstrDefExt = L"txt";
    Dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&Dialog)) return false;
    Path = File.c_str();
    CaptureChosen = Dialog.nFilterIndex == 2;
    return true;
}

bool AskCapturePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path) {
    const std::wstring Folder = StartFolder(StartIn);
    std::wstring File(MAX_PATH * 4, L'\0');
    OPENFILENAMEW Dialog{};
    Dialog.lStructSize = sizeof Dialog;
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = L"Captures (*.pcap, *.pcapng, *.cap)\0*.pcap;*.pcapng;*.cap;*.dmp\0Any file\0*.*\0";
    Dialog.nFilterIndex = 1;
    Dialog.lpstrFile = File.data();
    Dialog.nMaxFile = static_cast<DWORD>(File.size());
    Dialog.lpstrInitialDir = Folder.empty() ? nullptr : Folder.c_str();
    Dialog.lpstrTitle = L"Open a capture";
    Dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetOpenFileNameW(&Dialog)) return false;
    Path = File.c_str();
    return true;
}

bool ChooseFolder(HWND Owner, std::filesystem::path& Folder) {
    std::wstring File(MAX_PATH * 4, L'\0');
    OPENFILENAMEW Dialog{};
    Dialog.lStructSize = sizeof Dialog;
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = L"MIB files\0*.*\0";
    Dialog.lpstrFile = File.data();
    Dialog.nMaxFile = static_cast<DWORD>(File.size());
    Dialog.lpstrTitle = L"Any file in the folder of your MIB files";
    Dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetOpenFileNameW(&Dialog)) return false;
    Folder = std::filesystem::path(File.c_str()).parent_path();
    return true;
}

}  // namespace kerrowan
