/*
 * Sorts a message into a well-formed SNMPv1 trap, a broken one, or something else described in
 * words. CheckTrap decodes and passes on to CheckMessage, which rules out other versions and
 * messages without a PDU before OtherPdu names whatever is not an SNMPv1 trap.
 */
#include "snmp/TrapCheck.h"

#include "base/Hex.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {
namespace {

using TKind = TTrapCheck::TKind;

TTrapCheck Other(std::string What) { return {TKind::OtherMessage, std::move(What)}; }

// A PDU that belongs to the message's version, in words.
std::string KnownPdu(const std::string& Version, uint8_t Pdu) {
    const std::string Tag = " (PDU " + HexByte(Pdu) + ")";
    const std::string Name = "an " + Version + " " + PduName(Pdu) + Tag;
    switch (Pdu) {
        case pdu::GetRequest:
        case pdu::GetNextRequest:
        case pdu::SetRequest:
        case pdu::GetBulkRequest: return Name + ", a request";
        default: return Name;
    }
}

// What a message of SNMPv1 or SNMPv2c that is no SNMPv1 trap is, from its PDU.
TTrapCheck OtherPdu(const TSnmpMessage& Message) {
    const bool V1 = Message.Version == 0;
    const std::string Version = V1 ? "SNMPv1" : "SNMPv2c";
    const uint8_t Pdu = Message.PduTag;
    const bool OnlyV1 = Pdu == pdu::TrapV1;
    // Get, get-next, set and response PDUs are in neither group, so they suit both versions. A
    // TrapV2 PDU in a version 0 message is reported as not belonging to SNMPv1.
    const bool OnlyV2 = Pdu == pdu::GetBulkRequest || Pdu == pdu::InformRequest || Pdu == pdu::TrapV2 ||
                        Pdu == pdu::Report;
    if (PduName(Pdu).empty()) return Other("an " + Version + " PDU of unknown kind (PDU " + HexByte(Pdu) + ")");
    if ((V1 && OnlyV2) || (!V1 && OnlyV1))
        return Other("an " + Version + " message carrying " + (OnlyV1 ? "an SNMPv1 " : "an SNMPv2 ") + PduName(Pdu) +
                     " PDU (" + HexByte(Pdu) + "), which does not belong to " + Version);
    return Other(KnownPdu(Version, Pdu));
}

}  // namespace

TTrapCheck CheckTrap(const std::string& Datagram) { return CheckMessage(DecodeMessage(Datagram)); }

TTrapCheck CheckMessage(const TSnmpMessage& Message) {
    if (!Message.HasVersion) return Other(Message.Problem);
    if (Message.Version == 3) return Other("an SNMPv3 message");
    if (Message.Version != 0 && Message.Version != 1)
        return Other("an SNMP message of unknown version " + std::to_string(Message.Version));
    const std::string Version = Message.Version == 0 ? "SNMPv1" : "SNMPv2c";
    if (!Message.HasPdu) {
        // These comparisons depend on the decoder's exact wording: if either text changes there,
        // the message falls through to being called cut short.
        if (Message.Problem == "it has no PDU") return Other("an " + Version + " message with no PDU");
        if (Message.Problem == "the community is not an OCTET STRING")
            return Other("an " + Version + " message with no community");
        return Other("an " + Version + " message, cut short");
    }
    if (Message.Version != 0 || Message.PduTag != pdu::TrapV1) return OtherPdu(Message);
    // The default result stands for a well-formed trap. Any other verdict, even one broken only by
    // value encoding, becomes BrokenTrap with the decoder's reason.
    if (Message.Verdict == TSnmpMessage::TVerdict::WellFormed) return {};
    return {TKind::BrokenTrap, Message.Problem};
}

}  // namespace kerrowan
