// A datagram's bytes as the list's detail shows them: its BER items named
// by where they stand in an SNMP message, where reading stopped and why,
// and the hex dump with the characters each item's bytes take in it.
#include <gtest/gtest.h>

#include <cstdio>

#include "show/ByteLayout.h"
#include "snmp/TrapCheck.h"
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
    EXPECT_EQ(Layout.Items[2].Line(), "0x0005 04 06, length 6: community public");
    // The tree both windows draw: each item under the last one a level up.
    constexpr size_t Top = TByteLayout::NoParent;
    EXPECT_EQ(Layout.Parents(), (std::vector<size_t>{Top, 0, 0, 0, 3, 3, 3, 3, 7, 8, 8}));
}

// A header is shown as its bytes are, its length in words beside it, so
// that a long form is never read as some other identifier and length.
TEST(ByteLayout, AnItemsHeaderIsShownAsItsBytesAre) {
    const struct {
        const char* Reason;
        std::string Item;
        const char* Line;
    } Cases[] = {
        {"short form", BerItem(0x04, std::string(80, 'a')), "0x0000 04 50, length 80: "},
        {"long form, two length octets", BerItem(0x04, std::string(1100, 'a')), "0x0000 04 82 04 4C, length 1,100: "},
        {"long form for a short length, as some agents write it", Hex("04 81 03 41 42 43"), "0x0000 04 81 03, length 3: "},
        {"empty", Hex("05 00"), "0x0000 05 00, length 0: "},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TByteLayout Layout = LayOutBytes(BerItem(0x30, Case.Item));
        ASSERT_GE(Layout.Items.size(), 2u);
        TByteItem Inner = Layout.Items[1];
        Inner.Offset = 0;
        EXPECT_EQ(Inner.Line().rfind(Case.Line, 0), 0u) << Inner.Line();
    }
}

// A datagram nested as deep as its bytes allow is laid out without the
// walk going as deep as the bytes: what is too deep to show is said, in one
// item, at the depth shown, and the rest of the datagram still read.
TEST(ByteLayout, DeepNestingIsShownToADepthAndSaid) {
    std::string Nested = BerInteger(1);
    for (int Level = 0; Level < 16000; ++Level) Nested = BerItem(0x30, Nested);
    ASSERT_GT(Nested.size(), 60000u);
    const TByteLayout Layout = LayOutBytes(Nested + Hex("00"));
    EXPECT_EQ(Layout.Deepest, 16000);
    EXPECT_TRUE(Layout.Cut());
    int Deepest = 0;
    size_t Cuts = 0;
    for (const TByteItem& Item : Layout.Items) {
        Deepest = std::max(Deepest, Item.Depth);
        if (Item.Kind != TByteItem::TKind::Cut) continue;
        ++Cuts;
        EXPECT_EQ(Item.Depth, MostShownDepth + 1);
        EXPECT_NE(Item.Line().find("nested 16,000 deep: shown to depth 32"), std::string::npos) << Item.Line();
        // It covers the contents of the deepest item shown, just before it.
        const TByteItem& Above = (&Item)[-1];
        EXPECT_EQ(Above.Depth, MostShownDepth);
        EXPECT_EQ(Item.Offset, Above.Offset + Above.HeaderLength);
        EXPECT_EQ(Item.Span(), Above.Length);
    }
    EXPECT_EQ(Cuts, 1u);
    EXPECT_LE(Deepest, MostShownDepth + 1);
    // Past the deep part, the byte after the message is still found.
    EXPECT_TRUE(Layout.Stopped);
    EXPECT_EQ(Layout.StopOffset, Nested.size());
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

// A broken trap's reason and where its bytes show reading stopped name the
// same fault at the same place: the stop stands among the items of the
// binding it is in.
TEST(ByteLayout, WhereReadingStoppedIsWhatTheTrapsReasonSays) {
    test::TrapFields Fields;
    Fields.Bindings = {{"1.3.6.1.2.1.1.5.0", BerItem(0x04, "ok")}, {"1.3.6.1.2.1.1.3.0", Hex("02 05 01")}};
    const std::string Broken = test::TrapDatagram(Fields);
    const std::string Reason = "binding 2's value (tag 0x02) says it is longer than the 3 bytes left in binding 2";
    EXPECT_EQ(CheckTrap(Broken).What, Reason);
    const TByteLayout Layout = LayOutBytes(Broken);
    ASSERT_TRUE(Layout.Stopped);
    EXPECT_EQ(Layout.StopReason, Reason);
    EXPECT_EQ(Layout.StopOffset, Broken.size() - 3);
    const TByteItem& Stop = Layout.Items.at(Layout.FirstChoice);
    ASSERT_EQ(Stop.Kind, TByteItem::TKind::Stop) << "the stop is what a window chooses first";
    EXPECT_EQ(Stop.Line(), "Reading stopped at " + [&] {
        char At[16];
        std::snprintf(At, sizeof At, "0x%04zX", Broken.size() - 3);
        return std::string(At);
    }() + ": " + Reason);
    // Its parent is the last item one level up: binding 2.
    const TByteItem* Parent = nullptr;
    for (size_t Index = Layout.FirstChoice; Index-- > 0;)
        if (Layout.Items[Index].Depth == Stop.Depth - 1) {
            Parent = &Layout.Items[Index];
            break;
        }
    ASSERT_NE(Parent, nullptr);
    EXPECT_EQ(Parent->What, "binding 2");
    EXPECT_EQ(Layout.Items[Layout.FirstChoice - 1].What.rfind("name: 1.3.6.1.2.1.1.3.0", 0), 0u);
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
