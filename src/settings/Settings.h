// This system user's own settings: the SNMPv3 users (their keys, never
// their passphrases) and this program's SNMP engine (its ID, and how often
// it has started). A file that cannot be read or parsed is never written
// over: it is reported and left as it is.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/PrivateFile.h"
#include "usm/Usm.h"

namespace kerrowan {

// Linux: $XDG_CONFIG_HOME/kerrowan (~/.config/kerrowan when unset);
// Windows: %APPDATA%\Kerrowan.
std::filesystem::path SettingsFolder();

struct TStoredUsers {
    std::vector<TUsmUser> Users;
    // Why the file could not be read, or empty (a missing file is no users).
    std::string Problem;
};

TStoredUsers ReadUsers(const std::filesystem::path& Folder);

// A user as typed in: a name, an engine ID in hex ("0x…", empty for any
// engine), protocols by name ("SHA-256", "AES"; empty or "none" for none)
// and passphrases.
struct TUserInput {
    std::string Name;
    std::string EngineId;
    std::string Auth;
    std::string AuthPassphrase;
    std::string Priv;
    std::string PrivPassphrase;
};

// The shortest passphrase taken (RFC 3414, 11.2), in characters.
inline constexpr size_t ShortestPassphrase = 8;

// Whether Input names a user, its passphrases aside; false with Why in one
// sentence when not (a name not 1 to 32 octets, an engine ID that is not 5
// to 32 octets of hex, an unknown protocol, privacy without authentication).
bool CheckUserInput(const TUserInput& Input, std::string& Why);

// The user that Input sets up, its keys made from the passphrases; false
// with Why as above, or when a passphrase its protocols need is too short.
bool MakeCheckedUser(const TUserInput& Input, TUsmUser& User, std::string& Why);

// Users with User in place of the entry of its name and engine ID (added
// when there is none).
std::vector<TUsmUser> WithUser(std::vector<TUsmUser> Users, const TUsmUser& User);

// Writes Users in place of the file (Linux: folder 0700, file 0600; the keys
// on Windows protected for this user), through a temporary file renamed
// over it; false with Why when that could not be done. Refuses to write
// over a file ReadUsers cannot read.
bool WriteUsers(const std::filesystem::path& Folder, const std::vector<TUsmUser>& Users, std::string& Why);

// Changes the stored users as they are now: under the settings lock (see
// PrivateFile.h), Change is given the users read afresh and changes them,
// and they are written back, so that no writer undoes what another did.
// Now, when given, gets the users as written. False with Why when they
// could not be read, locked (within WaitMs; Busy then set: another writer
// held the lock) or written, or when Change said no (its Why); nothing is
// written then.
using TUsersChange = std::function<bool(std::vector<TUsmUser>& Users, std::string& Why)>;
bool ChangeUsers(const std::filesystem::path& Folder, const TUsersChange& Change, std::string& Why,
                 std::vector<TUsmUser>* Now = nullptr, int WaitMs = TSettingsLock::DefaultWaitMs, bool* Busy = nullptr);

// The users without the one of User's name and engine ID, when it is there.
bool WithoutUser(std::vector<TUsmUser>& Users, const std::string& Name, const std::string& EngineId);

// This program's engine for a new start: its boots counted up by one and
// stored. Made (with boots 1) when none is stored and Make is true; with
// none stored and Make false, an engine with no ID, which answers nothing.
// Problem says why the stored one could not be read or written. Counted
// under the settings lock, so that two starts at once count twice; Busy
// set when another writer held it for all of WaitMs (nothing counted then).
TEngine StartEngine(const std::filesystem::path& Folder, bool Make, std::string& Problem,
                    int WaitMs = TSettingsLock::DefaultWaitMs, bool* Busy = nullptr);

// This program's engine as stored now, its boots not counted up: for a
// window that notices the file changed (removed to make a new engine, say).
// With none stored, an engine with no ID.
TEngine StoredEngine(const std::filesystem::path& Folder, std::string& Problem);

}  // namespace kerrowan
