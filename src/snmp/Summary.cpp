/*
 * Condenses a decoded message and its security outcome into one small record. Summarize decodes
 * the datagram, lets any decrypted plaintext fill in the PDU, then calls SummaryOf, which takes
 * the single failure to show from MarkOf and the finer security state from VerdictOf. Spans hold
 * only offsets, so they mean nothing without the bytes they were measured in.
 */
#include "snmp/Summary.h"

#include <algorithm>

#include "snmp/Rfc3584.h"

namespace kerrowan {
namespace {

// A place and length as a summary keeps them: any datagram fits in 16 bits.
TSummary::TSpan Span(uint32_t At, size_t Length) {
    // A place or length past 65535 gives the empty span: 70000 cut to 16 bits would become 4464
    // and point at the wrong bytes.
    if (At > UINT16_MAX || Length > UINT16_MAX) return {};
    return {static_cast<uint16_t>(At), static_cast<uint16_t>(Length)};
}

// The first failure that applies wins, so failed authentication outranks an unknown user, and both
// outrank a PDU left encrypted.
TMark MarkOf(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    if (!Message.HasVersion) return TMark::NotSnmp;
    if (Message.Version == 3) {
        if (AuthenticationFailed(Security)) return TMark::AuthenticationFailed;
        // Without the auth flag an unknown user is not marked here, and the later tests decide.
        if (Security.Checked && Security.User != TSecurityOutcome::TUser::Found && (Message.V3.Flags & v3flag::Auth) != 0)
            return TMark::UnknownUser;
        if (NotDecrypted(Message, Security)) return TMark::NotDecrypted;
    }
    if (Message.Verdict != TSnmpMessage::TVerdict::WellFormed && !Message.Encrypted) return TMark::Broken;
    return TMark::None;
}

}  // namespace

bool AuthenticationFailed(const TSecurityOutcome& Security) {
    using TCheck = TSecurityOutcome::TCheck;
    return Security.Checked && (Security.Auth == TCheck::Failed || Security.Auth == TCheck::WrongLength);
}

bool NotDecrypted(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    return Message.Version == 3 && (Message.V3.Flags & v3flag::Priv) != 0 &&
           Security.Priv != TSecurityOutcome::TCheck::Passed;
}

// Each test presumes the earlier ones passed, so their order matters. With both flags set, a found
// user, Auth Passed and Priv Failed give DecryptionFailed, while MarkOf shows that message as
// NotDecrypted.
TVerdict VerdictOf(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    using TCheck = TSecurityOutcome::TCheck;
    if (!Message.HasVersion || Message.Version != 3) return TVerdict::Community;
    if (Message.V3.SecurityModel != 3) return TVerdict::OtherModel;
    if ((Message.V3.Flags & v3flag::Auth) == 0) return TVerdict::NoAuth;
    if (!Security.Checked) return TVerdict::NotChecked;
    if (Security.User != TSecurityOutcome::TUser::Found) return TVerdict::UnknownUser;
    switch (Security.Auth) {
        case TCheck::Passed: break;
        case TCheck::Failed:
        case TCheck::WrongLength: return TVerdict::AuthFailed;
        default: return TVerdict::NotVerified;
    }
    switch (Security.Priv) {
        case TCheck::Passed: return TVerdict::VerifiedDecrypted;
        case TCheck::NotAsked: return TVerdict::Verified;
        case TCheck::Failed: return TVerdict::DecryptionFailed;
        default: return TVerdict::VerifiedNotDecrypted;
    }
}

TSummary SummaryOf(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    TSummary Summary;
    Summary.Mark = MarkOf(Message, Security);
    if (!Message.HasVersion) return Summary;
    Summary.Snmp = true;
    Summary.Version = Message.Version;
    Summary.HasPdu = Message.HasPdu;
    Summary.Pdu = Message.PduTag;
    Summary.Encrypted = Message.Encrypted;
    Summary.Whole = ReadWhole(Message);
    Summary.InPlaintext = Message.PduInPlaintext;
    Summary.Verdict = VerdictOf(Message, Security);
    Summary.NotRead = NotDecrypted(Message, Security);
    Summary.SecurityModel = Message.V3.SecurityModel;
    Summary.Bindings = static_cast<uint32_t>(std::min<size_t>(Message.Bindings.size(), UINT32_MAX));
    // CommunityAt is the user name's place for SNMPv3, so the length has to come from the same
    // field.
    Summary.Community = Span(Message.CommunityAt, Message.Version == 3 ? Message.V3.UserName.size() : Message.Community.size());
    TV1Reading Reading;
    // Only the success of this reading counts; Reading itself is dropped. The unguarded
    // Bindings[1] below relies on that success.
    if (ReadAsV1(Message, Reading)) {
        Summary.Notification = true;
        // snmpTrapOID.0, the second binding, by RFC 3584's reading.
        const TBinding& TrapOid = Message.Bindings[1];
        Summary.Trap = Span(TrapOid.ContentsAt, TrapOid.Contents.size());
    } else if (Message.HasPdu && Message.PduTag == pdu::TrapV1) {
        Summary.V1Trap = true;
        Summary.HasEnterprise = !Message.Enterprise.empty();
        Summary.Trap = Span(Message.EnterpriseAt, Message.EnterpriseLength);
        Summary.Agent = Span(Message.AgentAt, Message.AgentAddress.size());
        Summary.Generic = Message.GenericTrap;
        Summary.Specific = Message.SpecificTrap;
    }
    return Summary;
}

TSummary Summarize(std::string_view Datagram, const TSecurityOutcome& Security) {
    TSnmpMessage Message = DecodeMessage(Datagram);
    // This has to come before SummaryOf, which copies the PDU's tag, bindings and places from
    // Message.
    if (!Security.ScopedPdu.empty()) DecodeScopedPdu(Message, Security.ScopedPdu);
    return SummaryOf(Message, Security);
}

}  // namespace kerrowan
