/*
 * Applies SNMPv3's User-based Security Model to a received message: it finds the user, checks the
 * digest and the time window, decrypts, and builds the Report or Response to send back. MakeUser
 * turns passphrases into master keys once, because that step hashes a megabyte; the cheaper
 * per-engine keys made from them are kept in TKeyCache. TUsm::Process is the way in for a message:
 * it takes the lock, runs the checks in a fixed order and ends at the first that fails. The member
 * functions it calls use the users, cache, salt and counters without locking, so they must run
 * with the lock held.
 */
#include "snmp/Usm.h"

#include <algorithm>

#include "asn1/BerWriter.h"
#include "crypto/Crypto.h"

namespace kerrowan {
namespace {

using TCheck = TSecurityOutcome::TCheck;
using TReply = TSecurityOutcome::TReply;

// 2^20 octets of repeated passphrase, as RFC 3414 asks. It is a multiple of 64, so PasswordToKey
// hashes exactly 16384 whole pieces.
constexpr size_t PasswordOctets = 1048576;
// How far the time of a message may be from this engine's (RFC 3414, 2.2.3).
constexpr int64_t TimeWindow = 150;
// Engine time stops at this value, and an engine whose boots have reached it takes no message as
// timely.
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
// Indexed by TCounter, so both lists must keep the same order. Report also derives the arc it
// sends from the enumerator, so reordering them would change the OID.
constexpr const char* CounterNames[] = {"usmStatsUnsupportedSecLevels", "usmStatsNotInTimeWindows",
                                        "usmStatsUnknownUserNames",     "usmStatsUnknownEngineIDs",
                                        "usmStatsWrongDigests",         "usmStatsDecryptionErrors"};

// None falls to the default as well, so callers rule it out first, as MakeUser and Process do.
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

// The octets of key each cipher takes. DES takes 8, but its localized key must hold 16, since
// PrivacyIv reads the next 8 as the pre-IV.
size_t KeySize(TPrivProtocol Protocol) {
    switch (Protocol) {
        case TPrivProtocol::Des: return 8;
        case TPrivProtocol::Aes192: return 24;
        case TPrivProtocol::Aes256: return 32;
        default: return 16;
    }
}

// Gathers the differences of all octets instead of stopping at the first, so that the loop's
// length does not tell how much of a digest was right.
bool SameDigest(std::string_view Left, std::string_view Right) {
    if (Left.size() != Right.size()) return false;
    unsigned char Difference = 0;
    for (size_t Index = 0; Index < Left.size(); ++Index)
        Difference |= static_cast<unsigned char>(Left[Index] ^ Right[Index]);
    return Difference == 0;
}

// The low 32 bits, most significant octet first: 258 gives 00 00 01 02. Higher bits are dropped,
// which Secure relies on when it splits the 64-bit salt in two.
std::string Octets32(uint64_t Value) {
    std::string Bytes;
    for (int Shift = 24; Shift >= 0; Shift -= 8) Bytes += static_cast<char>((Value >> Shift) & 0xFF);
    return Bytes;
}

// The IV of a message's privacy: DES's pre-IV of the key with the salt
// laid over it, AES's engine boots and time before the salt.
std::string PrivacyIv(TPrivProtocol Protocol, std::string_view Key, int64_t Boots, int64_t Time,
                      std::string_view Salt) {
    // Four octets of boots, four of time and eight of salt make the 16 of an AES block. Decrypt
    // passes the message's boots and time here, not this engine's.
    if (Protocol != TPrivProtocol::Des)
        return Octets32(static_cast<uint64_t>(Boots)) + Octets32(static_cast<uint64_t>(Time)) + std::string(Salt);
    // Octets 8 to 15 of the localized key, so Key must be its first 16 octets and not the 8 that
    // DES encrypts with.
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
    // The privacy key is localized with the authentication protocol's hash, since a privacy
    // protocol brings none of its own. Without privacy it stays empty.
    if (User.Priv != TPrivProtocol::None) Local.Priv = LocalizeKey(User.Auth, User.PrivKey, EngineId);
    return Local;
}

std::string ExtensionWords(TKeyExtension Extension) {
    return Extension == TKeyExtension::Blumenthal ? "draft-blumenthal-aes-usm-04's key extension"
                                                  : "draft-reeder-snmpv3-usm-3desede-00's key extension";
}

}  // namespace

// Hashes the passphrase, repeated end to end, up to PasswordOctets. The result belongs to no
// engine yet; LocalizeKey ties it to one. An empty passphrase gives an empty key, and must return
// early because the loop below divides by its length.
std::string PasswordToKey(TAuthProtocol Protocol, std::string_view Passphrase) {
    if (Passphrase.empty()) return {};
    // Every 64-octet piece of the repeated passphrase starts within its first
    // copy, so one run of it a piece longer serves for all.
    std::string Repeated;
    while (Repeated.size() < Passphrase.size() + 64) Repeated += Passphrase;
    THasher Hasher(Hash(Protocol));
    // With a passphrase of 10 octets the run is 80 long, and the second piece starts at 64 % 10 =
    // 4, just where the first one left off.
    for (size_t Done = 0; Done < PasswordOctets; Done += 64)
        Hasher.Write(std::string_view(Repeated).substr(Done % Passphrase.size(), 64));
    return Hasher.Final();
}

// Hashes the key, the engine ID and the key again, so that one passphrase gives a different key at
// each engine. The result is as long as the hash's digest.
std::string LocalizeKey(TAuthProtocol Protocol, std::string_view Key, std::string_view EngineId) {
    THasher Hasher(Hash(Protocol));
    Hasher.Write(Key);
    Hasher.Write(EngineId);
    Hasher.Write(Key);
    return Hasher.Final();
}

// Lengthens a localized key that is too short for the cipher by appending hashes until Size is
// reached, then cuts it. A 20-octet SHA-1 key for AES-256 grows to 40 and is cut to 32. Blumenthal
// hashes the key so far; Reeder treats it as a passphrase, which costs a full PasswordToKey each
// round. An empty key stays empty, since there is nothing to extend.
std::string ExtendKey(TKeyExtension Extension, TAuthProtocol Protocol, std::string LocalKey,
                      std::string_view EngineId, size_t Size) {
    while (!LocalKey.empty() && LocalKey.size() < Size)
        LocalKey += Extension == TKeyExtension::Blumenthal
                        ? Digest(Hash(Protocol), LocalKey)
                        : LocalizeKey(Protocol, PasswordToKey(Protocol, LocalKey), EngineId);
    return LocalKey.substr(0, Size);
}

// Makes the master keys once, so that later messages need only localize them. The privacy key is
// hashed with the authentication protocol, so a user without authentication gets neither key, even
// when Priv is set.
TUsmUser MakeUser(std::string Name, std::string EngineId, TAuthProtocol Auth, std::string_view AuthPassphrase,
                  TPrivProtocol Priv, std::string_view PrivPassphrase) {
    TUsmUser User{std::move(Name), std::move(EngineId), Auth, {}, Priv, {}};
    if (Auth != TAuthProtocol::None) User.AuthKey = PasswordToKey(Auth, AuthPassphrase);
    if (Auth != TAuthProtocol::None && Priv != TPrivProtocol::None) User.PrivKey = PasswordToKey(Auth, PrivPassphrase);
    return User;
}

// Seconds since Started on the steady clock, which changes to the system's date do not disturb,
// held at the largest value the message field can carry.
int64_t TEngine::Time() const {
    const auto Seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Started).count();
    return std::min<int64_t>(Seconds, MaxInteger32);
}

// The explicit length keeps the zero octets of the prefix, at which a plain literal would end.
// With the 8 random octets the ID is 13 long.
std::string NewEngineId() { return std::string("\x80\x00\x00\x00\x05", 5) + RandomBytes(8); }

TUsm::TUsm(std::vector<TUsmUser> Users, TEngine Engine) : Users(std::move(Users)), OwnEngine(std::move(Engine)) {
    // The salt counter starts at a random 64-bit value, so that a new run is unlikely to repeat
    // the salts of an earlier one under the same key.
    const std::string Start = RandomBytes(8);
    for (const char Octet : Start) Salt = (Salt << 8) | static_cast<uint8_t>(Octet);
}

// The cache files keys under a user's index in the list, so it must be emptied with the old list;
// otherwise an index could bring up another user's keys.
void TUsm::SetUsers(std::vector<TUsmUser> NewUsers) {
    const std::lock_guard<std::mutex> Held(Lock);
    Users = std::move(NewUsers);
    Cache.Clear();
}

// The cache may stay as it is: each entry is filed under the engine ID its keys were made for,
// whatever this engine's own ID is.
void TUsm::SetEngine(TEngine Engine) {
    const std::lock_guard<std::mutex> Held(Lock);
    OwnEngine = std::move(Engine);
}

TEngine TUsm::Engine() const {
    const std::lock_guard<std::mutex> Held(Lock);
    return OwnEngine;
}

// A user entered for exactly this engine wins over one with an empty engine ID, which stands for
// any engine. When the name is known only for other engines, the first of their IDs goes into the
// outcome, to tell that from an unknown name. The pointer leads into Users, so it holds only while
// the lock is held.
const TUsmUser* TUsm::FindUser(const std::string& Name, const std::string& EngineId,
                               TSecurityOutcome& Outcome) const {
    const TUsmUser* Any = nullptr;
    for (const TUsmUser& User : Users) {
        if (User.Name != Name) continue;
        if (User.EngineId == EngineId) return &User;
        if (User.EngineId.empty()) Any = &User;
        else if (Outcome.OtherEngineId.empty()) Outcome.OtherEngineId = User.EngineId;
    }
    if (Any == nullptr && !Outcome.OtherEngineId.empty()) Outcome.User = TSecurityOutcome::TUser::OtherEngine;
    return Any;
}

// Moves the pair it finds to the front, which keeps Order sorted from most to least recently used.
// The splice relinks the node without moving it, so the iterators in Index stay good.
TLocalKeys* TKeyCache::Find(size_t User, const std::string& EngineId) {
    const auto Found = Index.find({User, EngineId});
    if (Found == Index.end()) return nullptr;
    Order.splice(Order.begin(), Order, Found->second);
    return &Found->second->second;
}

// Stores the keys as the most recently used pair and lets the least recently used one go when
// MaxPairs are held. The reference returned lasts until its pair is dropped or the cache is
// cleared.
TLocalKeys& TKeyCache::Keep(size_t User, const std::string& EngineId, TLocalKeys Keys) {
    if (TLocalKeys* Kept = Find(User, EngineId)) return *Kept = std::move(Keys);
    if (Order.size() >= MaxPairs) {
        // The index entry goes first, because its key is read from the node that the next line
        // destroys.
        Index.erase(Order.back().first);
        Order.pop_back();
    }
    Order.emplace_front(TPair{User, EngineId}, std::move(Keys));
    Index.emplace(Order.front().first, Order.begin());
    return Order.front().second;
}

void TKeyCache::Clear() {
    Index.clear();
    Order.clear();
}

size_t TUsm::KeptKeys() const {
    const std::lock_guard<std::mutex> Held(Lock);
    return Cache.Size();
}

// Tries each key that could fit and takes the first whose plaintext decodes as a scoped PDU. On
// success it fills in Message, and notes the key in Local and the plaintext in the outcome; on
// failure the outcome's words tell what was tried.
bool TUsm::Decrypt(const TUsmUser& User, TLocalKeys& Local, TSnmpMessage& Message, TSecurityOutcome& Outcome) {
    const TV3Header& V3 = Message.V3;
    const size_t Size = KeySize(User.Priv);
    std::vector<std::pair<std::string, std::string>> Tries;  // each key with the words for it
    // The digest is long enough to cut the key from, so there is one candidate. A shorter one,
    // such as SHA-1's 20 octets for AES-256, needs an extension, and the message does not say
    // which its sender used.
    if (User.Priv == TPrivProtocol::Des || Local.Priv.size() >= Size) {
        Tries.emplace_back(Local.Priv.substr(0, Size), AlgorithmName(User.Priv));
    } else {
        for (const TKeyExtension Extension : {TKeyExtension::Blumenthal, TKeyExtension::Reeder}) {
            auto Made = Local.Extended.try_emplace(Extension);
            // Each extended key is made once and stays in Local, so later messages from a cached
            // user and engine skip the costly derivation.
            if (Made.second) Made.first->second = ExtendKey(Extension, User.Auth, Local.Priv, V3.EngineId, Size);
            Tries.emplace_back(Made.first->second, AlgorithmName(User.Priv) + " with " + ExtensionWords(Extension));
        }
    }
    const bool SaltFits = V3.PrivParameters.size() == 8;
    for (const auto& [Key, Words] : Tries) {
        std::string Plain;
        const std::string Iv = PrivacyIv(User.Priv, Local.Priv.substr(0, 16), V3.EngineBoots, V3.EngineTime,
                                         V3.PrivParameters);
        // The qualified name is needed, as the member Decrypt hides the function of the namespace.
        // AES in CFB mode turns any input into some output, so a wrong key shows only when the
        // result fails to decode.
        if (SaltFits && kerrowan::Decrypt(Mode(User.Priv), Key, Iv, V3.EncryptedPdu, Plain) &&
            DecodeScopedPdu(Message, Plain)) {
            // Secure encrypts with this key, so a Response uses the same extension as the Inform
            // it answers.
            Local.Read = Key;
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

// Wraps a scoped PDU in a whole message from this engine, encrypted and signed as Flags ask. User
// and Local may be null only when Flags ask for neither; the name then comes from the request.
std::string TUsm::Secure(const TSnmpMessage& Request, uint8_t Flags, const TUsmUser* User, TLocalKeys* Local,
                         const std::string& ScopedPdu) {
    const std::string Name = User != nullptr ? User->Name : Request.V3.UserName;
    std::string PrivParameters, Body = ScopedPdu;
    if ((Flags & v3flag::Priv) != 0) {
        // DES's salt is the engine boots and a counter; AES's, a 64-bit counter.
        PrivParameters = (User->Priv == TPrivProtocol::Des ? Octets32(static_cast<uint64_t>(OwnEngine.Boots))
                                                           : Octets32(Salt >> 32)) +
                         Octets32(Salt);
        // Moves on after each encrypted message, so that the next one gets another salt and with
        // it another IV.
        ++Salt;
        // DES in CBC mode works on whole blocks of 8, so 13 octets are filled up to 16. AES in CFB
        // mode needs no filling.
        if (User->Priv == TPrivProtocol::Des) Body.resize((Body.size() + 7) / 8 * 8, '\0');
        std::string Cipher;
        kerrowan::Encrypt(Mode(User->Priv), Local->Read,
                          PrivacyIv(User->Priv, Local->Priv.substr(0, 16), OwnEngine.Boots, OwnEngine.Time(),
                                    PrivParameters),
                          Body, Cipher);
        Body = BerEncode(ber::OctetString, Cipher);
    }
    // Zero without authentication, which leaves the digest field empty and skips the signing
    // below.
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
        // The digest covers the whole message with zeros in the digest's own place, so it is
        // computed from the finished encoding and laid over those zeros. The length does not
        // change, so the encoded lengths around it still hold.
        Message.replace(At, DigestSize, Hmac(Hash(User->Auth), Local->Auth, Message).substr(0, DigestSize));
    }
    return Message;
}

// Builds a Report that carries one usmStats counter, raised first so that its value includes this
// event. With a user it is authenticated, without one it is plain; it is never encrypted.
std::string TUsm::Report(const TSnmpMessage& Request, size_t Counter, const TUsmUser* User, TLocalKeys* Local) {
    // The enumerators start at 0 and the arcs at 1: UnknownEngineIds is 3 and gives
    // 1.3.6.1.6.3.15.1.1.4.0.
    const std::vector<uint32_t> Name = {1, 3, 6, 1, 6, 3, 15, 1, 1, static_cast<uint32_t>(Counter + 1), 0};
    const int64_t RequestId = Request.HasPdu && !Request.Encrypted ? Request.RequestId : UnknownRequestId;
    const std::string Binding = BerEncode(ber::Sequence, BerEncodeOid(Name) + BerEncodeUnsigned(ber::Counter32, ++Counters[Counter]));
    const std::string Pdu = BerEncode(pdu::Report, BerEncodeInteger(RequestId) + BerEncodeInteger(0) +
                                                       BerEncodeInteger(0) + BerEncode(ber::Sequence, Binding));
    const std::string Scoped =
        BerEncode(ber::Sequence, BerEncode(ber::OctetString, OwnEngine.Id) + BerEncode(ber::OctetString, "") + Pdu);
    return Secure(Request, User != nullptr ? v3flag::Auth : 0, User, Local, Scoped);
}

// Answers with the Inform's own context and at its own security level; the mask drops the
// reportable flag, since a Response calls for no Report.
std::string TUsm::Response(const TSnmpMessage& Inform, const TUsmUser& User, TLocalKeys* Local) {
    const TV3Header& V3 = Inform.V3;
    const std::string Scoped = BerEncode(ber::Sequence, BerEncode(ber::OctetString, V3.ContextEngineId) +
                                                            BerEncode(ber::OctetString, V3.ContextName) +
                                                            ResponsePdu(Inform));
    return Secure(Inform, V3.Flags & (v3flag::Auth | v3flag::Priv), &User, Local, Scoped);
}

// Datagram must be the very octets Message was decoded from, because AuthOffset is a position in
// them. Besides checking, it completes Message with the decrypted PDU. A message of another
// version or security model comes back with Checked unset.
TSecurityOutcome TUsm::Process(std::string_view Datagram, TSnmpMessage& Message) {
    TSecurityOutcome Outcome;
    const TV3Header& V3 = Message.V3;
    if (!Message.HasVersion || Message.Version != 3 || V3.SecurityModel != 3) return Outcome;
    const std::lock_guard<std::mutex> Held(Lock);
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
    Outcome.Authoritative = !OwnEngine.Id.empty() && V3.EngineId == OwnEngine.Id;
    Outcome.BootsAtMost = Outcome.Authoritative && OwnEngine.Boots >= MaxInteger32;
    // Ends Process at a failed check. A Report is attached only if the message may have one and
    // this engine has an ID to send it under; otherwise the outcome goes back without a reply.
    const auto Answer = [&](size_t Counter, const TUsmUser* User, TLocalKeys* Local) {
        if (!Reportable || OwnEngine.Id.empty()) return Outcome;
        Outcome.Reply = Report(Message, Counter, User, Local);
        Outcome.ReplyWords = std::string("a Report (") + CounterNames[Counter] + ")";
        Outcome.Kind = Counter == UnknownEngineIds ? TReply::EngineDiscovery
                       : Counter == NotInTimeWindows ? TReply::TimeWindow
                                                     : TReply::Refusal;
        // After discovery or a time report the sender is expected to try again with the values it
        // was given; a refusal ends the exchange.
        Outcome.KeepListening = Outcome.Kind != TReply::Refusal;
        return Outcome;
    };
    // Engine discovery: a sender that asks this engine for its ID, boots and time.
    if (!Outcome.Authoritative) {
        // A message that is not reportable, such as a trap, goes on instead: there the sender's
        // engine is the authoritative one, and its ID selects the user and the keys.
        if (Reportable && !OwnEngine.Id.empty()) return Answer(UnknownEngineIds, nullptr, nullptr);
    }
    const TUsmUser* User = FindUser(V3.UserName, V3.EngineId, Outcome);
    // The engine named in the message is the one to report an unknown user, so for another
    // engine's message the outcome alone tells of it.
    if (User == nullptr) return Outcome.Authoritative ? Answer(UnknownUserNames, nullptr, nullptr) : Outcome;
    Outcome.User = TSecurityOutcome::TUser::Found;
    Outcome.UserAuth = User->Auth;
    Outcome.UserPriv = User->Priv;
    if (Auth && User->Auth == TAuthProtocol::None) {
        Outcome.Auth = TCheck::NoKey;
        return Answer(UnsupportedSecLevels, nullptr, nullptr);
    }
    TLocalKeys* Local = nullptr;
    if (Auth) {
        // Keys for an engine not yet verified are made for this check alone,
        // and kept only once its digest has passed.
        const size_t UserIndex = static_cast<size_t>(User - Users.data());
        TLocalKeys Fresh;
        Local = Cache.Find(UserIndex, V3.EngineId);
        if (Local == nullptr) {
            Fresh = Localized(*User, V3.EngineId);
            Local = &Fresh;
        }
        const size_t Length = DigestLength(User->Auth);
        // The length is checked before the digest is blanked out, so that exactly the field's own
        // octets are replaced and the datagram keeps its size.
        if (V3.AuthParameters.size() != Length) {
            Outcome.Auth = TCheck::WrongLength;
        } else {
            std::string Zeroed(Datagram);
            Zeroed.replace(V3.AuthOffset, Length, Length, '\0');
            const std::string Expected = Hmac(Hash(User->Auth), Local->Auth, Zeroed).substr(0, Length);
            Outcome.Auth = SameDigest(Expected, V3.AuthParameters) ? TCheck::Passed : TCheck::Failed;
        }
        if (Outcome.Auth != TCheck::Passed) return Answer(WrongDigests, nullptr, nullptr);
        // Fresh ends with this block, so Local must point to the kept copy before the code below
        // uses it.
        if (Local == &Fresh) Local = &Cache.Keep(UserIndex, V3.EngineId, std::move(Fresh));
    }
    if (Priv && User->Priv == TPrivProtocol::None) {
        Outcome.Priv = TCheck::NoKey;
        return Answer(UnsupportedSecLevels, nullptr, nullptr);
    }
    if (Auth && Outcome.Authoritative) {
        const int64_t Now = OwnEngine.Time();
        // With the engine's time at 1000, times from 850 to 1150 pass and 1151 does not. The test
        // comes after the digest, which vouches for the boots and time it reads.
        Outcome.InTimeWindow = OwnEngine.Boots < MaxInteger32 && V3.EngineBoots == OwnEngine.Boots &&
                               V3.EngineTime >= Now - TimeWindow && V3.EngineTime <= Now + TimeWindow;
        // Answered with this engine's boots and time, so that the sender tries again in step.
        if (!Outcome.InTimeWindow) return Answer(NotInTimeWindows, User, Local);
    }
    // Local is set here: privacy without authentication returned early, and a message with
    // authentication got its keys above.
    if (Priv && !Decrypt(*User, *Local, Message, Outcome)) {
        Outcome.Priv = TCheck::Failed;
        return Answer(DecryptionErrors, nullptr, nullptr);
    }
    if (Priv) Outcome.Priv = TCheck::Passed;
    // Only an Inform sent to this engine is confirmed. Local may be null for one without
    // authentication, and Secure then does not touch it.
    if (Outcome.Authoritative && Message.HasPdu && Message.PduTag == pdu::InformRequest && ReadWhole(Message)) {
        Outcome.Reply = Response(Message, *User, Local);
        Outcome.ReplyWords = "a Response";
        Outcome.Kind = TReply::Response;
    }
    return Outcome;
}

}  // namespace kerrowan
