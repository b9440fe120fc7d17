// What a datagram is, read once when it is taken: enough to show its row in
// a list, to fold it with its repeats and to filter by it, without reading
// it again. Small, as a million are kept: what it would copy (the
// community, the trap's OID) it points to in the datagram, or in an SNMPv3
// PDU's decrypted plaintext.
#pragma once

#include <cstdint>
#include <string_view>

#include "snmp/Security.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

// How a datagram failed, when it did.
enum class TMark : uint8_t { None, AuthenticationFailed, NotDecrypted, UnknownUser, Broken, NotSnmp };

// What an SNMPv3 message's security made of it.
enum class TVerdict : uint8_t {
    Community,  // no SNMPv3 message: a community stands for its security
    OtherModel,  // a security model other than the user-based one, not checked
    NoAuth,      // noAuthNoPriv
    NotChecked,
    UnknownUser,
    AuthFailed,
    NotVerified,
    Verified,
    VerifiedDecrypted,
    DecryptionFailed,
    VerifiedNotDecrypted,
};

// Whether a message's security failed it: its authentication, or what it
// could not decrypt.
bool AuthenticationFailed(const TSecurityOutcome& Security);
bool NotDecrypted(const TSnmpMessage& Message, const TSecurityOutcome& Security);
TVerdict VerdictOf(const TSnmpMessage& Message, const TSecurityOutcome& Security);

struct TSummary {
    // Where bytes stand: in the datagram, or for the PDU's parts, in what
    // the PDU was read from (InPlaintext).
    struct TSpan {
        uint16_t At = 0;
        uint16_t Length = 0;
        std::string_view In(std::string_view Bytes) const { return At + size_t{Length} <= Bytes.size() ? Bytes.substr(At, Length) : std::string_view(); }
    };
    bool Snmp : 1 = false;  // a version was read
    bool HasPdu : 1 = false;
    bool Encrypted : 1 = false;     // an SNMPv3 PDU not decrypted
    bool Notification : 1 = false;  // read as SNMPv1 by RFC 3584
    bool V1Trap : 1 = false;        // an SNMPv1 Trap-PDU, of whatever version's message
    bool HasEnterprise : 1 = false;  // its enterprise read
    bool Whole : 1 = false;          // read whole: well formed, or broken only by how values are encoded
    bool InPlaintext : 1 = false;
    bool NotRead : 1 = false;  // an SNMPv3 PDU that asked for privacy and was not decrypted
    uint8_t Pdu = 0;
    TMark Mark = TMark::None;
    TVerdict Verdict = TVerdict::Community;
    int64_t Version = 0;
    int64_t SecurityModel = 0;
    uint32_t Bindings = 0;
    TSpan Community;  // for SNMPv3 the user's name
    TSpan Trap;       // the snmpTrapOID value's contents, or an SNMPv1 trap's enterprise
    TSpan Agent;      // an SNMPv1 trap's agent address
    int64_t Generic = 0;
    int64_t Specific = 0;

    // What Trap's contents are read from.
    std::string_view TrapSource(std::string_view Datagram, const TSecurityOutcome* Security) const {
        return InPlaintext && Security != nullptr ? std::string_view(Security->ScopedPdu) : Datagram;
    }
};

// The summary of a message read, and of what its security made of it.
TSummary SummaryOf(const TSnmpMessage& Message, const TSecurityOutcome& Security);
// The datagram read for it: decoded, what was decrypted read as its PDU.
TSummary Summarize(std::string_view Datagram, const TSecurityOutcome& Security);

}  // namespace kerrowan
