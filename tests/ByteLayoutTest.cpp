// A datagram's bytes as the list's detail shows them: its BER items named
// by where they stand in an SNMP message, where reading stopped and why,
// and the hex dump with the characters each item's bytes take in it.
#include <gtest/gtest.h>

#include "show/ByteLayout.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::BerInteger;
using test::BerItem;
using test::Hex;

std::vector<std::string> Whats(const TByteLayout& Layout) {
    std::vector<std::string> Said;
    for (const TByteItem& Item : Layout.Items) Said.push_back(std::string(static_cast<size_t>(Item.Depth) * 2, ' ') + Item.What);
    return Said;
}

TEST(ByteLayout, AnSnmpv2cTrapsItemsAreNamedWhereTheyStand) {
    const std::string Binding = BerItem(0x30, test::BerOid("1.3.6.1.2.1.1.3.0") + BerItem(0x43, Hex("01 2C")));
    const std::string Trap = BerItem(0x30, BerInteger(1) + BerItem(0x04, "public") +
                                               BerItem(0xA7, BerInteger(7) + BerInteger(0) + BerInteger(0) + BerItem(0x30, Binding)));
    const TByteLayout Layout = LayOutBytes(Trap);
    EXPECT_FALSE(Layout.Stopped) << Layout.StopReason;
    EXPECT_EQ(Whats(Layout), (std::vector<std::string>{
                                 "SNMP message",
                                 "  version 1 (SNMPv2c)",
                                 "  community public",
                                 "  PDU Trap (0xA7)",
                                 "    request-id: INTEGER 7",
                                 "    error-status: INTEGER 0",
                                 "    error-index: INTEGER 0",
                                 "    variable-bindings",
                                 "      binding 1",
                                 "        name: 1.3.6.1.2.1.1.3.0 (sysUpTime.0)",
                                 "        value: TimeTicks 300",
                             }));
    // Each item where it stands: the community's identifier at byte 5, its
    // contents six bytes long.
    EXPECT_EQ(Layout.Items[2].Offset, 5u);
    EXPECT_EQ(Layout.Items[2].HeaderLength, 2u);
    EXPECT_EQ(Layout.Items[2].Length, 6u);
    EXPECT_EQ(Layout.Items[2].Line(), "0x0005 04 6: community public");
}

// Where reading stopped, at its byte, with why: a broken agent's fault.
TEST(ByteLayout, ReadingStopsWhereTheBytesDoNotHold) {
    const std::string Whole = test::TrapDatagram({});
    const struct {
        const char* Reason;
        std::string Datagram;
        size_t At;
        std::string Why;
    } Cases[] = {
        {"cut short in its last binding's value", Whole.substr(0, Whole.size() - 1), 0, "the message says it is longer"},
        {"bytes after the message", Whole + Hex("00 00 00"), Whole.size(), "3 bytes follow the message"},
        {"no message at all", "hello", 0, "an SNMP message begins with a SEQUENCE (0x30), not 0x68"},
        {"empty", "", 0, "the datagram is empty"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TByteLayout Layout = LayOutBytes(Case.Datagram);
        ASSERT_TRUE(Layout.Stopped);
        EXPECT_EQ(Layout.StopOffset, Case.At);
        EXPECT_EQ(Layout.StopCount, Case.Datagram.size() - Case.At) << "what is lit: from there to the end";
        EXPECT_EQ(Layout.StopReason.rfind(Case.Why, 0), 0u) << Layout.StopReason;
        EXPECT_EQ(Layout.StopLine().rfind("Reading stopped at 0x", 0), 0u);
    }
    // An item inside that claims more than is left stops at that item.
    std::string Inner = Whole;
    Inner[Inner.size() - 4] = '\x7F';  // the last binding's value's length
    const TByteLayout Layout = LayOutBytes(Inner);
    ASSERT_TRUE(Layout.Stopped);
    EXPECT_EQ(Layout.StopOffset, Inner.size() - 5);
    EXPECT_NE(Layout.StopReason.find("says it is longer than the 5 bytes left"), std::string::npos) << Layout.StopReason;
}

// An SNMPv3 message's header and the security parameters within their
// OCTET STRING, named as the user-based security model has them.
TEST(ByteLayout, AnSnmpv3MessagesSecurityParametersAreLaidOut) {
    const std::string Probe = test::DiscoveryProbe(77);
    const std::vector<std::string> Said = Whats(LayOutBytes(Probe));
    ASSERT_GE(Said.size(), 14u);
    EXPECT_EQ(Said[1], "  version 3 (SNMPv3)");
    EXPECT_EQ(Said[2], "  msgGlobalData");
    EXPECT_EQ(Said[3], "    msgID: INTEGER 77");
    EXPECT_EQ(Said[5], "    msgFlags: OCTET STRING [hex] 04");
    EXPECT_EQ(Said[7], "  msgSecurityParameters, their items within");
    EXPECT_EQ(Said[8], "    UsmSecurityParameters");
    EXPECT_EQ(Said[9].rfind("      msgAuthoritativeEngineID: ", 0), 0u) << Said[9];
    EXPECT_EQ(Said[12].rfind("      msgUserName: ", 0), 0u) << Said[12];
}

TEST(ByteLayout, TheHexDumpAndWhereEachBytesCharactersStand) {
    const std::string Bytes = Hex("30 35 02 01 00 04 03 41 42 43 A4 2B 06 07 2B 06 01 04 01 82");
    const std::string Dump = HexDump(Bytes);
    EXPECT_EQ(Dump, "0000  30 35 02 01 00 04 03 41  42 43 A4 2B 06 07 2B 06  05.....ABC.+..+.\n"
                    "0010  01 04 01 82                                       ....            \n");
    // Bytes 6 to 18: from the seventh of the first row to the third of the second.
    const auto Ranges = HexDumpRanges(6, 13);
    ASSERT_EQ(Ranges.size(), 2u);
    EXPECT_EQ(Dump.substr(Ranges[0].first, Ranges[0].second), "03 41  42 43 A4 2B 06 07 2B 06");
    EXPECT_EQ(Dump.substr(Ranges[1].first, Ranges[1].second), "01 04 01");
}

}  // namespace
}  // namespace kerrowan
