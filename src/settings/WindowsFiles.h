// What the settings' files and a save share on Windows: a handle closed
// when it goes, what stands at a path, and a file written whole through a
// new temporary renamed over it.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "base/PathText.h"
#include "settings/SaveFile.h"

namespace kerrowan {

inline std::string Reason(const std::filesystem::path& Path, const char* What) { return PathText(Path) + ": " + What; }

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
inline bool Attributes(const std::filesystem::path& Path, DWORD& Found) {
    Found = GetFileAttributesW(Path.c_str());
    return Found != INVALID_FILE_ATTRIBUTES;
}

// Writes what Produce makes to a new file at Temporary, never one that was there.
inline bool WriteNew(const std::filesystem::path& Temporary, const TProduce& Produce) {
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
inline bool Replace(const std::filesystem::path& Path, const std::filesystem::path& Temporary, const TProduce& Produce,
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

}  // namespace kerrowan
