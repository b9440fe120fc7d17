// The user's MIB files read off the window's thread, when the program
// starts and whenever the folder changes, their names then used by every
// line; and what the window says of them. The folders are looked at every
// few seconds, so that a file added, changed or removed, or another folder
// chosen elsewhere, is read again without a restart. Toolkit-free, for both
// windows.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mib/MibFolder.h"

namespace kerrowan {

class TMibLoading {
public:
    using TFolders = std::vector<std::filesystem::path>;
    static constexpr std::chrono::milliseconds LookEvery{2000};

    TMibLoading() = default;
    ~TMibLoading();
    TMibLoading(const TMibLoading&) = delete;
    TMibLoading& operator=(const TMibLoading&) = delete;

    // Reads Folders in place of what was read before; a load still under
    // way is let finish and its result left unused.
    void Start(TFolders Folders);
    // From now on, every Every looks at the folders FoldersNow gives and at
    // their files, and reads them again when anything changed.
    void Watch(std::function<TFolders()> FoldersNow, std::chrono::milliseconds Every = LookEvery);

    // What the window says: the folders and how many modules loaded (or
    // that they are being read), then every file that could not be read,
    // with its line and reason; honest text, one line each.
    std::vector<std::string> Summary() const;

    bool Loading() const;
    // How many modules the last load read.
    size_t Modules() const;
    // How many loads have finished and been taken in.
    uint64_t Loads() const;

    // What the folders' files are now, as a stamp that changes when one is
    // added, removed or written: names, sizes and times.
    static std::string FolderStamp(const TFolders& Folders);

private:
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    void Look();

    mutable std::mutex Lock;
    uint64_t Generation = 0;
    uint64_t Finished = 0;
    bool Busy = false;
    TFolders Folders;
    std::string Stamp;  // of Folders, when their load began
    mib::TMibLoad Last;
    std::vector<TWorker> Workers;

    std::function<TFolders()> Watched;
    std::mutex WatchLock;
    std::condition_variable Woken;
    bool Stopping = false;
    std::thread Watcher;
};

}  // namespace kerrowan
