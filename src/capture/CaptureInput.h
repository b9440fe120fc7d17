// A capture file opened to be read: a regular file only (a FIFO, a device
// or a folder is refused, and nothing waits on it as it opens), read up to
// the size it had when opened, so that a file still growing ends there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kerrowan {

class TCaptureInput {
public:
    TCaptureInput() = default;
    ~TCaptureInput();
    TCaptureInput(const TCaptureInput&) = delete;
    TCaptureInput& operator=(const TCaptureInput&) = delete;

    // False, with why, when it cannot be read.
    bool Open(const std::filesystem::path& Path, std::string& Why);
    // Up to Most bytes into Into; 0 at the end (or a read error, kept in Error).
    size_t Read(char* Into, size_t Most);
    uint64_t Size() const { return Length; }
    const std::string& Error() const { return Problem; }

private:
    void Close();

#ifdef _WIN32
    void* Handle = nullptr;
#else
    int Handle = -1;
#endif
    uint64_t Length = 0;
    uint64_t Done = 0;
    std::string Problem;
};

}  // namespace kerrowan
