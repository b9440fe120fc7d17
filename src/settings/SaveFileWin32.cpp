#include <windows.h>

#include <random>

#include "settings/SaveFile.h"
#include "settings/WindowsFiles.h"

namespace kerrowan {
namespace {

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

}  // namespace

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

}  // namespace kerrowan
