#include "users/UserSetup.h"

#include "settings/PrivateFile.h"
#include "show/HonestText.h"
#include "show/SecurityLines.h"

namespace kerrowan {
namespace {

// How often the files are looked at, at most: a look is one stat each, but
// a flood of SNMPv3 messages would make it many.
constexpr auto LookEvery = std::chrono::milliseconds(100);
// How often the thread of its own looks, for a dialog open meanwhile.
constexpr auto WatchEvery = std::chrono::milliseconds(250);

// The input with the keys of Old kept where no passphrase was typed and the
// protocols stay; false when a key must be made afresh and its passphrase
// is missing.
bool KeepKeys(const TUsmUser& Old, const TUserInput& Input, TUsmUser& Made, std::string& Why) {
    TUserInput Filled = Input;
    const bool SameAuth = ProtocolName(Old.Auth) == (Input.Auth.empty() ? "none" : Input.Auth);
    const bool SamePriv = SameAuth && ProtocolName(Old.Priv) == (Input.Priv.empty() ? "none" : Input.Priv);
    const bool KeepAuth = SameAuth && Input.AuthPassphrase.empty() && Old.Auth != TAuthProtocol::None;
    const bool KeepPriv = SamePriv && Input.PrivPassphrase.empty() && Old.Priv != TPrivProtocol::None;
    // Stand-ins that pass the length check; their keys are replaced below.
    if (KeepAuth) Filled.AuthPassphrase = std::string(ShortestPassphrase, 'k');
    if (KeepPriv) Filled.PrivPassphrase = std::string(ShortestPassphrase, 'k');
    if (!MakeCheckedUser(Filled, Made, Why)) return false;
    if (KeepAuth) Made.AuthKey = Old.AuthKey;
    if (KeepPriv) Made.PrivKey = Old.PrivKey;
    return true;
}

}  // namespace

TUserSetup::TUserSetup() : Usm({}, {}) {
    TStoredUsers Read = ReadUsers(SettingsFolder());
    StartOurEngine(!Read.Users.empty());
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Take(std::move(Read.Users), std::move(Read.Problem));
    }
    Watcher = std::thread([this] { Watch(); });
}

TUserSetup::~TUserSetup() {
    {
        const std::lock_guard<std::mutex> Hold(Waking);
        Stopping = true;
    }
    Woken.notify_all();
    Watcher.join();
}

void TUserSetup::Watch() {
    std::unique_lock<std::mutex> Hold(Waking);
    while (!Woken.wait_for(Hold, WatchEvery, [this] { return Stopping; })) {
        Hold.unlock();
        if (EnginePending) StartOurEngine(true);
        Refresh();
        Hold.lock();
    }
}

void TUserSetup::StartOurEngine(bool Make) {
    std::string Trouble;
    bool Busy = false;
    TEngine Started = StartEngine(SettingsFolder(), Make, Trouble, 0, &Busy);
    if (Busy) {
        // Meanwhile the engine as stored answers; its start is counted later.
        Trouble.clear();
        Started = StoredEngine(SettingsFolder(), Trouble);
    }
    EnginePending = Busy;
    if (!Started.Id.empty() || !Busy) Usm.SetEngine(Started);
    const std::lock_guard<std::mutex> Hold(Lock);
    EngineTrouble = std::move(Trouble);
}

std::string TUserSetup::Waiting() const {
    if (!EnginePending) return {};
    return "Settings: " + TSettingsLock::BusyWords(SettingsFolder()) +
           ": this program's SNMPv3 engine answers as it is stored, and counts its start once that is done.";
}

std::vector<TUsmUser> TUserSetup::Users() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return Current;
}

std::string TUserSetup::Problem() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return StoredProblem;
}

std::string TUserSetup::EngineProblem() const {
    const std::lock_guard<std::mutex> Hold(Lock);
    return EngineTrouble;
}

std::string TUserSetup::Stamps() const {
    return SettingStamp(SettingsFolder(), "snmpv3-users") + "|" + SettingStamp(SettingsFolder(), "snmpv3-engine");
}

void TUserSetup::Take(std::vector<TUsmUser> Users, std::string Problem) {
    if (Users != Current || Problem != StoredProblem) ++Changes;
    Current = std::move(Users);
    StoredProblem = std::move(Problem);
    Usm.SetUsers(Current);
    Seen = Stamps();
}

bool TUserSetup::Save(size_t Index, const TUserInput& Input, std::string& Why, bool* Busy) {
    const std::vector<TUsmUser> Shown = Users();
    const bool Editing = Index < Shown.size();
    TUsmUser Made;
    if (!(Editing ? KeepKeys(Shown[Index], Input, Made, Why) : MakeCheckedUser(Input, Made, Why))) return false;
    return Change(
        [&](std::vector<TUsmUser>& Stored, std::string&) {
            // The user edited is found by its name and engine, wherever the
            // file now has it.
            if (Editing) WithoutUser(Stored, Shown[Index].Name, Shown[Index].EngineId);
            Stored = WithUser(std::move(Stored), Made);
            return true;
        },
        Why, Busy);
}

bool TUserSetup::Remove(size_t Index, std::string& Why, bool* Busy) {
    const std::vector<TUsmUser> Shown = Users();
    if (Index >= Shown.size()) return false;
    return Change(
        [&](std::vector<TUsmUser>& Stored, std::string&) {
            WithoutUser(Stored, Shown[Index].Name, Shown[Index].EngineId);
            return true;
        },
        Why, Busy);
}

bool TUserSetup::Change(const TUsersChange& Changing, std::string& Why, bool* Busy) {
    std::vector<TUsmUser> Now;
    // Tried, never waited for: the window's thread asks.
    if (!ChangeUsers(SettingsFolder(), Changing, Why, &Now, 0, Busy)) return false;
    // The first user brings this program's engine, which informs need.
    if (Usm.Engine().Id.empty()) StartOurEngine(true);
    const std::lock_guard<std::mutex> Hold(Lock);
    Take(std::move(Now), {});
    // Another writer may have come between the write and its stamp: the
    // next look reads the files again.
    Seen.clear();
    return true;
}

void TUserSetup::Refresh() {
    const auto Now = std::chrono::steady_clock::now();
    const std::string Stamped = Stamps();
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (Now - Checked < LookEvery) return;
        Checked = Now;
        if (Stamped == Seen) return;
    }
    // Read out of the lock, so that whoever asks for the users meanwhile
    // never waits on a file.
    TStoredUsers Read = ReadUsers(SettingsFolder());
    // An engine made anew elsewhere (its file removed, another window's)
    // is this program's from now on; a missing one is made with the first user.
    std::string Trouble;
    const TEngine Stored = StoredEngine(SettingsFolder(), Trouble);
    if (Stored.Id.empty() && Trouble.empty() && !Read.Users.empty()) StartOurEngine(true);
    else if (!Stored.Id.empty() && Stored.Id != Usm.Engine().Id) Usm.SetEngine(Stored);
    const std::lock_guard<std::mutex> Hold(Lock);
    if (!Trouble.empty()) EngineTrouble = std::move(Trouble);
    Take(std::move(Read.Users), std::move(Read.Problem));
}

TSecurityOutcome TUserSetup::TFresh::Process(std::string_view Datagram, TSnmpMessage& Message) {
    if (Message.HasVersion && Message.Version == 3) Setup.Refresh();
    return Setup.Usm.Process(Datagram, Message);
}

std::string TUserSetup::Summary(const TUsmUser& User) {
    return ShowBytes(User.Name) + " \u2014 engine " + (User.EngineId.empty() ? "any" : EngineIdText(User.EngineId)) +
           ", authentication " + ProtocolName(User.Auth) + ", privacy " + ProtocolName(User.Priv);
}

std::string TUserSetup::Refusal(const std::string& Done, const std::string& Why, bool Busy) {
    if (Busy) return "Not " + Done + " yet: " + Why + ". Trying again until it is done, or Cancel.";
    return "Not " + Done + ": " + Why + ".";
}

}  // namespace kerrowan
