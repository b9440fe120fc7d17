/*
 * Each Start launches a thread that reads the folders without holding Lock, so Loading and Summary
 * need not wait for the reading, then takes Lock to publish the names, the result and Busy
 * together. A generation number lets only the newest load publish. Threads stay in Workers,
 * finished or not, until the destructor joins them.
 */
#include "desk/MibLoading.h"

#include "settings/PrivateFile.h"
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
    // Waits for loads still being read, as they use this object. Lock is not held here: a worker
    // needs it to finish.
    for (std::thread& Worker : Workers) Worker.join();
}

void TMibLoading::Start(std::vector<std::filesystem::path> Read) {
    const std::lock_guard<std::mutex> Hold(Lock);
    const uint64_t Mine = ++Generation;
    Busy = true;
    Folders = Read;
    Workers.emplace_back([this, Mine, Read = std::move(Read)] {
        mib::TMibLoad Load = mib::LoadMibFolders(Read);
        const std::lock_guard<std::mutex> Hold(Lock);
        // Start again before load 1 ends and Generation is 2: load 1 leaves here, and Busy stays
        // true until load 2 is done.
        if (Mine != Generation) return;
        mib::SetLoadedNames(Load.Names);
        Last = std::move(Load);
        Busy = false;
    });
}

bool TMibLoading::Loading() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Busy;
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
    for (const mib::TMibProblem& Problem : Last.Problems) {
        Lines.push_back("Not read: " + ShowBytes(PathText(Problem.File)) +
                        (Problem.Line > 0 ? ", line " + std::to_string(Problem.Line) : std::string()) + ": " +
                        ShowBytes(Problem.Reason));
    }
    return Lines;
}

}  // namespace kerrowan
