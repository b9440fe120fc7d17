#include <winsock2.h>
#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "settings/PrivateFile.h"
#include "settings/WindowsFiles.h"

namespace kerrowan {
namespace {

DATA_BLOB Blob(const std::string& Bytes) {
    return {static_cast<DWORD>(Bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(Bytes.data()))};
}

// The bytes of a blob the system made, freed.
std::string Taken(DATA_BLOB& Made) {
    std::string Bytes(reinterpret_cast<const char*>(Made.pbData), Made.cbData);
    LocalFree(Made.pbData);
    return Bytes;
}

// Whether Folder is one settings are read from: not a link or other
// reparse point (a junction would send them elsewhere), and a folder.
// Missing: not there.
bool FolderUsable(const std::filesystem::path& Folder, bool& Missing, std::string& Why) {
    DWORD Found = 0;
    Missing = !Attributes(Folder, Found);
    if (Missing) return false;
    if ((Found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        Why = PathText(Folder) + " is a link or junction, not a folder: Kerrowan keeps its settings only in a folder "
              "of its own, and neither reads nor writes them through a link; remove it, and Kerrowan makes the folder";
        return false;
    }
    if ((Found & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Why = PathText(Folder) + " is not a folder: Kerrowan neither reads nor writes its settings there; move it "
              "aside, and Kerrowan makes the folder";
        return false;
    }
    return true;
}

// Whether what stands at Path (its attributes Found) is a setting Kerrowan
// may read or replace: a plain file, not a link.
bool IsPlainFile(const std::filesystem::path& Path, DWORD Found, std::string& Why) {
    if ((Found & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        Why = PathText(Path) + " is a link: Kerrowan neither reads nor writes a setting through a link; remove it";
    else if ((Found & FILE_ATTRIBUTE_DIRECTORY) != 0)
        Why = PathText(Path) + " is a folder, not a file Kerrowan writes: it is neither read nor written over; remove it";
    else
        return true;
    return false;
}

}  // namespace

// %APPDATA% as the user's environment has it, or where the system keeps it.
std::filesystem::path SettingsFolder() {
    if (const wchar_t* AppData = _wgetenv(L"APPDATA"); AppData != nullptr && AppData[0] != L'\0')
        return std::filesystem::path(AppData) / L"Kerrowan";
    wchar_t Folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, Folder) != S_OK) return {};
    return std::filesystem::path(Folder) / L"Kerrowan";
}

bool SettingsFolderUsable(const std::filesystem::path& Folder, std::string& Why) {
    bool Missing = false;
    return FolderUsable(Folder, Missing, Why) || Missing;
}

bool ReadSetting(const std::filesystem::path& Folder, const std::string& Name, size_t MostBytes,
                 std::string& Contents, bool& Missing, std::string& Why) {
    Contents.clear();
    if (!FolderUsable(Folder, Missing, Why)) return Missing;
    const std::filesystem::path Path = Folder / Name;
    DWORD Found = 0;
    Missing = !Attributes(Path, Found);
    if (Missing) return true;
    if (!IsPlainFile(Path, Found, Why)) return false;
    const THandle File(CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    LARGE_INTEGER Size{};
    if (!File.Open() || GetFileType(File.Get()) != FILE_TYPE_DISK || !GetFileSizeEx(File.Get(), &Size)) {
        Why = Reason(Path, "cannot be opened as a file");
        return false;
    }
    if (static_cast<unsigned long long>(Size.QuadPart) > MostBytes) {
        Why = PathText(Path) + " is longer than any Kerrowan writes there (at most " + std::to_string(MostBytes) +
              " bytes): it is neither read nor written over; remove it";
        return false;
    }
    Contents.resize(static_cast<size_t>(Size.QuadPart));
    DWORD Read = 0;
    if (!Contents.empty() && !ReadFile(File.Get(), Contents.data(), static_cast<DWORD>(Contents.size()), &Read, nullptr)) {
        Why = Reason(Path, "cannot be read");
        return false;
    }
    Contents.resize(Read);
    return true;
}

// %APPDATA% is this user's alone: the folder and its files take its rights.
bool WriteSetting(const std::filesystem::path& Folder, const std::string& Name, const std::string& Contents,
                  std::string& Why) {
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
    bool Missing = false;
    if (!FolderUsable(Folder, Missing, Why)) {
        if (Missing) Why = Reason(Folder, "cannot be made");
        return false;
    }
    const std::filesystem::path Path = Folder / Name;
    if (DWORD Found = 0; Attributes(Path, Found) && !IsPlainFile(Path, Found, Why)) return false;
    std::filesystem::path Temporary = Path;
    Temporary += L".new";
    DeleteFileW(Temporary.c_str());
    return Replace(Path, Temporary, [&Contents](const TChunkWriter& Write) { return Write(Contents); }, Why);
}

std::string SettingStamp(const std::filesystem::path& Folder, const std::string& Name) {
    WIN32_FILE_ATTRIBUTE_DATA Data{};
    if (!GetFileAttributesExW((Folder / Name).c_str(), GetFileExInfoStandard, &Data)) return {};
    return std::to_string(Data.ftLastWriteTime.dwHighDateTime) + "." + std::to_string(Data.ftLastWriteTime.dwLowDateTime) +
           " " + std::to_string(Data.nFileSizeHigh) + "." + std::to_string(Data.nFileSizeLow);
}

TSettingsLock::TSettingsLock(const std::filesystem::path& Folder, int WaitMs) {
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
    bool Missing = false;
    if (!FolderUsable(Folder, Missing, Problem)) {
        if (Missing) Problem = Reason(Folder, "cannot be made");
        return;
    }
    const std::filesystem::path Path = Folder / L"settings.lock";
    const HANDLE File = CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    OVERLAPPED Whole{};
    if (File == INVALID_HANDLE_VALUE) {
        Problem = Reason(Path, "cannot be opened");
        return;
    }
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    while (!LockFileEx(File, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &Whole)) {
        const DWORD Error = GetLastError();
        if (Error != ERROR_LOCK_VIOLATION && Error != ERROR_IO_PENDING) {
            CloseHandle(File);
            Problem = Reason(Path, "cannot be locked");
            return;
        }
        if (std::chrono::steady_clock::now() >= Until) {
            CloseHandle(File);
            HeldElsewhere = true;
            Problem = BusyWords(Folder);
            return;
        }
        Sleep(20);
    }
    Handle = reinterpret_cast<intptr_t>(File);
}

TSettingsLock::~TSettingsLock() {
    if (Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(Handle));  // which lets the lock go
}

std::string ProtectKey(const std::string& Key) {
    DATA_BLOB In = Blob(Key), Out{};
    if (!CryptProtectData(&In, L"Kerrowan SNMPv3 key", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out))
        return {};
    return Taken(Out);
}

bool UnprotectKey(const std::string& Stored, std::string& Key) {
    DATA_BLOB In = Blob(Stored), Out{};
    if (!CryptUnprotectData(&In, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &Out)) return false;
    Key = Taken(Out);
    return true;
}

}  // namespace kerrowan
