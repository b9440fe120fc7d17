/*
 * Asks the user for a path through the Windows common file dialogs: where to save the record,
 * which capture to open, and which folder holds the MIB files. All three fill a buffer of their
 * own through the description made by DialogOf. They return false when the dialog gives no file,
 * and then leave the caller's variables as they were.
 */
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
        // If the lookup fails, Folder stays empty and the dialog picks where to start.
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Documents) == S_OK) Folder = Documents;
    }
    return Folder;
}

// A common file dialog's description: Owner's, File the room for the name
// chosen (and the name suggested), starting in Folder when it is not empty.
OPENFILENAMEW DialogOf(HWND Owner, std::wstring& File, const std::wstring& Folder, const wchar_t* Filter,
                       const wchar_t* Title, DWORD Flags) {
    // The result points into File and Folder without copying them, so both must stay alive and
    // unresized until the dialog has returned.
    OPENFILENAMEW Dialog{};
    Dialog.lStructSize = sizeof Dialog;
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = Filter;
    Dialog.nFilterIndex = 1;
    Dialog.lpstrFile = File.data();
    // Counted in characters, not bytes, the ending zero included.
    Dialog.nMaxFile = static_cast<DWORD>(File.size());
    Dialog.lpstrInitialDir = Folder.empty() ? nullptr : Folder.c_str();
    Dialog.lpstrTitle = Title;
    Dialog.Flags = Flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    return Dialog;
}

}  // namespace

bool AskSavePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen) {
    const std::wstring Folder = StartFolder(StartIn);
    std::wstring File(MAX_PATH * 4, L'\0');
    const std::wstring Suggested = L"kerrowan-record.txt";
    // copy() writes no ending zero; the zeros that File was filled with supply it.
    Suggested.copy(File.data(), Suggested.size());
    OPENFILENAMEW Dialog = DialogOf(Owner, File, Folder, L"Text (*.txt)\0*.txt\0Capture of the datagrams (*.pcap)\0*.pcap\0",
                                    L"Save the record", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    Dialog.lpstrDefExt = L"txt";
    if (!GetSaveFileNameW(&Dialog)) return false;
    // Taken up to the first zero: the whole string would bring the unused rest of the buffer into
    // the path.
    Path = File.c_str();
    // Filters count from 1, so 2 is the capture entry of the list above; reordering that list
    // would change what this means.
    CaptureChosen = Dialog.nFilterIndex == 2;
    return true;
}

bool AskCapturePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path) {
    const std::wstring Folder = StartFolder(StartIn);
    // All zeros, so no name is suggested.
    std::wstring File(MAX_PATH * 4, L'\0');
    OPENFILENAMEW Dialog =
        DialogOf(Owner, File, Folder, L"Captures (*.pcap, *.pcapng, *.cap)\0*.pcap;*.pcapng;*.cap;*.dmp\0Any file\0*.*\0",
                 L"Open a capture", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (!GetOpenFileNameW(&Dialog)) return false;
    Path = File.c_str();
    return true;
}

bool ChooseFolder(HWND Owner, std::filesystem::path& Folder) {
    std::wstring File(MAX_PATH * 4, L'\0');
    OPENFILENAMEW Dialog =
        DialogOf(Owner, File, {}, L"MIB files\0*.*\0", L"Any file in the folder of your MIB files", OFN_FILEMUSTEXIST);
    if (!GetOpenFileNameW(&Dialog)) return false;
    // The file picked serves only to point at its folder: C:\mibs\a.txt gives C:\mibs.
    Folder = std::filesystem::path(File.c_str()).parent_path();
    return true;
}

}  // namespace kerrowan
