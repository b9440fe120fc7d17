#include "show/Heading.h"

#include "show/HonestText.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

std::string VersionName(int64_t Version) {
    switch (Version) {
        case 0: return "SNMPv1";
        case 1: return "SNMPv2c";
        case 3: return "SNMPv3";
        default: return "SNMP of version " + std::to_string(Version);
    }
}

// A heading says what came in a few words: an OID whose text runs longer
// is named there by its first arcs, the lines below it giving more.
constexpr size_t MostOidBytes = 120;

std::string BriefOid(const std::vector<uint32_t>& Arcs, std::string Named) {
    return Named.size() <= MostOidBytes ? Named : ShownArcs(Arcs, MostOidBytes);
}

}  // namespace

std::string NotificationName(const std::vector<uint32_t>& TrapOid) {
    const std::string Name = KnownName(TrapOid);
    // A name with nothing after it is the notification's own.
    if (!Name.empty() && Name.find('.') == std::string::npos && Name.find(' ') == std::string::npos)
        return BriefOid(TrapOid, ShowBytes(Name));
    return BriefOid(TrapOid, NamedOid(TrapOid));
}

std::string V1TrapName(const TSnmpMessage& Message) {
    static const char* const Generic[] = {"coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure",
                                          "egpNeighborLoss"};
    if (Message.GenericTrap >= 0 && Message.GenericTrap <= 5) return Generic[Message.GenericTrap];
    if (Message.GenericTrap != 6) return "of generic number " + std::to_string(Message.GenericTrap) + ", which SNMPv1 does not define";
    std::vector<uint32_t> TrapOid = Message.Enterprise;
    TrapOid.push_back(0);
    TrapOid.push_back(static_cast<uint32_t>(Message.SpecificTrap));
    return "enterprise-specific " + std::to_string(Message.SpecificTrap) + " (snmpTrapOID " +
           BriefOid(TrapOid, NamedOid(TrapOid)) + ")";
}

bool AuthenticationFailed(const TSecurityOutcome& Security) {
    using TCheck = TSecurityOutcome::TCheck;
    return Security.Checked && (Security.Auth == TCheck::Failed || Security.Auth == TCheck::WrongLength);
}

bool NotDecrypted(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    return Message.Version == 3 && (Message.V3.Flags & v3flag::Priv) != 0 &&
           Security.Priv != TSecurityOutcome::TCheck::Passed;
}

std::string SecurityVerdict(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    using TCheck = TSecurityOutcome::TCheck;
    const std::string NotRead = NotDecrypted(Message, Security) ? ", not decrypted" : "";
    if (Message.V3.SecurityModel != 3) return "security model " + std::to_string(Message.V3.SecurityModel) + ", not checked";
    if ((Message.V3.Flags & v3flag::Auth) == 0) return "noAuthNoPriv";
    if (!Security.Checked) return "not checked" + NotRead;
    if (Security.User != TSecurityOutcome::TUser::Found) return "user not set up" + NotRead;
    switch (Security.Auth) {
        case TCheck::Passed: break;
        case TCheck::Failed:
        case TCheck::WrongLength: return "authentication failed" + NotRead;
        default: return "not verified" + NotRead;
    }
    switch (Security.Priv) {
        case TCheck::Passed: return "verified and decrypted";
        case TCheck::NotAsked: return "verified";
        case TCheck::Failed: return "verified, decryption failed";
        default: return "verified, not decrypted";
    }
}

std::string WhatCame(const TSnmpMessage& Message, const TV1Reading* Reading, const TSecurityOutcome& Security) {
    if (!Message.HasVersion) return "not SNMP";
    const std::string Version = VersionName(Message.Version);
    if (Message.Version != 0 && Message.Version != 1 && Message.Version != 3) return Version;
    const std::string Verdict = Message.Version == 3 ? ", " + SecurityVerdict(Message, Security) : "";
    if (Reading != nullptr)
        return Version + " " + PduName(Message.PduTag) + " " + NotificationName(Reading->TrapOid) + Verdict;
    if (Message.Encrypted) return Version + " message" + Verdict;
    if (!Message.HasPdu) return Version + " message without a PDU" + Verdict;
    const std::string Pdu = PduName(Message.PduTag);
    if (Pdu.empty()) return Version + " PDU of unknown kind" + Verdict;
    const bool V1Trap = Message.PduTag == pdu::TrapV1 && !Message.Enterprise.empty();
    return Version + " " + Pdu + (V1Trap ? " " + V1TrapName(Message) : "") + (ReadWhole(Message) ? "" : ", broken") +
           Verdict;
}

}  // namespace kerrowan
