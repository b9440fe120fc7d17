// What the receiver asks of SNMPv3 security, and what it answers: the
// protocols a user may have, what was checked of one message and how it
// went, and what goes back to its sender. The user-based security model
// answers it (see Usm.h); the receiver and the lines know only this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/SnmpMessage.h"

namespace kerrowan {

enum class TAuthProtocol : uint8_t { None, Md5, Sha, Sha224, Sha256, Sha384, Sha512 };
enum class TPrivProtocol : uint8_t { None, Des, Aes, Aes192, Aes256 };

// The names the command line, the users file and the windows use: "MD5",
// "SHA", "SHA-224" … "SHA-512"; "DES", "AES", "AES-192", "AES-256"; and
// "none" for no protocol.
std::string ProtocolName(TAuthProtocol Protocol);
std::string ProtocolName(TPrivProtocol Protocol);
bool ProtocolByName(std::string_view Name, TAuthProtocol& Protocol);
bool ProtocolByName(std::string_view Name, TPrivProtocol& Protocol);
// Every protocol, none first, in the order a choice lists them.
inline constexpr TAuthProtocol AuthProtocols[] = {TAuthProtocol::None,   TAuthProtocol::Md5,    TAuthProtocol::Sha,
                                                  TAuthProtocol::Sha224, TAuthProtocol::Sha256, TAuthProtocol::Sha384,
                                                  TAuthProtocol::Sha512};
inline constexpr TPrivProtocol PrivProtocols[] = {TPrivProtocol::None, TPrivProtocol::Des, TPrivProtocol::Aes,
                                                  TPrivProtocol::Aes192, TPrivProtocol::Aes256};
// Their names, in that order.
std::vector<std::string> AuthProtocolNames();
std::vector<std::string> PrivProtocolNames();

// The authentication protocol by its algorithm ("HMAC-SHA-256-192"), and
// the privacy protocol by its cipher ("AES-128").
std::string AlgorithmName(TAuthProtocol Protocol);
std::string AlgorithmName(TPrivProtocol Protocol);

// How long an authentication protocol's digest is in a message (12 octets
// for MD5 and SHA, 16 to 48 for SHA-2).
size_t DigestLength(TAuthProtocol Protocol);

// What the security model made of one SNMPv3 message.
struct TSecurityOutcome {
    bool Checked = false;  // the message was given to the security model at all

    enum class TUser : uint8_t {
        Unknown,      // no user of this name is set up
        OtherEngine,  // set up, but only for other engines than this message's
        Found,
    };
    TUser User = TUser::Unknown;
    std::string OtherEngineId;  // OtherEngine: one engine it is set up for
    TAuthProtocol UserAuth = TAuthProtocol::None;
    TPrivProtocol UserPriv = TPrivProtocol::None;

    enum class TCheck : uint8_t {
        NotAsked,     // the message does not use it
        NoKey,        // the message uses it and the user has no such protocol
        NotTried,     // the message uses it, but an earlier check failed
        WrongLength,  // authentication: the digest is not the protocol's length
        Failed,
        Passed,
    };
    TCheck Auth = TCheck::NotAsked;
    TCheck Priv = TCheck::NotAsked;
    // Privacy passed: the protocol that read it and, for AES-192 and
    // AES-256, which key extension ("Blumenthal's"); failed: what was tried.
    std::string PrivWords;
    std::string ScopedPdu;  // the decrypted plaintext, when privacy passed

    // This program is the message's authoritative engine (an inform to it,
    // or a probe), so its time window was checked.
    bool Authoritative = false;
    bool InTimeWindow = false;
    // This program's engine boots are at their most (RFC 3414, 2.2.2): no
    // authenticated message can be in its time window until it is made anew.
    bool BootsAtMost = false;

    // What went back to the sender; and whether the attempt goes on
    // listening for the message that follows it (after a discovery probe's
    // Report, or a time-window one).
    enum class TReply : uint8_t {
        None,
        Response,         // the Response an inform asks for
        EngineDiscovery,  // a Report of this engine's ID, boots and time
        TimeWindow,       // a Report of this engine's boots and time
        Refusal,          // a Report of why it could not be taken
    };
    TReply Kind = TReply::None;
    std::string Reply;
    std::string ReplyWords;  // "a Response", "a Report (usmStatsUnknownUserNames)"
    bool KeepListening = false;
};

// The receiver's way to SNMPv3 security.
class TSecurity {
public:
    virtual ~TSecurity() = default;
    // Checks Message, decoded from Datagram, under its security model; when
    // its scoped PDU could be decrypted, Message holds it afterwards.
    virtual TSecurityOutcome Process(std::string_view Datagram, TSnmpMessage& Message) = 0;
};

}  // namespace kerrowan
