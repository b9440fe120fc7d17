#include "settings/Settings.h"

#include <algorithm>
#include <sstream>

#include "base/Hex.h"
#include "settings/PrivateFile.h"

namespace kerrowan {
namespace {

constexpr char UsersFile[] = "snmpv3-users";
constexpr char EngineFile[] = "snmpv3-engine";
constexpr char UsersHeader[] = "kerrowan snmpv3-users 1";
constexpr char EngineHeader[] = "kerrowan snmpv3-engine 1";
constexpr char Nothing[] = "-";
constexpr int64_t MostBoots = 2147483647;
// Far more than Kerrowan ever writes: a user takes a few hundred bytes, so a
// thousand users fit in a third of this; an engine, a few dozen.
constexpr size_t MostUsersBytes = 1 << 20;
constexpr size_t MostEngineBytes = 4096;

std::string Field(const std::string& Bytes) { return Bytes.empty() ? Nothing : HexRun(Bytes); }

bool FromField(const std::string& Text, std::string& Bytes) {
    if (Text == Nothing) {
        Bytes.clear();
        return true;
    }
    return !Text.empty() && HexToBytes(Text, Bytes);
}

std::string StoredKey(const std::string& Key) { return Key.empty() ? Nothing : HexRun(ProtectKey(Key)); }

bool KeyFromField(const std::string& Text, std::string& Key) {
    std::string Stored;
    return FromField(Text, Stored) && (Stored.empty() ? (Key.clear(), true) : UnprotectKey(Stored, Key));
}

// One line of the users file read into User; false when it is not one.
bool ParseUser(const std::string& Line, TUsmUser& User) {
    std::istringstream Words(Line);
    std::string Kind, Name, Engine, Auth, AuthKey, Priv, PrivKey, More;
    if (!(Words >> Kind >> Name >> Engine >> Auth >> AuthKey >> Priv >> PrivKey) || (Words >> More) || Kind != "user")
        return false;
    if (!FromField(Name, User.Name) || User.Name.empty() || !FromField(Engine, User.EngineId) ||
        !ProtocolByName(Auth, User.Auth) || !ProtocolByName(Priv, User.Priv) || !KeyFromField(AuthKey, User.AuthKey) ||
        !KeyFromField(PrivKey, User.PrivKey))
        return false;
    // A key is there exactly when its protocol is, and privacy needs authentication.
    const bool HasAuth = User.Auth != TAuthProtocol::None, HasPriv = User.Priv != TPrivProtocol::None;
    return HasAuth == !User.AuthKey.empty() && HasPriv == !User.PrivKey.empty() && (HasAuth || !HasPriv);
}

// The file's path, with what reading it said.
struct TRead {
    std::filesystem::path Path;
    std::string Contents;
    bool Missing = false;
    std::string Problem;
};

TRead ReadFile(const std::filesystem::path& Folder, const char* Name, size_t MostBytes) {
    TRead Read;
    Read.Path = Folder / Name;
    ReadSetting(Folder, Name, MostBytes, Read.Contents, Read.Missing, Read.Problem);
    return Read;
}

std::string NotOurs(const std::filesystem::path& Path, size_t Line) {
    return PathText(Path) + ", line " + std::to_string(Line) + ": not what Kerrowan writes there, so it is left as it is";
}

// Characters of UTF-8 text: the octets that do not continue one.
size_t Characters(const std::string& Text) {
    return static_cast<size_t>(std::count_if(Text.begin(), Text.end(), [](char C) { return (C & 0xC0) != 0x80; }));
}

bool PassphraseFits(const std::string& Passphrase, const char* Which, std::string& Why) {
    if (Characters(Passphrase) >= ShortestPassphrase) return true;
    Why = std::string("the ") + Which + " passphrase is shorter than " + std::to_string(ShortestPassphrase) +
          " characters, which RFC 3414 (11.2) asks for at least";
    return false;
}

}  // namespace

bool CheckUserInput(const TUserInput& Input, std::string& Why) {
    TAuthProtocol Auth = TAuthProtocol::None;
    TPrivProtocol Priv = TPrivProtocol::None;
    std::string EngineId;
    if (Input.Name.empty() || Input.Name.size() > 32) {
        Why = "a user name is 1 to 32 octets long";
    } else if (!Input.EngineId.empty() &&
               (!HexToBytes(Input.EngineId, EngineId) || EngineId.size() < 5 || EngineId.size() > 32)) {
        Why = "an engine ID is 5 to 32 octets in hex, such as 0x8000000001020304";
    } else if (!Input.Auth.empty() && !ProtocolByName(Input.Auth, Auth)) {
        Why = "no authentication protocol is called " + Input.Auth + "; there are MD5, SHA, SHA-224, SHA-256, SHA-384 and SHA-512";
    } else if (!Input.Priv.empty() && !ProtocolByName(Input.Priv, Priv)) {
        Why = "no privacy protocol is called " + Input.Priv + "; there are DES, AES, AES-192 and AES-256";
    } else if (Priv != TPrivProtocol::None && Auth == TAuthProtocol::None) {
        Why = "privacy needs authentication too (SNMPv3 has no privacy without it)";
    } else {
        return true;
    }
    return false;
}

bool MakeCheckedUser(const TUserInput& Input, TUsmUser& User, std::string& Why) {
    if (!CheckUserInput(Input, Why)) return false;
    TAuthProtocol Auth = TAuthProtocol::None;
    TPrivProtocol Priv = TPrivProtocol::None;
    std::string EngineId;
    ProtocolByName(Input.Auth.empty() ? "none" : Input.Auth, Auth);
    ProtocolByName(Input.Priv.empty() ? "none" : Input.Priv, Priv);
    HexToBytes(Input.EngineId, EngineId);
    if ((Auth != TAuthProtocol::None && !PassphraseFits(Input.AuthPassphrase, "authentication", Why)) ||
        (Priv != TPrivProtocol::None && !PassphraseFits(Input.PrivPassphrase, "privacy", Why)))
        return false;
    User = MakeUser(Input.Name, EngineId, Auth, Input.AuthPassphrase, Priv, Input.PrivPassphrase);
    return true;
}

std::vector<TUsmUser> WithUser(std::vector<TUsmUser> Users, const TUsmUser& User) {
    const auto Same = std::find_if(Users.begin(), Users.end(), [&](const TUsmUser& Other) {
        return Other.Name == User.Name && Other.EngineId == User.EngineId;
    });
    if (Same != Users.end()) *Same = User;
    else Users.push_back(User);
    return Users;
}

TStoredUsers ReadUsers(const std::filesystem::path& Folder) {
    TStoredUsers Stored;
    const TRead Read = ReadFile(Folder, UsersFile, MostUsersBytes);
    if (!Read.Problem.empty() || Read.Missing) {
        Stored.Problem = Read.Problem;
        return Stored;
    }
    std::istringstream Lines(Read.Contents);
    std::string Line;
    size_t Number = 0;
    while (std::getline(Lines, Line)) {
        ++Number;
        if (Number == 1 ? Line == UsersHeader : ParseUser(Line, Stored.Users.emplace_back())) continue;
        Stored.Users.clear();
        Stored.Problem = NotOurs(Read.Path, Number);
        return Stored;
    }
    if (Number == 0) Stored.Problem = NotOurs(Read.Path, 1);
    return Stored;
}

bool ChangeUsers(const std::filesystem::path& Folder, const TUsersChange& Change, std::string& Why,
                 std::vector<TUsmUser>* Now, int WaitMs, bool* Busy) {
    const TSettingsLock Held(Folder, WaitMs);
    if (Busy != nullptr) *Busy = Held.Busy();
    if (!Held.Held()) {
        Why = Held.Why();
        return false;
    }
    TStoredUsers Stored = ReadUsers(Folder);
    if (!Stored.Problem.empty()) {
        Why = Stored.Problem;
        return false;
    }
    if (!Change(Stored.Users, Why) || !WriteUsers(Folder, Stored.Users, Why)) return false;
    if (Now != nullptr) *Now = std::move(Stored.Users);
    return true;
}

bool WithoutUser(std::vector<TUsmUser>& Users, const std::string& Name, const std::string& EngineId) {
    const auto Gone = std::remove_if(Users.begin(), Users.end(), [&](const TUsmUser& User) {
        return User.Name == Name && User.EngineId == EngineId;
    });
    const bool Found = Gone != Users.end();
    Users.erase(Gone, Users.end());
    return Found;
}

bool WriteUsers(const std::filesystem::path& Folder, const std::vector<TUsmUser>& Users, std::string& Why) {
    if (const TStoredUsers Now = ReadUsers(Folder); !Now.Problem.empty()) {
        Why = Now.Problem;
        return false;
    }
    std::string Text = std::string(UsersHeader) + "\n";
    for (const TUsmUser& User : Users) {
        const std::string AuthKey = StoredKey(User.AuthKey), PrivKey = StoredKey(User.PrivKey);
        if ((!User.AuthKey.empty() && AuthKey == Nothing) || (!User.PrivKey.empty() && PrivKey == Nothing)) {
            Why = "the keys could not be protected for this user";
            return false;
        }
        Text += "user " + Field(User.Name) + " " + Field(User.EngineId) + " " + ProtocolName(User.Auth) + " " +
                AuthKey + " " + ProtocolName(User.Priv) + " " + PrivKey + "\n";
    }
    return WriteSetting(Folder, UsersFile, Text, Why);
}

namespace {

// The engine file read: Missing when there is none, false with Problem
// when it is not what Kerrowan writes.
bool ReadEngine(const std::filesystem::path& Folder, TEngine& Engine, bool& Missing, std::string& Problem) {
    const TRead Read = ReadFile(Folder, EngineFile, MostEngineBytes);
    Missing = Read.Missing;
    if (!Read.Problem.empty()) {
        Problem = Read.Problem;
        return false;
    }
    if (Read.Missing) return true;
    std::istringstream Lines(Read.Contents);
    std::string Header, IdWord, Id, BootsWord;
    int64_t Boots = -1;
    if (!std::getline(Lines, Header) || Header != EngineHeader || !(Lines >> IdWord >> Id >> BootsWord >> Boots) ||
        IdWord != "id" || BootsWord != "boots" || !HexToBytes(Id, Engine.Id) || Engine.Id.size() < 5 || Boots < 0 ||
        Boots > MostBoots) {
        Problem = NotOurs(Read.Path, 1);
        Engine.Id.clear();
        return false;
    }
    Engine.Boots = Boots;
    return true;
}

}  // namespace

TEngine StoredEngine(const std::filesystem::path& Folder, std::string& Problem) {
    TEngine Engine;
    bool Missing = false;
    ReadEngine(Folder, Engine, Missing, Problem);
    return Engine;
}

TEngine StartEngine(const std::filesystem::path& Folder, bool Make, std::string& Problem, int WaitMs, bool* Busy) {
    TEngine Engine;
    bool Missing = false;
    if (!SettingsFolderUsable(Folder, Problem)) return Engine;
    // Nothing to lock when there is nothing to count and none is to be made.
    if (!Make && SettingStamp(Folder, EngineFile).empty()) return Engine;
    const TSettingsLock Held(Folder, WaitMs);
    if (Busy != nullptr) *Busy = Held.Busy();
    if (!Held.Held()) {
        Problem = Held.Why();
        return Engine;
    }
    if (!ReadEngine(Folder, Engine, Missing, Problem)) return Engine;
    if (Missing) {
        if (!Make) return Engine;
        Engine.Id = NewEngineId();
    }
    // At the most, boots stay there: RFC 3414 (2.2.2) has the engine then
    // refuse every authenticated message until it is given a new ID.
    Engine.Boots = std::min(Engine.Boots + 1, MostBoots);
    std::string Why;
    if (!WriteSetting(Folder, EngineFile, std::string(EngineHeader) + "\nid " + HexRun(Engine.Id) + "\nboots " +
                                             std::to_string(Engine.Boots) + "\n",
                      Why))
        Problem = Why;
    else if (Engine.Boots == MostBoots)
        Problem = PathText(Folder / EngineFile) + ": this program's engine has started " + std::to_string(MostBoots) +
                  " times, as many as its boots can count, so no authenticated message can be in its time window "
                  "(RFC 3414, 2.2.2); remove the file to make a new engine, and give every sender set up with its "
                  "engine ID the new one";
    return Engine;
}

}  // namespace kerrowan
