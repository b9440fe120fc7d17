// The user-based security model (RFC 3414, RFC 7860 for SHA-2, RFC 3826 for
// AES) as a receiver of traps and informs needs it: keys from passphrases,
// localised to each engine as its messages come (so no engine ID need be
// listed), authentication checked, scoped PDUs decrypted; and this
// program's own engine, which answers engine discovery and informs.
#pragma once

#include <chrono>
#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "snmp/Security.h"

namespace kerrowan {

// A user as set up: the keys its passphrases give (RFC 3414, A.2), never the
// passphrases themselves. The privacy key is made with the authentication
// protocol's hash, as the model has it.
struct TUsmUser {
    std::string Name;
    std::string EngineId;  // empty: any engine
    TAuthProtocol Auth = TAuthProtocol::None;
    std::string AuthKey;
    TPrivProtocol Priv = TPrivProtocol::None;
    std::string PrivKey;
    bool operator==(const TUsmUser&) const = default;
};

// The key of a passphrase: 1,048,576 octets of it repeated, hashed with the
// authentication protocol's hash. Done once, when a user is set up.
std::string PasswordToKey(TAuthProtocol Protocol, std::string_view Passphrase);

// A key localised to an engine: H(key, engine ID, key).
std::string LocalizeKey(TAuthProtocol Protocol, std::string_view Key, std::string_view EngineId);

// The two ways senders lengthen a localised key that is too short for
// AES-192 or AES-256: draft-blumenthal-aes-usm-04 appends the hash of the
// key so far; draft-reeder-snmpv3-usm-3desede-00 appends the key so far,
// taken as a passphrase and localised again.
enum class TKeyExtension : uint8_t { Blumenthal, Reeder };
std::string ExtendKey(TKeyExtension Extension, TAuthProtocol Protocol, std::string LocalKey,
                      std::string_view EngineId, size_t Size);

// A user with the keys of its passphrases.
TUsmUser MakeUser(std::string Name, std::string EngineId, TAuthProtocol Auth, std::string_view AuthPassphrase,
                  TPrivProtocol Priv, std::string_view PrivPassphrase);

// This program's SNMP engine, for the messages it is authoritative for.
struct TEngine {
    std::string Id;
    int64_t Boots = 0;
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    // Seconds since this program started, as snmpEngineTime.
    int64_t Time() const;
};

// A new engine ID in RFC 3411's format: the enterprise-number form with no
// enterprise of its own (0), format 5 (octets), and 8 random octets.
std::string NewEngineId();

// A user's keys localised to one engine.
struct TLocalKeys {
    std::string Auth;
    std::string Priv;
    // For AES-192 and AES-256 keys that need lengthening, made when first tried.
    std::map<TKeyExtension, std::string> Extended;
};

// The localised keys of the (user, engine) pairs whose messages passed
// authentication, kept so that the next message of a verified engine costs
// no key work; bounded, the least recently used pair forgotten first, so
// that no sender can grow it. A sender that knows a user's name but not its
// key never gets its engine IDs in.
class TKeyCache {
public:
    // Far more agents than one receiver hears from: a pair costs a few
    // hundred bytes, so the whole cache stays within a few megabytes.
    static constexpr size_t MaxPairs = 8192;

    // The keys of User for EngineId, now the most recently used; null when
    // none are kept. Many may look at once (each marks its pair used with
    // no lock of its own); the keys are shared and never changed once kept,
    // so that a reader uses them with no lock held while the pair is
    // forgotten or kept anew.
    std::shared_ptr<const TLocalKeys> Find(size_t User, std::string_view EngineId) const;
    // Keeps Keys for the pair, forgetting the least recently used pair when
    // full; with no Find at the same time.
    void Keep(size_t User, const std::string& EngineId, TLocalKeys Keys);
    void Clear();
    size_t Size() const { return Pairs.size(); }

private:
    struct TEntry {
        std::shared_ptr<const TLocalKeys> Keys;
        mutable std::atomic<uint64_t> Used{0};
    };
    // Ordered by user, then engine ID; found by a view of the engine ID.
    struct TOrder {
        using is_transparent = void;
        template <typename TLeft, typename TRight>
        bool operator()(const TLeft& Left, const TRight& Right) const {
            return Left.first != Right.first ? Left.first < Right.first
                                             : std::string_view(Left.second) < std::string_view(Right.second);
        }
    };
    std::map<std::pair<size_t, std::string>, TEntry, TOrder> Pairs;
    mutable std::atomic<uint64_t> Uses{0};
};

class TUsm : public TSecurity {
public:
    TUsm(std::vector<TUsmUser> Users, TEngine Engine);
    TSecurityOutcome Process(std::string_view Datagram, TSnmpMessage& Message) override;
    // The users from now on; their localised keys are made afresh as needed.
    void SetUsers(std::vector<TUsmUser> Users);
    void SetEngine(TEngine Engine);
    TEngine Engine() const;
    // How many (user, engine) pairs' keys are kept.
    size_t KeptKeys() const;

private:
    const TUsmUser* FindUser(const std::string& Name, const std::string& EngineId, TSecurityOutcome& Outcome) const;
    std::string Report(const TSnmpMessage& Request, size_t Counter, const TUsmUser* User, const TLocalKeys* Keys);
    std::string Response(const TSnmpMessage& Inform, const TUsmUser& User, const TLocalKeys* Local,
                         std::string_view ReadWith);
    std::string Secure(const TSnmpMessage& Request, uint8_t Flags, const TUsmUser* User, const TLocalKeys* Keys,
                       std::string_view PrivKey, const std::string& ScopedPdu);

    // Shared by those that only look, held alone by those that change.
    mutable std::shared_mutex Lock;
    // Shared as the cache's keys are: a message being checked keeps the
    // users it found its user among while new ones are set.
    std::shared_ptr<const std::vector<TUsmUser>> Users;
    TEngine OwnEngine;
    TKeyCache Cache;
    // Changed with the users, the engine or the keys kept; a thread's
    // recent find is good while it is the same.
    std::atomic<uint64_t> Generation;
    static uint64_t NewGeneration();
    uint32_t Counters[6] = {};  // usmStats, unsupportedSecLevels to decryptionErrors
    uint64_t Salt = 0;
};

}  // namespace kerrowan
