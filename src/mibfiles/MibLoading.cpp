#include "mibfiles/MibLoading.h"

#include <algorithm>

#include "base/PathText.h"
#include "show/HonestText.h"

namespace kerrowan {
namespace {

std::string FolderList(const std::vector<std::filesystem::path>& Folders) {
    std::string Text;
    for (const std::filesystem::path& Folder : Folders) Text.append(Text.empty() ? "" : "; ").append(ShowBytes(PathText(Folder)));
    return Text;
}

}  // namespace

TMibLoading::~TMibLoading() {
    {
        const std::lock_guard<std::mutex> Hold(WatchLock);
        Stopping = true;
    }
    Woken.notify_all();
    if (Watcher.joinable()) Watcher.join();
    for (TWorker& Worker : Workers) Worker.Thread.join();
}

std::string TMibLoading::FolderStamp(const TFolders& Folders) {
    std::string Stamp;
    for (const std::filesystem::path& Folder : Folders) {
        std::vector<std::string> Files;
        std::error_code Error;
        for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
            std::error_code Ignored;
            const auto Written = It->last_write_time(Ignored).time_since_epoch().count();
            const auto Size = It->is_regular_file(Ignored) ? It->file_size(Ignored) : 0;
            Files.push_back(PathText(It->path().filename()) + " " + std::to_string(Size) + " " + std::to_string(Written));
        }
        std::sort(Files.begin(), Files.end());
        Stamp += PathText(Folder) + (Error ? " (none)" : "") + "\n";
        for (const std::string& File : Files) Stamp += File + "\n";
    }
    return Stamp;
}

void TMibLoading::Start(TFolders Read) {
    std::string Now = FolderStamp(Read);
    const std::lock_guard<std::mutex> Hold(Lock);
    // Loads that are over are let go.
    for (auto It = Workers.begin(); It != Workers.end();) {
        if (!*It->Done) {
            ++It;
            continue;
        }
        It->Thread.join();
        It = Workers.erase(It);
    }
    const uint64_t Mine = ++Generation;
    Busy = true;
    Folders = Read;
    Stamp = std::move(Now);
    auto Done = std::make_shared<std::atomic<bool>>(false);
    Workers.push_back({std::thread([this, Mine, Done, Read = std::move(Read)] {
                           mib::TMibLoad Load = mib::LoadMibFolders(Read);
                           {
                               const std::lock_guard<std::mutex> Hold(Lock);
                               if (Mine == Generation) {
                                   mib::SetLoadedNames(Load.Names);
                                   Last = std::move(Load);
                                   Busy = false;
                                   ++Finished;
                               }
                           }
                           *Done = true;
                       }),
                       Done});
}

void TMibLoading::Watch(std::function<TFolders()> FoldersNow, std::chrono::milliseconds Every) {
    Watched = std::move(FoldersNow);
    Watcher = std::thread([this, Every] {
        std::unique_lock<std::mutex> Hold(WatchLock);
        while (!Woken.wait_for(Hold, Every, [this] { return Stopping; })) {
            Hold.unlock();
            Look();
            Hold.lock();
        }
    });
}

void TMibLoading::Look() {
    TFolders Now = Watched();
    const std::string NowStamp = FolderStamp(Now);
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Now == Folders && NowStamp == Stamp) return;
    }
    Start(std::move(Now));
}

bool TMibLoading::Loading() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Busy;
}

size_t TMibLoading::Modules() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Last.Modules;
}

uint64_t TMibLoading::Loads() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Finished;
}

std::vector<std::string> TMibLoading::Summary() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    if (Busy) return {"Reading the MIB files in: " + FolderList(Folders) + "."};
    std::vector<std::string> Lines;
    if (Last.Folders.empty()) {
        Lines.push_back("None of the MIB folders is there: " + FolderList(Folders) + ".");
    } else {
        Lines.push_back("Names from " + std::to_string(Last.Modules) + " MIB module" + (Last.Modules == 1 ? "" : "s") +
                        ", read from: " + FolderList(Last.Folders) + ".");
    }
    // The user's own folder, the first, is named even before it is made.
    if (!Folders.empty() && !Last.Folders.empty() &&
        std::find(Last.Folders.begin(), Last.Folders.end(), Folders.front()) == Last.Folders.end())
        Lines.push_back("Your MIB folder, " + ShowBytes(PathText(Folders.front())) +
                        ", is not there yet: make it and put MIB files in it, or choose another.");
    for (const mib::TMibProblem& Problem : Last.Problems) {
        Lines.push_back("Not read: " + ShowBytes(PathText(Problem.File)) +
                        (Problem.Line > 0 ? ", line " + std::to_string(Problem.Line) : std::string()) + ": " +
                        ShowBytes(Problem.Reason));
    }
    return Lines;
}

}  // namespace kerrowan
