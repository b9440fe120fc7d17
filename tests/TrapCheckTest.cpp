// The strict look at a datagram's structure: a well-formed SNMPv1 trap
// passes; anything else is named, or what is broken in it is.
#include <gtest/gtest.h>

#include "snmp/TrapCheck.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::BerInteger;
using test::BerItem;
using test::Hex;
using Kind = TTrapCheck::TKind;

std::string Message(int32_t Version, uint8_t PduTag, const std::string& Pdu) {
    return BerItem(0x30, BerInteger(Version) + BerItem(0x04, "public") + BerItem(PduTag, Pdu));
}

// A v2c-style PDU: request id, error status, error index, no bindings.
const std::string V2Pdu = BerInteger(1393797694) + BerInteger(0) + BerInteger(0) + BerItem(0x30, "");

std::string TwoBindingTrap() {
    test::TrapFields Fields;
    Fields.Bindings = {{"1.3.6.1.2.1.1.5.0", BerItem(0x04, "first")}, {"1.3.6.1.2.1.1.6.0", BerItem(0x04, "second")}};
    return test::TrapDatagram(Fields);
}

// The trap with one byte changed.
std::string WithByte(std::string Datagram, size_t At, char Byte) {
    Datagram[At] = Byte;
    return Datagram;
}

// The trap with its PDU's length written in five octets after 0x85.
std::string WithLongPduLength(const std::string& Trap) {
    const size_t Pdu = Trap.find('\xA4');
    const std::string Contents = Trap.substr(Pdu + 2);
    const std::string Header = Trap.substr(2, Pdu - 2);
    std::string Length = Hex("85 00 00 00 00");
    Length += static_cast<char>(Contents.size());
    return BerItem(0x30, Header + "\xA4" + Length + Contents);
}

// A trap whose one binding carries Value, an encoded item.
std::string TrapWithValue(const std::string& Value) {
    test::TrapFields Fields;
    Fields.Bindings = {{"1.3.6.1.2.1.1.5.0", Value}};
    return test::TrapDatagram(Fields);
}

TEST(CheckTrap, ValuesMustBeWhatTheirTypesAllowInAnSnmpV1Trap) {
    const struct {
        const char* Reason;
        std::string Value;
        std::string What;  // empty: well formed
    } Cases[] = {
        {"an INTEGER", Hex("02 01 05"), ""},
        {"TimeTicks with a leading zero before a full four octets", Hex("43 05 00 FF FF FF FF"), ""},
        {"an empty OBJECT IDENTIFIER", Hex("06 00"), "binding 1's value is a malformed OBJECT IDENTIFIER"},
        {"a last sub-identifier left open", Hex("06 02 2B 86"), "binding 1's value is a malformed OBJECT IDENTIFIER"},
        {"a sub-identifier starting with 0x80", Hex("06 03 2B 80 01"),
         "binding 1's value is a malformed OBJECT IDENTIFIER"},
        {"an empty INTEGER", Hex("02 00"), "binding 1's value is a malformed INTEGER"},
        {"empty TimeTicks", Hex("43 00"), "binding 1's value is malformed TimeTicks"},
        {"TimeTicks of five octets", Hex("43 05 01 00 00 00 00"), "binding 1's value is malformed TimeTicks"},
        {"an IpAddress of three octets", Hex("40 03 01 02 03"),
         "binding 1's value is an IpAddress that is not four bytes long"},
        {"NULL with contents", Hex("05 01 00"), "binding 1's value is a NULL with contents"},
        {"a Counter64", Hex("46 01 01"), "binding 1's value is a Counter64, which SNMPv1 does not have"},
        {"an exception value", Hex("80 00"), "binding 1's value is a noSuchObject, which SNMPv1 does not have"},
        {"a BOOLEAN", Hex("01 01 FF"), "binding 1's value is a BOOLEAN, which SNMP does not have"},
        {"a constructed value", Hex("30 00"), "binding 1's value is constructed (0x30), which no SNMP value is"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TTrapCheck Check = CheckTrap(TrapWithValue(Case.Value));
        EXPECT_EQ(Check.Kind, Case.What.empty() ? Kind::WellFormedTrap : Kind::BrokenTrap);
        EXPECT_EQ(Check.What, Case.What);
    }
    const std::string EmptyEnterprise = Hex("06 00") + BerItem(0x40, Hex("C0 00 02 07")) + BerInteger(6) +
                                        BerInteger(1) + BerItem(0x43, Hex("00")) + BerItem(0x30, "");
    const TTrapCheck Check = CheckTrap(Message(0, 0xA4, EmptyEnterprise));
    EXPECT_EQ(Check.What, "the enterprise is not a valid OBJECT IDENTIFIER");
}

TEST(CheckTrap, SaysWhatADatagramIs) {
    const std::string Trap = TwoBindingTrap();
    const size_t AgentTag = Trap.find(Hex("40 04 C0 00 02 07"));
    ASSERT_NE(AgentTag, std::string::npos);
    const size_t SecondBinding = Trap.rfind(Hex("30"));
    const struct {
        const char* Reason;
        std::string Datagram;
        Kind Expected;
        std::string What;
    } Cases[] = {
        {"a well-formed SNMPv1 trap", Trap, Kind::WellFormedTrap, ""},
        {"a well-formed trap without bindings", test::TrapDatagram({}), Kind::WellFormedTrap, ""},
        {"an SNMPv2c trap", Message(1, 0xA7, V2Pdu), Kind::OtherMessage, "an SNMPv2c Trap (PDU 0xA7)"},
        {"an SNMPv2c inform: what its sender heard back is the receiver's to say, not the message's",
         Message(1, 0xA6, V2Pdu), Kind::OtherMessage, "an SNMPv2c InformRequest (PDU 0xA6)"},
        {"an SNMPv3 message", BerItem(0x30, BerInteger(3) + BerItem(0x30, BerInteger(1))), Kind::OtherMessage,
         "an SNMPv3 message"},
        {"an SNMPv1 request", Message(0, 0xA0, V2Pdu), Kind::OtherMessage, "an SNMPv1 GetRequest (PDU 0xA0), a request"},
        {"an SNMPv2c response", Message(1, 0xA2, V2Pdu), Kind::OtherMessage, "an SNMPv2c Response (PDU 0xA2)"},
        {"an SNMPv2c GetBulkRequest", Message(1, 0xA5, V2Pdu), Kind::OtherMessage,
         "an SNMPv2c GetBulkRequest (PDU 0xA5), a request"},
        {"an SNMPv2c report", Message(1, 0xA8, V2Pdu), Kind::OtherMessage, "an SNMPv2c Report (PDU 0xA8)"},
        {"an SNMPv2c trap cut short still says what it is", Message(1, 0xA7, V2Pdu).substr(0, 16),
         Kind::OtherMessage, "an SNMPv2c Trap (PDU 0xA7)"},
        {"an unknown version", BerItem(0x30, BerInteger(2) + BerItem(0x04, "")), Kind::OtherMessage,
         "an SNMP message of unknown version 2"},
        {"text", "hello world", Kind::OtherMessage, "not an SNMP message"},
        {"nothing", "", Kind::OtherMessage, "not an SNMP message"},
        {"an SNMPv2c message cut in its community", Message(1, 0xA7, V2Pdu).substr(0, 9), Kind::OtherMessage,
         "an SNMPv2c message, cut short"},
        {"a SEQUENCE without a version", BerItem(0x30, BerItem(0x04, "x")), Kind::OtherMessage, "not an SNMP message"},
        {"an indefinite outer length", Hex("30 80 02 01 00 00 00"), Kind::OtherMessage, "not an SNMP message"},
        {"a v1 message with no PDU is no broken trap", BerItem(0x30, BerInteger(0) + BerItem(0x04, "public")),
         Kind::OtherMessage, "an SNMPv1 message with no PDU"},
        {"a version alone is no broken trap either", Hex("30 03 02 01 00"), Kind::OtherMessage,
         "an SNMPv1 message, cut short"},
        {"an empty version is no version -1", Hex("30 02 02 00"), Kind::OtherMessage,
         "not an SNMP message (its version number is empty)"},
        {"an SNMPv2 trap PDU in an SNMPv1 message", Message(0, 0xA7, V2Pdu), Kind::OtherMessage,
         "an SNMPv1 message carrying an SNMPv2 Trap PDU (0xA7), which does not belong to SNMPv1"},
        {"an inform PDU in an SNMPv1 message", Message(0, 0xA6, V2Pdu), Kind::OtherMessage,
         "an SNMPv1 message carrying an SNMPv2 InformRequest PDU (0xA6), which does not belong to SNMPv1"},
        {"a report PDU in an SNMPv1 message", Message(0, 0xA8, V2Pdu), Kind::OtherMessage,
         "an SNMPv1 message carrying an SNMPv2 Report PDU (0xA8), which does not belong to SNMPv1"},
        {"an SNMPv1 trap PDU in an SNMPv2c message", Message(1, 0xA4, ""), Kind::OtherMessage,
         "an SNMPv2c message carrying an SNMPv1 Trap PDU (0xA4), which does not belong to SNMPv2c"},
        {"a PDU length in five octets, more than it needs, is still a length", WithLongPduLength(Trap),
         Kind::WellFormedTrap, ""},
        {"cut inside the second binding", Trap.substr(0, Trap.size() - 3), Kind::BrokenTrap,
         "truncated after 1 binding"},
        {"cut right after the first binding", Trap.substr(0, SecondBinding), Kind::BrokenTrap,
         "truncated after 1 binding"},
        {"cut in the header", Trap.substr(0, AgentTag + 2), Kind::BrokenTrap, "truncated in its header"},
        {"an outer length beyond the datagram", WithByte(Trap, 1, static_cast<char>(Trap[1] + 5)), Kind::BrokenTrap,
         "its outer length goes beyond the datagram"},
        {"bytes after the message", Trap + Hex("00 00"), Kind::BrokenTrap, "2 bytes follow the message"},
        {"an agent address of the wrong type", WithByte(Trap, AgentTag, '\x04'), Kind::BrokenTrap,
         "the agent address is not an IpAddress"},
        {"a community of the wrong type", WithByte(Trap, 5, '\x02'), Kind::BrokenTrap,
         "the community is not an OCTET STRING"},
        {"a binding without a name",
         BerItem(0x30, BerInteger(0) + BerItem(0x04, "public") +
                           BerItem(0xA4, test::BerOid("1.3.6.1.4.1") + BerItem(0x40, Hex("C0 00 02 07")) +
                                             BerInteger(6) + BerInteger(1) + BerItem(0x43, Hex("00")) +
                                             BerItem(0x30, BerItem(0x30, BerInteger(1) + BerInteger(2))))),
         Kind::BrokenTrap, "binding 1 is not a name and one value"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TTrapCheck Check = CheckTrap(Case.Datagram);
        EXPECT_EQ(Check.Kind, Case.Expected);
        EXPECT_EQ(Check.What, Case.What);
    }
}

}  // namespace
}  // namespace kerrowan
