#include "usm/Usm.h"

#include <algorithm>

#include "asn1/BerWriter.h"
#include "base/ThreadCaches.h"
#include "crypto/Crypto.h"

namespace kerrowan {
namespace {

using TCheck = TSecurityOutcome::TCheck;
using TReply = TSecurityOutcome::TReply;

constexpr size_t PasswordOctets = 1048576;
// How far the time of a message may be from this engine's (RFC 3414, 2.2.3).
constexpr int64_t TimeWindow = 150;
constexpr int64_t MaxInteger32 = 2147483647;
// The largest message this engine takes: the largest UDP datagram over IPv4.
constexpr int64_t OwnMaxSize = 65507;
// The smallest that any SNMP engine must take (RFC 3412, msgMaxSize).
constexpr int64_t SmallestMaxSize = 484;
// The request-id of a Report whose request's could not be read (RFC 3412, 7.1).
constexpr int64_t UnknownRequestId = 2147483647;

// The usmStats counters, in the order of their arcs under usmStats (RFC 3414, 5).
enum TCounter : size_t { UnsupportedSecLevels, NotInTimeWindows, UnknownUserNames, UnknownEngineIds, WrongDigests,
                         DecryptionErrors };
constexpr const char* CounterNames[] = {"usmStatsUnsupportedSecLevels", "usmStatsNotInTimeWindows",
                                        "usmStatsUnknownUserNames",     "usmStatsUnknownEngineIDs",
                                        "usmStatsWrongDigests",         "usmStatsDecryptionErrors"};

THashAlgorithm Hash(TAuthProtocol Protocol) {
    switch (Protocol) {
        case TAuthProtocol::Md5: return THashAlgorithm::Md5;
        case TAuthProtocol::Sha224: return THashAlgorithm::Sha224;
        case TAuthProtocol::Sha256: return THashAlgorithm::Sha256;
        case TAuthProtocol::Sha384: return THashAlgorithm::Sha384;
        case TAuthProtocol::Sha512: return THashAlgorithm::Sha512;
        default: return THashAlgorithm::Sha1;
    }
}

size_t KeySize(TPrivProtocol Protocol) {
    switch (Protocol) {
        case TPrivProtocol::Des: return 8;
        case TPrivProtocol::Aes192: return 24;
        case TPrivProtocol::Aes256: return 32;
        default: return 16;
    }
}

bool SameDigest(std::string_view Left, std::string_view Right) {
    if (Left.size() != Right.size()) return false;
    unsigned char Difference = 0;
    for (size_t Index = 0; Index < Left.size(); ++Index)
        Difference |= static_cast<unsigned char>(Left[Index] ^ Right[Index]);
    return Difference == 0;
}

std::string Octets32(uint64_t Value) {
    std::string Bytes;
    for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes += static_cast<char>((Value >> Shift) & 0xFF);
    return Bytes;
}

// The IV of a message's privacy: DES's pre-IV of the key with the salt
// laid over it, AES's engine boots and time before the salt.
std::string PrivacyIv(TPrivProtocol Protocol, std::string_view Key, int64_t Boots, int64_t Time,
                      std::string_view Salt) {
    if (Protocol != TPrivProtocol::Des)
        return Octets32(static_cast<uint64_t>(Boots)) + Octets32(static_cast<uint64_t>(Time)) + std::string(Salt);
    std::string Iv(Key.substr(8, 8));
    for (size_t Index = 0; Index < Iv.size() && Index < Salt.size(); ++Index) Iv[Index] ^= Salt[Index];
    return Iv;
}

TCipherMode Mode(TPrivProtocol Protocol) {
    return Protocol == TPrivProtocol::Des ? TCipherMode::DesCbc : TCipherMode::AesCfb;
}

// User's keys localised to EngineId.
TLocalKeys Localized(const TUsmUser& User, const std::string& EngineId) {
    TLocalKeys Local;
    Local.Auth = LocalizeKey(User.Auth, User.AuthKey, EngineId);
    if (User.Priv != TPrivProtocol::None) Local.Priv = LocalizeKey(User.Auth, User.PrivKey, EngineId);
    return Local;
}

std::string ExtensionWords(TKeyExtension Extension) {
    return Extension == TKeyExtension::Blumenthal ? "draft-blumenthal-aes-usm-04's key extension"
                                                  : "draft-reeder-snmpv3-usm-3desede-00's key extension";
}

}  // namespace

std::string PasswordToKey(TAuthProtocol Protocol, std::string_view Passphrase) {
    if (Passphrase.empty()) return {};
    // Every 64-octet piece of the repeated passphrase starts within its first
    // copy, so one run of it a piece longer serves for all.
    std::string Repeated;
    while (Repeated.size() < Passphrase.size() + 64) Repeated += Passphrase;
    THasher Hasher(Hash(Protocol));
    for (size_t Done = 0; Done < PasswordOctets; Done += 64)
        Hasher.Write(std::string_view(Repeated).substr(Done % Passphrase.size(), 64));
    return Hasher.Final();
}

std::string LocalizeKey(TAuthProtocol Protocol, std::string_view Key, std::string_view EngineId) {
    THasher Hasher(Hash(Protocol));
    Hasher.Write(Key);
    Hasher.Write(EngineId);
    Hasher.Write(Key);
    return Hasher.Final();
}

std::string ExtendKey(TKeyExtension Extension, TAuthProtocol Protocol, std::string LocalKey,
                      std::string_view EngineId, size_t Size) {
    while (!LocalKey.empty() && LocalKey.size() < Size)
        LocalKey += Extension == TKeyExtension::Blumenthal
                        ? Digest(Hash(Protocol), LocalKey)
                        : LocalizeKey(Protocol, PasswordToKey(Protocol, LocalKey), EngineId);
    return LocalKey.substr(0, Size);
}

TUsmUser MakeUser(std::string Name, std::string EngineId, TAuthProtocol Auth, std::string_view AuthPassphrase,
                  TPrivProtocol Priv, std::string_view PrivPassphrase) {
    TUsmUser User{std::move(Name), std::move(EngineId), Auth, {}, Priv, {}};
    if (Auth != TAuthProtocol::None) User.AuthKey = PasswordToKey(Auth, AuthPassphrase);
    if (Auth != TAuthProtocol::None && Priv != TPrivProtocol::None) User.PrivKey = PasswordToKey(Auth, PrivPassphrase);
    return User;
}

int64_t TEngine::Time() const {
    const auto Seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Started).count();
    return std::min<int64_t>(Seconds, MaxInteger32);
}

std::string NewEngineId() { return std::string("\x80\x00\x00\x00\x05", 5) + RandomBytes(8); }

TUsm::TUsm(std::vector<TUsmUser> Users, TEngine Engine)
    : Users(std::make_shared<const std::vector<TUsmUser>>(std::move(Users))), OwnEngine(std::move(Engine)),
      Generation(NewGeneration()) {
    const std::string Start = RandomBytes(8);
    for (const char Octet : Start) Salt = (Salt << 8) | static_cast<uint8_t>(Octet);
}

void TUsm::SetUsers(std::vector<TUsmUser> NewUsers) {
    const std::lock_guard<std::shared_mutex> Held(Lock);
    Users = std::make_shared<const std::vector<TUsmUser>>(std::move(NewUsers));
    Cache.Clear();
    Generation = NewGeneration();
}

void TUsm::SetEngine(TEngine Engine) {
    const std::lock_guard<std::shared_mutex> Held(Lock);
    OwnEngine = std::move(Engine);
    Generation = NewGeneration();
}

TEngine TUsm::Engine() const {
    const std::lock_guard<std::shared_mutex> Held(Lock);
    return OwnEngine;
}

const TUsmUser* TUsm::FindUser(const std::string& Name, const std::string& EngineId,
                               TSecurityOutcome& Outcome) const {
    const TUsmUser* Any = nullptr;
    for (const TUsmUser& User : *Users) {
        if (User.Name != Name) continue;
        if (User.EngineId == EngineId) return &User;
        if (User.EngineId.empty()) Any = &User;
        else if (Outcome.OtherEngineId.empty()) Outcome.OtherEngineId = User.EngineId;
    }
    if (Any == nullptr && !Outcome.OtherEngineId.empty()) Outcome.User = TSecurityOutcome::TUser::OtherEngine;
    return Any;
}

std::shared_ptr<const TLocalKeys> TKeyCache::Find(size_t User, std::string_view EngineId) const {
    const auto Found = Pairs.find(std::pair<size_t, std::string_view>(User, EngineId));
    if (Found == Pairs.end()) return nullptr;
    Found->second.Used.store(++Uses, std::memory_order_relaxed);
    return Found->second.Keys;
}

void TKeyCache::Keep(size_t User, const std::string& EngineId, TLocalKeys Keys) {
    auto Kept = std::make_shared<const TLocalKeys>(std::move(Keys));
    auto Found = Pairs.find(std::pair<size_t, std::string_view>(User, EngineId));
    if (Found == Pairs.end()) {
        if (Pairs.size() >= MaxPairs) {
            // Rare: only a new verified engine when the cache is full.
            const auto Oldest = std::min_element(Pairs.begin(), Pairs.end(), [](const auto& Left, const auto& Right) {
                return Left.second.Used.load(std::memory_order_relaxed) < Right.second.Used.load(std::memory_order_relaxed);
            });
            Pairs.erase(Oldest);
        }
        Found = Pairs.try_emplace(std::pair<size_t, std::string>(User, EngineId)).first;
    }
    Found->second.Keys = std::move(Kept);
    Found->second.Used.store(++Uses, std::memory_order_relaxed);
}

void TKeyCache::Clear() { Pairs.clear(); }

size_t TUsm::KeptKeys() const {
    const std::lock_guard<std::shared_mutex> Held(Lock);
    return Cache.Size();
}

namespace {

// Decrypts Message's scoped PDU with User's keys as Local has them, and
// reads it; Extended gains any lengthened key it made, ReadWith the key
// that read it, for its answer.
bool DecryptScoped(const TUsmUser& User, const TLocalKeys& Local, std::map<TKeyExtension, std::string>& Extended,
                   TSnmpMessage& Message, TSecurityOutcome& Outcome, std::string& ReadWith) {
    const TV3Header& V3 = Message.V3;
    const size_t Size = KeySize(User.Priv);
    std::vector<std::pair<std::string, std::string>> Tries;  // each key with the words for it
    if (User.Priv == TPrivProtocol::Des || Local.Priv.size() >= Size) {
        Tries.emplace_back(Local.Priv.substr(0, Size), AlgorithmName(User.Priv));
    } else {
        for (const TKeyExtension Extension : {TKeyExtension::Blumenthal, TKeyExtension::Reeder}) {
            const auto Kept = Local.Extended.find(Extension);
            auto Made = Extended.try_emplace(Extension);
            if (Made.second)
                Made.first->second = Kept != Local.Extended.end()
                                         ? Kept->second
                                         : ExtendKey(Extension, User.Auth, Local.Priv, V3.EngineId, Size);
            Tries.emplace_back(Made.first->second, AlgorithmName(User.Priv) + " with " + ExtensionWords(Extension));
        }
    }
    const bool SaltFits = V3.PrivParameters.size() == 8;
    for (const auto& [Key, Words] : Tries) {
        std::string Plain;
        const std::string Iv = PrivacyIv(User.Priv, Local.Priv.substr(0, 16), V3.EngineBoots, V3.EngineTime,
                                         V3.PrivParameters);
        if (SaltFits && kerrowan::Decrypt(Mode(User.Priv), Key, Iv, V3.EncryptedPdu, Plain) &&
            DecodeScopedPdu(Message, Plain)) {
            ReadWith = Key;
            Outcome.PrivWords = Words;
            Outcome.ScopedPdu = std::move(Plain);
            return true;
        }
    }
    Outcome.PrivWords = AlgorithmName(User.Priv);
    if (Tries.size() > 1) Outcome.PrivWords += " with either key extension (Blumenthal's and Reeder's)";
    if (!SaltFits)
        Outcome.PrivWords += "; its privacy parameters are " + std::to_string(V3.PrivParameters.size()) +
                             " octets long, not 8";
    return false;
}

}  // namespace

std::string TUsm::Secure(const TSnmpMessage& Request, uint8_t Flags, const TUsmUser* User, const TLocalKeys* Local,
                         std::string_view PrivKey, const std::string& ScopedPdu) {
    const std::string Name = User != nullptr ? User->Name : Request.V3.UserName;
    std::string PrivParameters, Body = ScopedPdu;
    if ((Flags & v3flag::Priv) != 0) {
        // DES's salt is the engine boots and a counter; AES's, a 64-bit counter.
        PrivParameters = (User->Priv == TPrivProtocol::Des ? Octets32(static_cast<uint64_t>(OwnEngine.Boots))
                                                           : Octets32(Salt >> 32)) +
                         Octets32(Salt);
        ++Salt;
        if (User->Priv == TPrivProtocol::Des) Body.resize((Body.size() + 7) / 8 * 8, '\0');
        std::string Cipher;
        kerrowan::Encrypt(Mode(User->Priv), PrivKey,
                          PrivacyIv(User->Priv, Local->Priv.substr(0, 16), OwnEngine.Boots, OwnEngine.Time(),
                                    PrivParameters),
                          Body, Cipher);
        Body = BerEncode(ber::OctetString, Cipher);
    }
    const size_t DigestSize = (Flags & v3flag::Auth) != 0 ? DigestLength(User->Auth) : 0;
    const std::string Security =
        BerEncode(ber::Sequence, BerEncode(ber::OctetString, OwnEngine.Id) + BerEncodeInteger(OwnEngine.Boots) +
                                     BerEncodeInteger(OwnEngine.Time()) + BerEncode(ber::OctetString, Name) +
                                     BerEncode(ber::OctetString, std::string(DigestSize, '\0')) +
                                     BerEncode(ber::OctetString, PrivParameters));
    // This engine takes any size up to its own most; a sender that takes
    // less is told its own size, so that no answer is longer for it.
    const int64_t MaxSize = std::clamp<int64_t>(Request.V3.MaxSize, SmallestMaxSize, OwnMaxSize);
    const std::string Header = BerEncode(ber::Sequence, BerEncodeInteger(Request.V3.MessageId) +
                                                            BerEncodeInteger(MaxSize) +
                                                            BerEncode(ber::OctetString, std::string(1, static_cast<char>(Flags))) +
                                                            BerEncodeInteger(3));
    std::string Message = BerEncode(ber::Sequence, BerEncodeInteger(3) + Header +
                                                       BerEncode(ber::OctetString, Security) + Body);
    if (DigestSize != 0) {
        // The digest's place, as a reader finds it.
        const size_t At = DecodeMessage(Message).V3.AuthOffset;
        Message.replace(At, DigestSize, Hmac(Hash(User->Auth), Local->Auth, Message).substr(0, DigestSize));
    }
    return Message;
}

std::string TUsm::Report(const TSnmpMessage& Request, size_t Counter, const TUsmUser* User, const TLocalKeys* Local) {
    const std::vector<uint32_t> Name = {1, 3, 6, 1, 6, 3, 15, 1, 1, static_cast<uint32_t>(Counter + 1), 0};
    const int64_t RequestId = Request.HasPdu && !Request.Encrypted ? Request.RequestId : UnknownRequestId;
    const std::string Binding = BerEncode(ber::Sequence, BerEncodeOid(Name) + BerEncodeUnsigned(ber::Counter32, ++Counters[Counter]));
    const std::string Pdu = BerEncode(pdu::Report, BerEncodeInteger(RequestId) + BerEncodeInteger(0) +
                                                       BerEncodeInteger(0) + BerEncode(ber::Sequence, Binding));
    const std::string Scoped =
        BerEncode(ber::Sequence, BerEncode(ber::OctetString, OwnEngine.Id) + BerEncode(ber::OctetString, "") + Pdu);
    return Secure(Request, User != nullptr ? v3flag::Auth : 0, User, Local, {}, Scoped);
}

std::string TUsm::Response(const TSnmpMessage& Inform, const TUsmUser& User, const TLocalKeys* Local,
                           std::string_view ReadWith) {
    const TV3Header& V3 = Inform.V3;
    const std::string Scoped = BerEncode(ber::Sequence, BerEncode(ber::OctetString, V3.ContextEngineId) +
                                                            BerEncode(ber::OctetString, V3.ContextName) +
                                                            ResponsePdu(Inform));
    return Secure(Inform, V3.Flags & (v3flag::Auth | v3flag::Priv), &User, Local, ReadWith, Scoped);
}

namespace {

// What a thread last found for a (user, engine) pair of a security model,
// so that its next message of that pair looks at nothing shared: a storm of
// one agent's traps read on many threads at once never meets on a lock.
// Good while the model's generation is the one it was found in.
struct TRecent {
    uint64_t Generation = 0;  // none is 0
    std::string UserName, EngineId;
    std::shared_ptr<const std::vector<TUsmUser>> Users;
    size_t UserIndex = 0;
    std::shared_ptr<const TLocalKeys> Keys;
    std::string OtherEngineId;
    bool Authoritative = false, BootsAtMost = false, Discovers = false;
    int64_t Boots = 0;
    std::chrono::steady_clock::time_point Started;
};
// This thread's recent find, where threads keep theirs; else Own, a find
// of this use alone.
TRecent& RecentOf(TRecent& Own) {
    if constexpr (ThreadCaches) {
        thread_local TRecent Recent;
        return Recent;
    } else {
        return Own;
    }
}

// Every model's every change has a generation of its own, never one another
// model had, so that a thread's recent find is never taken for a new model's.
std::atomic<uint64_t> Generations{0};

}  // namespace

uint64_t TUsm::NewGeneration() { return ++Generations; }

TSecurityOutcome TUsm::Process(std::string_view Datagram, TSnmpMessage& Message) {
    TRecent Own;
    TRecent& Recent = RecentOf(Own);
    TSecurityOutcome Outcome;
    const TV3Header& V3 = Message.V3;
    if (!Message.HasVersion || Message.Version != 3 || V3.SecurityModel != 3) return Outcome;
    Outcome.Checked = true;
    const bool Auth = (V3.Flags & v3flag::Auth) != 0;
    const bool Priv = (V3.Flags & v3flag::Priv) != 0;
    Outcome.Auth = Auth ? TCheck::NotTried : TCheck::NotAsked;
    Outcome.Priv = Priv ? TCheck::NotTried : TCheck::NotAsked;
    // Privacy without authentication has no keys to decrypt with; the
    // reader names the break.
    if (Priv && !Auth) return Outcome;
    // Only a well-formed message that asks for reports gets one.
    const bool Reportable = (V3.Flags & v3flag::Reportable) != 0 && Message.Verdict == TSnmpMessage::TVerdict::WellFormed;
    // Shared while the users, the cache and the engine are looked at, held
    // alone only to change them or the counters, never while a digest is
    // checked or a message decrypted: many readers verify and decrypt at
    // once. A thread's next message of the same verified pair takes it not
    // at all.
    std::shared_lock<std::shared_mutex> Looking(Lock, std::defer_lock);
    const auto Answer = [&](size_t Counter, const TUsmUser* User, const TLocalKeys* Local) {
        if (Looking.owns_lock()) Looking.unlock();
        const std::lock_guard<std::shared_mutex> Answering(Lock);
        if (!Reportable || OwnEngine.Id.empty()) return Outcome;
        Outcome.Reply = Report(Message, Counter, User, Local);
        Outcome.ReplyWords = std::string("a Report (") + CounterNames[Counter] + ")";
        Outcome.Kind = Counter == UnknownEngineIds ? TReply::EngineDiscovery
                       : Counter == NotInTimeWindows ? TReply::TimeWindow
                                                     : TReply::Refusal;
        Outcome.KeepListening = Outcome.Kind != TReply::Refusal;
        return Outcome;
    };
    const bool Again = Auth && Recent.Generation == Generation.load(std::memory_order_acquire) &&
                       Recent.UserName == V3.UserName && Recent.EngineId == V3.EngineId &&
                       !(Reportable && Recent.Discovers);
    if (!Again) {
        Looking.lock();
        Outcome.Authoritative = !OwnEngine.Id.empty() && V3.EngineId == OwnEngine.Id;
        Outcome.BootsAtMost = Outcome.Authoritative && OwnEngine.Boots >= MaxInteger32;
        // Engine discovery: a sender that asks this engine for its ID, boots and time.
        if (!Outcome.Authoritative && Reportable && !OwnEngine.Id.empty())
            return Answer(UnknownEngineIds, nullptr, nullptr);
        const TUsmUser* Found = FindUser(V3.UserName, V3.EngineId, Outcome);
        if (Found == nullptr) return Outcome.Authoritative ? Answer(UnknownUserNames, nullptr, nullptr) : Outcome;
        // The users and keys as they are now, kept while the lock is let go.
        Recent = {};
        Recent.Users = Users;
        Recent.UserIndex = static_cast<size_t>(Found - Users->data());
        Recent.Keys = Auth ? Cache.Find(Recent.UserIndex, V3.EngineId) : nullptr;
        Recent.OtherEngineId = Outcome.OtherEngineId;
        Recent.Authoritative = Outcome.Authoritative;
        Recent.BootsAtMost = Outcome.BootsAtMost;
        Recent.Discovers = !Outcome.Authoritative && !OwnEngine.Id.empty();
        Recent.Boots = OwnEngine.Boots;
        Recent.Started = OwnEngine.Started;
        // Good for the next message only once its keys are found here.
        if (Recent.Keys != nullptr) {
            Recent.Generation = Generation.load(std::memory_order_relaxed);
            Recent.UserName = V3.UserName;
            Recent.EngineId = V3.EngineId;
        }
        Looking.unlock();
    } else {
        Outcome.Authoritative = Recent.Authoritative;
        Outcome.BootsAtMost = Recent.BootsAtMost;
        Outcome.OtherEngineId = Recent.OtherEngineId;
    }
    // This thread's own from here on: no count of a shared pointer is
    // touched for a message of a pair it has seen.
    const std::shared_ptr<const std::vector<TUsmUser>>& UsersNow = Recent.Users;
    const TUsmUser& User = (*UsersNow)[Recent.UserIndex];
    const size_t UserIndex = Recent.UserIndex;
    const TLocalKeys* Local = Recent.Keys.get();
    const bool Cached = Local != nullptr;
    TLocalKeys Fresh;
    const int64_t Boots = Recent.Boots;
    const int64_t Now = TEngine{{}, Boots, Recent.Started}.Time();
    Outcome.User = TSecurityOutcome::TUser::Found;
    Outcome.UserAuth = User.Auth;
    Outcome.UserPriv = User.Priv;
    if (Auth && User.Auth == TAuthProtocol::None) {
        Outcome.Auth = TCheck::NoKey;
        return Answer(UnsupportedSecLevels, nullptr, nullptr);
    }
    if (Auth) {
        // Keys for an engine not yet verified are made for this check alone,
        // and kept only once its digest has passed.
        if (!Cached) {
            Fresh = Localized(User, V3.EngineId);
            Local = &Fresh;
        }
        const size_t Length = DigestLength(User.Auth);
        if (V3.AuthParameters.size() != Length) {
            Outcome.Auth = TCheck::WrongLength;
        } else {
            std::string Zeroed(Datagram);
            Zeroed.replace(V3.AuthOffset, Length, Length, '\0');
            const std::string Expected = Hmac(Hash(User.Auth), Local->Auth, Zeroed).substr(0, Length);
            Outcome.Auth = SameDigest(Expected, V3.AuthParameters) ? TCheck::Passed : TCheck::Failed;
        }
        if (Outcome.Auth != TCheck::Passed) return Answer(WrongDigests, nullptr, nullptr);
        if (!Cached) {
            // Users set up anew meanwhile have keys of their own.
            const std::lock_guard<std::shared_mutex> Keeping(Lock);
            if (UsersNow == Users) Cache.Keep(UserIndex, V3.EngineId, *Local);
            Generation = NewGeneration();
        }
    }
    if (Priv && User.Priv == TPrivProtocol::None) {
        Outcome.Priv = TCheck::NoKey;
        return Answer(UnsupportedSecLevels, nullptr, nullptr);
    }
    if (Auth && Outcome.Authoritative) {
        Outcome.InTimeWindow = Boots < MaxInteger32 && V3.EngineBoots == Boots && V3.EngineTime >= Now - TimeWindow &&
                               V3.EngineTime <= Now + TimeWindow;
        // Answered with this engine's boots and time, so that the sender tries again in step.
        if (!Outcome.InTimeWindow) return Answer(NotInTimeWindows, &User, Local);
    }
    std::string ReadWith;
    if (Priv) {
        std::map<TKeyExtension, std::string> Extended;
        const bool Read = DecryptScoped(User, *Local, Extended, Message, Outcome, ReadWith);
        // A lengthened key made now is kept for the engine's next message.
        if (Extended.size() > Local->Extended.size()) {
            TLocalKeys Longer = *Local;
            Longer.Extended = std::move(Extended);
            const std::lock_guard<std::shared_mutex> Keeping(Lock);
            if (UsersNow == Users) Cache.Keep(UserIndex, V3.EngineId, std::move(Longer));
            Generation = NewGeneration();
        }
        if (!Read) {
            Outcome.Priv = TCheck::Failed;
            return Answer(DecryptionErrors, nullptr, nullptr);
        }
        Outcome.Priv = TCheck::Passed;
    }
    if (Outcome.Authoritative && Message.HasPdu && Message.PduTag == pdu::InformRequest && ReadWhole(Message)) {
        const std::lock_guard<std::shared_mutex> Answering(Lock);
        Outcome.Reply = Response(Message, User, Local, ReadWith);
        Outcome.ReplyWords = "a Response";
        Outcome.Kind = TReply::Response;
    }
    return Outcome;
}

}  // namespace kerrowan
