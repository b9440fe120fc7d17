#include <winsock2.h>
#include <windows.h>
#include <dpapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "settings/PrivateFile.h"

namespace kerrowan {
namespace {

std::string Reason(const std::filesystem::path& Path, const char* What) { return PathText(Path) + ": " + What; }

DATA_BLOB Blob(const std::string& Bytes) {
    return {static_cast<DWORD>(Bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(Bytes.data()))};
}

// The bytes of a blob the system made, freed.
std::string Taken(DATA_BLOB& Made) {
    std::string Bytes(reinterpret_cast<const char*>(Made.pbData), Made.cbData);
    LocalFree(Made.pbData);
    return Bytes;
}

// A handle, closed when it goes.
class THandle {
public:
    explicit THandle(HANDLE Handle) : Handle(Handle) {}
    ~THandle() {
        if (Open()) CloseHandle(Handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return Handle; }
    bool Open() const { return Handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE Handle;
};

// What stands at Path; false when nothing does.
bool Attributes(const std::filesystem::path& Path, DWORD& Found) {
    Found = GetFileAttributesW(Path.c_str());
    return Found != INVALID_FILE_ATTRIBUTES;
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

// Writes what Produce makes to a new file at Temporary, never one that was there.
bool WriteNew(const std::filesystem::path& Temporary, const TProduce& Produce) {
    const THandle File(CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!File.Open()) return false;
    const auto Write = [&File](std::string_view Chunk) {
        DWORD Written = 0;
        return WriteFile(File.Get(), Chunk.data(), static_cast<DWORD>(Chunk.size()), &Written, nullptr) &&
               Written == Chunk.size();
    };
    return Produce(Write) && FlushFileBuffers(File.Get());
}

// What Produce makes, through Temporary, renamed over Path.
// What a save's temporary file is named after, so that one left by a save
// that never ended is known as Kerrowan's own.
const std::wstring SaveMark = L".kerrowan-save.";
// How long a temporary must have stood unwritten before it is taken for
// one left behind.
constexpr ULONGLONG LeftFor = 10ULL * 10000000ULL;  // in 100 ns

// Removes the temporaries that saves into Folder left when they were
// killed: plain files of that name, not links, none has written lately;
// one a writer still holds open cannot be deleted, and is not.
void RemoveLeftTemporaries(const std::filesystem::path& Folder) {
    WIN32_FIND_DATAW Found{};
    const HANDLE Search = FindFirstFileW((Folder / (L"*" + SaveMark + L"*.new")).c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) return;
    FILETIME Now{};
    GetSystemTimeAsFileTime(&Now);
    const auto Ticks = [](const FILETIME& Time) { return (ULONGLONG{Time.dwHighDateTime} << 32) | Time.dwLowDateTime; };
    do {
        if ((Found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        if (Ticks(Now) - Ticks(Found.ftLastWriteTime) < LeftFor) continue;
        DeleteFileW((Folder / Found.cFileName).c_str());
    } while (FindNextFileW(Search, &Found));
    FindClose(Search);
}

bool Replace(const std::filesystem::path& Path, const std::filesystem::path& Temporary, const TProduce& Produce,
             std::string& Why) {
    if (!WriteNew(Temporary, Produce)) {
        Why = Reason(Temporary, "cannot be written");
        DeleteFileW(Temporary.c_str());
        return false;
    }
    if (!MoveFileExW(Temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Why = Reason(Path, "cannot be replaced");
        DeleteFileW(Temporary.c_str());
        return false;
    }
    return true;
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

// A file the user chose takes the rights of the folder it is in: on
// Windows, a user's own folders are theirs alone.
bool SaveFile(const std::filesystem::path& Path, const TProduce& Produce, std::string& Why) {
    if (DWORD Found = 0; Attributes(Path, Found) && (Found & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        Why = PathText(Path) + " is a link: Kerrowan does not write through a link; save to the file it points to by "
              "its own name, or choose another name";
        return false;
    }
    RemoveLeftTemporaries(Path.has_parent_path() ? Path.parent_path() : std::filesystem::path(L"."));
    std::filesystem::path Temporary = Path;
    Temporary += SaveMark + std::to_wstring(std::random_device{}()) + L".new";
    return Replace(Path, Temporary, Produce, Why);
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
