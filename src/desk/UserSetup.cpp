#include "desk/UserSetup.h"

#include "settings/PrivateFile.h"
#include "show/HonestText.h"
#include "show/SecurityLines.h"

namespace kerrowan {
namespace {

// How often the files are looked at, at most: a look is one stat each, but
// a flood of SNMPv3 messages would make it many.
constexpr auto LookEvery = std::chrono::milliseconds(100);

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
    std::string Trouble;
    Usm.SetEngine(StartEngine(SettingsFolder(), !Read.Users.empty(), Trouble));
    const std::lock_guard<std::mutex> Hold(Lock);
    EngineTrouble = std::move(Trouble);
    Take(std::move(Read.Users), std::move(Read.Problem));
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
    Current = std::move(Users);
    StoredProblem = std::move(Problem);
    Usm.SetUsers(Current);
    Seen = Stamps();
}

bool TUserSetup::Save(size_t Index, const TUserInput& Input, std::string& Why) {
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
        Why);
}

bool TUserSetup::Remove(size_t Index, std::string& Why) {
    const std::vector<TUsmUser> Shown = Users();
    if (Index >= Shown.size()) return false;
    return Change(
        [&](std::vector<TUsmUser>& Stored, std::string&) {
            WithoutUser(Stored, Shown[Index].Name, Shown[Index].EngineId);
            return true;
        },
        Why);
}

bool TUserSetup::Change(const TUsersChange& Changing, std::string& Why) {
    std::vector<TUsmUser> Now;
    if (!ChangeUsers(SettingsFolder(), Changing, Why, &Now)) return false;
    const bool First = Usm.Engine().Id.empty();
    // The first user brings this program's engine, which informs need.
    std::string Trouble;
    if (First) Usm.SetEngine(StartEngine(SettingsFolder(), true, Trouble));
    const std::lock_guard<std::mutex> Hold(Lock);
    Take(std::move(Now), {});
    if (First) EngineTrouble = std::move(Trouble);
    // Another writer may have come between the write and its stamp: the
    // next look reads the files again.
    Seen.clear();
    return true;
}

void TUserSetup::Refresh() {
    const std::lock_guard<std::mutex> Hold(Lock);
    const auto Now = std::chrono::steady_clock::now();
    if (Now - Checked < LookEvery) return;
    Checked = Now;
    if (Stamps() == Seen) return;
    TStoredUsers Read = ReadUsers(SettingsFolder());
    // An engine made anew elsewhere (its file removed, another window's)
    // is this program's from now on; a missing one is made with the first user.
    std::string Trouble;
    TEngine Stored = StoredEngine(SettingsFolder(), Trouble);
    if (Stored.Id.empty() && Trouble.empty() && !Read.Users.empty()) Stored = StartEngine(SettingsFolder(), true, Trouble);
    if (!Stored.Id.empty() && Stored.Id != Usm.Engine().Id) Usm.SetEngine(Stored);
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

}  // namespace kerrowan
