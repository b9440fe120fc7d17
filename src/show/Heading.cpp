#include "show/Heading.h"

#include "asn1/BerReader.h"
#include "show/HonestText.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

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

std::string V1TrapName(int64_t GenericTrap, int64_t SpecificTrap, const std::vector<uint32_t>& Enterprise) {
    static const char* const Generic[] = {"coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure",
                                          "egpNeighborLoss"};
    if (GenericTrap >= 0 && GenericTrap <= 5) return Generic[GenericTrap];
    if (GenericTrap != 6) return "of generic number " + std::to_string(GenericTrap) + ", which SNMPv1 does not define";
    std::vector<uint32_t> TrapOid = Enterprise;
    TrapOid.push_back(0);
    TrapOid.push_back(static_cast<uint32_t>(SpecificTrap));
    return "enterprise-specific " + std::to_string(SpecificTrap) + " (snmpTrapOID " + BriefOid(TrapOid, NamedOid(TrapOid)) + ")";
}

std::string V1TrapName(const TSnmpMessage& Message) {
    return V1TrapName(Message.GenericTrap, Message.SpecificTrap, Message.Enterprise);
}

std::vector<uint32_t> TrapArcs(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security) {
    // As the message's reading has them: what arcs a broken one gave, too.
    std::vector<uint32_t> Arcs;
    if (Summary.Notification || Summary.HasEnterprise) BerOidArcs(Summary.Trap.In(Summary.TrapSource(Datagram, &Security)), Arcs);
    return Arcs;
}

std::string SummaryName(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security) {
    if (Summary.Notification) return NotificationName(TrapArcs(Summary, Datagram, Security));
    if (Summary.V1Trap && Summary.Version == 0)
        return V1TrapName(Summary.Generic, Summary.Specific, TrapArcs(Summary, Datagram, Security));
    return {};
}

std::string VerdictWords(TVerdict Verdict, int64_t SecurityModel, bool NotRead) {
    const std::string Unread = NotRead ? ", not decrypted" : "";
    switch (Verdict) {
        case TVerdict::Community: return {};
        case TVerdict::OtherModel: return "security model " + std::to_string(SecurityModel) + ", not checked";
        case TVerdict::NoAuth: return "noAuthNoPriv";
        case TVerdict::NotChecked: return "not checked" + Unread;
        case TVerdict::UnknownUser: return "user not set up" + Unread;
        case TVerdict::AuthFailed: return "authentication failed" + Unread;
        case TVerdict::NotVerified: return "not verified" + Unread;
        case TVerdict::Verified: return "verified";
        case TVerdict::VerifiedDecrypted: return "verified and decrypted";
        case TVerdict::DecryptionFailed: return "verified, decryption failed";
        case TVerdict::VerifiedNotDecrypted: return "verified, not decrypted";
    }
    return {};
}

std::string SecurityVerdict(const TSnmpMessage& Message, const TSecurityOutcome& Security) {
    return VerdictWords(VerdictOf(Message, Security), Message.V3.SecurityModel, NotDecrypted(Message, Security));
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

std::string WhatCame(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security) {
    if (!Summary.Snmp) return "not SNMP";
    const std::string Version = VersionName(Summary.Version);
    if (Summary.Version != 0 && Summary.Version != 1 && Summary.Version != 3) return Version;
    const std::string Verdict =
        Summary.Version == 3 ? ", " + VerdictWords(Summary.Verdict, Summary.SecurityModel, Summary.NotRead) : "";
    if (Summary.Notification)
        return Version + " " + PduName(Summary.Pdu) + " " + NotificationName(TrapArcs(Summary, Datagram, Security)) + Verdict;
    if (Summary.Encrypted) return Version + " message" + Verdict;
    if (!Summary.HasPdu) return Version + " message without a PDU" + Verdict;
    const std::string Pdu = PduName(Summary.Pdu);
    if (Pdu.empty()) return Version + " PDU of unknown kind" + Verdict;
    const bool V1Trap = Summary.V1Trap && Summary.HasEnterprise;
    return Version + " " + Pdu +
           (V1Trap ? " " + V1TrapName(Summary.Generic, Summary.Specific, TrapArcs(Summary, Datagram, Security)) : "") +
           (Summary.Whole ? "" : ", broken") + Verdict;
}

std::string MarkWords(TMark Mark) {
    switch (Mark) {
        case TMark::AuthenticationFailed: return "authentication failed";
        case TMark::NotDecrypted: return "not decrypted";
        case TMark::UnknownUser: return "unknown user";
        case TMark::Broken: return "broken";
        case TMark::NotSnmp: return "not SNMP";
        case TMark::None: break;
    }
    return {};
}

std::string VersionName(int64_t Version) {
    switch (Version) {
        case 0: return "SNMPv1";
        case 1: return "SNMPv2c";
        case 3: return "SNMPv3";
        default: return "SNMP of version " + std::to_string(Version);
    }
}

}  // namespace kerrowan
