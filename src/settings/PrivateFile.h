// The one place where Linux and Windows differ for settings and saved
// files: where the settings live, and files that only this user may read,
// opened so that no other user can steer what is read or written: no link
// is followed, nothing blocks on open, and a file that is not this user's
// own, or larger than it could be, is refused, never written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/PathText.h"
#include "settings/SaveFile.h"

namespace kerrowan {

std::filesystem::path SettingsFolder();

// Reads the setting Name in Folder, this user's settings folder. The folder
// must be a directory of this user's own that no other user may write to,
// and not a link; the setting a regular file of this user's own, not a
// link, of at most MostBytes. A missing folder or file reads as empty, with
// Missing set. False otherwise, with Why: the path and what is wrong with
// it, and what to do.
bool ReadSetting(const std::filesystem::path& Folder, const std::string& Name, size_t MostBytes,
                 std::string& Contents, bool& Missing, std::string& Why);

// Whether Folder, this user's settings folder, is one ReadSetting reads
// from (or is not there yet); false with Why when it is refused.
bool SettingsFolderUsable(const std::filesystem::path& Folder, std::string& Why);

// Writes Contents as the setting Name in Folder (made when missing, on
// Linux 0700, and narrowed to that when wider), through a temporary file
// renamed over it, so that no one ever finds it half written; only this
// user may read it. Refused, with Why, where ReadSetting would refuse the
// folder or what stands at Name, so that nothing that is not this user's
// own is ever written over.
bool WriteSetting(const std::filesystem::path& Folder, const std::string& Name, const std::string& Contents,
                  std::string& Why);

// What a setting's file is now, as a stamp that changes whenever it is
// written, replaced or removed: for noticing a change made elsewhere (the
// terminal commands, another window) without reading it. Empty when it is
// not there.
std::string SettingStamp(const std::filesystem::path& Folder, const std::string& Name);

// The settings folder's lock, which every writer of a setting takes (the
// window and the terminal commands alike) for as long as it holds one: so
// that each reads what is there now and writes back its own change, and no
// writer undoes another's. Never waited for without end: a terminal
// command waits a few seconds, the window not at all.
class TSettingsLock {
public:
    // How long a writer waits for another to let the lock go, unless it says.
    static constexpr int DefaultWaitMs = 3000;
    // Takes the lock of Folder (made when missing), waiting at most WaitMs
    // for another writer to let it go (0: tried once); Held() is false,
    // with Why, when it could not, and Busy() when another held it all along.
    explicit TSettingsLock(const std::filesystem::path& Folder, int WaitMs = DefaultWaitMs);
    ~TSettingsLock();
    TSettingsLock(const TSettingsLock&) = delete;
    TSettingsLock& operator=(const TSettingsLock&) = delete;
    bool Held() const { return Problem.empty(); }
    bool Busy() const { return HeldElsewhere; }
    const std::string& Why() const { return Problem; }

    // What is said of a lock another writer holds.
    static std::string BusyWords(const std::filesystem::path& Folder) {
        return "the settings in " + PathText(Folder) + " are being changed by another program (another Kerrowan, or a "
               "kerrowan --add-v3-user in a terminal), which holds " + PathText(Folder / "settings.lock");
    }

private:
    intptr_t Handle = -1;  // a descriptor, or a Windows handle
    std::string Problem;
    bool HeldElsewhere = false;
};

#ifndef _WIN32
// Keeps the passphrases and keys in this process's memory out of core
// dumps: none is written, whatever limit the process was started with.
void ForbidCoreDumps();
#endif

// A key as stored: on Windows protected for this user (CryptProtectData),
// elsewhere as it is, in a file only this user may read.
std::string ProtectKey(const std::string& Key);
bool UnprotectKey(const std::string& Stored, std::string& Key);

}  // namespace kerrowan
