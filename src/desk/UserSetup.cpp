#include "desk/UserSetup.h"

#include "show/HonestText.h"
#include "show/SecurityLines.h"

namespace kerrowan {
namespace {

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
    Current = std::move(Read.Users);
    StoredProblem = Read.Problem;
    const TEngine Engine = StartEngine(SettingsFolder(), !Current.empty(), EngineTrouble);
    Usm.SetUsers(Current);
    Usm.SetEngine(Engine);
}

bool TUserSetup::Save(size_t Index, const TUserInput& Input, std::string& Why) {
    TUsmUser Made;
    const bool Made1 = Index < Current.size() ? KeepKeys(Current[Index], Input, Made, Why)
                                              : MakeCheckedUser(Input, Made, Why);
    if (!Made1) return false;
    std::vector<TUsmUser> Users = Current;
    if (Index < Users.size()) Users.erase(Users.begin() + static_cast<std::ptrdiff_t>(Index));
    return Store(WithUser(std::move(Users), Made), Why);
}

bool TUserSetup::Remove(size_t Index, std::string& Why) {
    if (Index >= Current.size()) return false;
    std::vector<TUsmUser> Users = Current;
    Users.erase(Users.begin() + static_cast<std::ptrdiff_t>(Index));
    return Store(std::move(Users), Why);
}

bool TUserSetup::Store(std::vector<TUsmUser> Users, std::string& Why) {
    if (!WriteUsers(SettingsFolder(), Users, Why)) return false;
    Current = std::move(Users);
    Usm.SetUsers(Current);
    // The first user brings this program's engine, which informs need.
    if (Usm.Engine().Id.empty()) Usm.SetEngine(StartEngine(SettingsFolder(), true, EngineTrouble));
    return true;
}

std::string TUserSetup::Summary(const TUsmUser& User) {
    return ShowBytes(User.Name) + " \u2014 engine " + (User.EngineId.empty() ? "any" : EngineIdText(User.EngineId)) +
           ", authentication " + ProtocolName(User.Auth) + ", privacy " + ProtocolName(User.Priv);
}

}  // namespace kerrowan
