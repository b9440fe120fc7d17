// The user's MIB files read off the window's thread, when the program
// starts and whenever the folder changes, their names then used by every
// line; and what the window says of them. Toolkit-free, for both windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mib/MibFolder.h"

namespace kerrowan {

class TMibLoading {
public:
    TMibLoading() = default;
    ~TMibLoading();
    TMibLoading(const TMibLoading&) = delete;
    TMibLoading& operator=(const TMibLoading&) = delete;

    // Reads Folders in place of what was read before; a load still under
    // way is let finish and its result left unused.
    void Start(std::vector<std::filesystem::path> Folders);

    // What the window says: the folders and how many modules loaded (or
    // that they are being read), then every file that could not be read,
    // with its line and reason; honest text, one line each.
    std::vector<std::string> Summary() const;

    bool Loading() const;

private:
    mutable std::mutex Lock;
    uint64_t Generation = 0;
    bool Busy = false;
    std::vector<std::filesystem::path> Folders;
    mib::TMibLoad Last;
    std::vector<std::thread> Workers;
};

}  // namespace kerrowan
