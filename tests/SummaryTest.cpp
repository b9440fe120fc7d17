// A datagram's summary, read once when it is taken: what each kind of
// datagram is said to be by it, and that the heading it makes is the very
// line the datagram's lines begin with, however its security went.
#include <gtest/gtest.h>

#include "show/Heading.h"
#include "show/TrapLines.h"
#include "snmp/Summary.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::BerInteger;
using test::BerItem;
using test::BerOid;
using test::Hex;
using TUser = TSecurityOutcome::TUser;
using TCheck = TSecurityOutcome::TCheck;

// Value comes already encoded, tag and length included; the OID is encoded here and both are
// wrapped in a SEQUENCE.
std::string Binding(const std::string& Oid, const std::string& Value) { return BerItem(0x30, BerOid(Oid) + Value); }

// A notification's PDU: sysUpTime.0, snmpTrapOID.0 and one more binding.
std::string NotificationPdu(uint8_t Tag, const std::string& TrapOid) {
    // The three integers are the request ID, error status and error index that open such a PDU.
    // The uptime 01 2C is 300 hundredths of a second. The list has three bindings, hence the 3 in
    // the table below wherever this PDU can be read.
    return BerItem(Tag, BerInteger(7) + BerInteger(0) + BerInteger(0) +
                            BerItem(0x30, Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, Hex("01 2C"))) +
                                              Binding("1.3.6.1.6.3.1.1.4.1.0", BerOid(TrapOid)) +
                                              Binding("1.3.6.1.2.1.2.2.1.1.3", BerInteger(3))));
}

std::string V2c(uint8_t Tag, const std::string& Community = "public") {
    // The integer 1 is how SNMPv2c writes its version. The trap is linkDown, while the SNMPv3
    // messages carry linkUp, so a name taken from the wrong helper shows.
    return BerItem(0x30, BerInteger(1) + BerItem(0x04, Community) + NotificationPdu(Tag, "1.3.6.1.6.3.1.1.5.3"));
}

// Context engine ID, empty context name, then the PDU, as SNMPv3 lays out a scoped PDU.
std::string Scoped() { return BerItem(0x30, BerItem(0x04, Hex("80 00 1F 88 04")) + BerItem(0x04, "") + NotificationPdu(0xA7, "1.3.6.1.6.3.1.1.5.4")); }

TSecurityOutcome Decrypted() {
    TSecurityOutcome Made = test::CheckedOutcome(TUser::Found, TCheck::Passed, TCheck::Passed);
    // The plaintext is put in by hand, as decryption would have left it; the datagrams used with
    // it hold only filling.
    Made.ScopedPdu = Scoped();
    return Made;
}

TEST(Summary, EachKindOfDatagramIsSaidOnceAndItsHeadingIsItsLinesFirst) {
    test::TrapFields Broken;
    // An INTEGER that claims five octets and has one, so decoding stops there and the row counts
    // no bindings although its heading can still be told.
    Broken.Bindings = {{"1.3.6.1.2.1.1.5.0", Hex("02 05 01")}};
    // Filling in place of ciphertext, as nothing here decrypts: how the checks went is given with
    // each row.
    const std::string Encrypted = BerItem(0x04, std::string(Scoped().size() + 5, '\x5A'));
    const struct {
        const char* Reason;
        std::string Datagram;
        TSecurityOutcome Security;
        // The end of the heading may go on after this text, since it is searched for and not
        // compared whole; its beginning is pinned by the colon and space put before it.
        const char* What;  // as the heading says it, after the time
        TMark Mark;
        TVerdict Verdict;
        // Counts what could be read, not what was verified: the unknown user's message is not
        // encrypted, so its three count, while a message left encrypted gives 0.
        uint32_t Bindings;
    } Cases[] = {
        {"an SNMPv1 trap", test::TrapDatagram({}), {}, "SNMPv1 Trap enterprise-specific 1", TMark::None, TVerdict::Community, 0},
        {"an SNMPv2c trap", V2c(0xA7), {}, "SNMPv2c Trap linkDown", TMark::None, TVerdict::Community, 3},
        {"an SNMPv2c inform", V2c(0xA6), {}, "SNMPv2c InformRequest linkDown", TMark::None, TVerdict::Community, 3},
        {"an SNMPv3 trap verified and decrypted", test::V3Message(3, "u1", Encrypted, std::string(12, '\x11')), Decrypted(),
         "SNMPv3 Trap linkUp, verified and decrypted", TMark::None, TVerdict::VerifiedDecrypted, 3},
        {"an SNMPv3 trap whose authentication failed",
         test::V3Message(3, "u1", Encrypted, std::string(12, '\x11')),
         test::CheckedOutcome(TUser::Found, TCheck::Failed, TCheck::NotTried),
         "SNMPv3 message, authentication failed, not decrypted", TMark::AuthenticationFailed, TVerdict::AuthFailed, 0},
        {"an SNMPv3 trap verified and not decrypted", test::V3Message(3, "u1", Encrypted, std::string(12, '\x11')),
         test::CheckedOutcome(TUser::Found, TCheck::Passed, TCheck::Failed), "SNMPv3 message, verified, decryption failed",
         TMark::NotDecrypted, TVerdict::DecryptionFailed, 0},
        {"an SNMPv3 trap of a user not set up", test::V3Message(1, "u9", Scoped(), std::string(12, '\x11')),
         test::CheckedOutcome(TUser::Unknown, TCheck::NoKey, TCheck::NotAsked), "SNMPv3 Trap linkUp, user not set up",
         TMark::UnknownUser, TVerdict::UnknownUser, 3},
        {"a broken SNMPv1 trap", test::TrapDatagram(Broken), {}, "SNMPv1 Trap enterprise-specific 1 (snmpTrapOID 1.3.6.1.4.1.8072.0.1 (enterprises.netSnmp.0.1)), broken", TMark::Broken,
         TVerdict::Community, 0},
        {"not SNMP", "GET / HTTP/1.0\r\n", {}, "nothing", TMark::NotSnmp, TVerdict::Community, 0},
        {"SNMP of no version it knows", BerItem(0x30, BerInteger(2) + BerItem(0x04, "x")), {}, "SNMP of version 2",
         TMark::Broken, TVerdict::Community, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TSummary Summary = Summarize(Case.Datagram, Case.Security);
        EXPECT_EQ(Summary.Mark, Case.Mark);
        EXPECT_EQ(Summary.Verdict, Case.Verdict);
        EXPECT_EQ(Summary.Bindings, Case.Bindings);
        TDatagramView View;
        View.Bytes = Case.Datagram;
        View.Sender = TAddress::FromText("192.0.2.7", 40000);
        // The view holds a pointer, so the outcome has to outlive it; the table does.
        View.Security = &Case.Security;
        const std::vector<std::string> Lines = DatagramLines(View);
        // ASSERT, because the first line is used next and an empty list has none.
        ASSERT_FALSE(Lines.empty());
        const std::string Heading = DatagramHeading(View, Summary);
        EXPECT_EQ(Heading, Lines[0]);
        EXPECT_NE(Heading.find(std::string(": ") + Case.What), std::string::npos) << Heading;
    }
}

// What a summary points to, rather than copy: the community or user in the
// datagram, the trap's OID there or in the decrypted plaintext.
TEST(Summary, ItPointsToWhatItWouldCopy) {
    const std::string Trap = V2c(0xA7, "a community");
    TSummary Summary = Summarize(Trap, {});
    // In takes the datagram because the summary holds a place in it and not the text, so it must
    // be given the same bytes that were summarized.
    EXPECT_EQ(Summary.Community.In(Trap), "a community");
    EXPECT_EQ(SummaryName(Summary, Trap, {}), "linkDown");
    const std::string V3 = test::V3Message(3, "the-user", BerItem(0x04, std::string(80, '\x5A')), std::string(12, '\x11'));
    // The message's 80 octets are filling with no trap in them, so linkUp below can come from
    // nowhere but this plaintext.
    const TSecurityOutcome Security = Decrypted();
    Summary = Summarize(V3, Security);
    EXPECT_EQ(Summary.Community.In(V3), "the-user");
    // Tells which of the two the trap's OID is to be looked up in: the plaintext here, the
    // datagram for the SNMPv2c trap above.
    EXPECT_TRUE(Summary.InPlaintext);
    EXPECT_EQ(SummaryName(Summary, V3, Security), "linkUp") << "its trap read from the plaintext";
    // At this size a million summaries take 56 million octets, so a new field, or one that adds
    // padding, fails here first.
    EXPECT_EQ(sizeof(TSummary), 56u) << "a million are kept: say what each costs when it changes";
}

}  // namespace
}  // namespace kerrowan
