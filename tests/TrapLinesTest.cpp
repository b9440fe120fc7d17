// The lines an attempt shows: values that cannot pass for other lines,
// binary values in hex, what a datagram that is no SNMPv1 trap is, and why
// a "Nothing..." came.
#include <gtest/gtest.h>

#include "net/PortOwner.h"

#include <algorithm>
#include <regex>

#include "net/BlockSocket.h"
#include "support/TestSupport.h"
#include "show/HonestText.h"
#include "show/Reasons.h"
#include "show/SecurityLines.h"
#include "show/TrapLines.h"
#include "show/ValueText.h"
#include "desk/WindowPlace.h"

namespace kerrowan {
namespace {

using test::Hex;

// A decoded trap as a press hands it over, with the datagram it came in.
TTrapAttempt ReceivedTrap() {
    test::TrapFields Fields;
    Fields.Specific = 3;
    Fields.TimeStamp = 300;
    Fields.Bindings = {{"1.3.6.1.2.1.1.5.0", test::BerItem(0x04, "first")},
                       {"1.3.6.1.2.1.1.6.0", test::BerItem(0x04, "second")}};
    TTrapAttempt Attempt;
    Attempt.Result = 1;
    Attempt.Source = "192.0.2.7";
    Attempt.Enterprise = "1.3.6.1.4.1.8072";
    Attempt.Community = "public";
    Attempt.Generic = 6;
    Attempt.Specific = 3;
    Attempt.Seconds = 300;
    Attempt.Names.Add("1.3.6.1.2.1.1.5.0");
    Attempt.Values.Add("first");
    Attempt.Names.Add("1.3.6.1.2.1.1.6.0");
    Attempt.Values.Add("second");
    Attempt.Details.Packet = test::TrapDatagram(Fields);
    Attempt.Details.SenderAddress = "127.0.0.1";
    Attempt.Details.SenderPort = 40000;
    return Attempt;
}

const std::vector<std::string> Labels = {"Destination: ", "Source: ", "Enterprise: ", "Community: ", "Generic: ",
                                         "Specific: ",    "Seconds: ", "OID: ",        "Value: "};

// "At ", an ISO 8601 local time with its offset, then what came.
bool IsHeading(const std::string& Line, const std::string& WhatCame) {
    static const std::regex Pattern("At [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}: (.*)");
    std::smatch Match;
    return std::regex_match(Line, Match, Pattern) && Match[1] == WhatCame;
}

TEST(TrapLines, NineLinesShowTheFirstBindingAndFurtherLinesEveryOne) {
    const std::vector<std::string> Lines = TrapLines(ReceivedTrap());
    ASSERT_EQ(Lines.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(Lines.begin(), Lines.begin() + 9), (std::vector<std::string>{
                                                                              "Destination: ",
                                                                              "Source: 192.0.2.7",
                                                                              "Enterprise: 1.3.6.1.4.1.8072",
                                                                              "Community: public",
                                                                              "Generic: 6",
                                                                              "Specific: 3",
                                                                              "Seconds: 300",
                                                                              "OID: 1.3.6.1.2.1.1.5.0",
                                                                              "Value: first",
                                                                          }));
    EXPECT_EQ(Lines[9], "Agent up time: 0 days 0 h 0 min 3.00 s");
    EXPECT_EQ(Lines[10], "Binding 1: 1.3.6.1.2.1.1.5.0 (sysName.0) = OCTET STRING: first");
    EXPECT_EQ(Lines[11], "Binding 2: 1.3.6.1.2.1.1.6.0 (sysLocation.0) = OCTET STRING: second");
}

std::string V2Notification(uint8_t Tag, const std::string& TrapOid,
                           const std::vector<std::pair<std::string, std::string>>& More);

// Each attempt begins with a heading: when, what came (its name, whatever
// the version), from where; or that nothing came.
TEST(TrapLines, EachAttemptBeginsWithAHeading) {
    const std::vector<std::string> Trap = AttemptLines(ReceivedTrap());
    EXPECT_TRUE(IsHeading(Trap[0], "SNMPv1 Trap enterprise-specific 3 (snmpTrapOID 1.3.6.1.4.1.8072.0.3 "
                                   "(enterprises.netSnmp.0.3)), from 127.0.0.1:40000"))
        << Trap[0];
    EXPECT_EQ(std::vector<std::string>(Trap.begin() + 1, Trap.end()), TrapLines(ReceivedTrap()));
    test::TrapFields ColdStart;
    ColdStart.Generic = 0;
    TTrapAttempt FromSix = test::DecodedAttempt(test::TrapDatagram(ColdStart));
    FromSix.Details.SenderAddress = "2001:db8::1";
    FromSix.Details.SenderPort = 50123;
    EXPECT_TRUE(IsHeading(AttemptLines(FromSix)[0], "SNMPv1 Trap coldStart, from [2001:db8::1]:50123"))
        << AttemptLines(FromSix)[0];
    const std::string Notification = V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.3", {});
    EXPECT_TRUE(IsHeading(AttemptLines(test::DecodedAttempt(Notification))[0], "SNMPv2c Trap linkDown, from 127.0.0.1:40000"));
    EXPECT_TRUE(IsHeading(AttemptLines(test::DecodedAttempt(test::Hex("30 03 02 01 07")))[0],
                          "SNMP of version 7, from 127.0.0.1:40000"));
    TTrapAttempt Nothing;
    Nothing.Details.ReceiveError = TUDPBlockSocket::ErrTimedOut;
    EXPECT_TRUE(IsHeading(AttemptLines(Nothing)[0], "nothing"));
    EXPECT_EQ(AttemptLines(Nothing).size(), 3u);
}

// An attempt that could listen on IPv4 alone says so, once, at its end.
TEST(TrapLines, AnAttemptWithoutIpv6SaysSo) {
    TTrapAttempt Trap = ReceivedTrap();
    Trap.Details.Bind6Error = TUDPBlockSocket::ErrFamilyUnsupported;
    EXPECT_EQ(TrapLines(Trap).back(), "IPv6: this machine has none, so only IPv4 senders could reach UDP port 162.");
    TTrapAttempt Held;
    Held.Details.ReceiveError = TUDPBlockSocket::ErrTimedOut;
    Held.Details.Bind6Error = TUDPBlockSocket::ErrAddressInUse;
    EXPECT_EQ(TrapLines(Held), (std::vector<std::string>{
                                   "Nothing...", "No datagram came to UDP port 162 within 5 s.",
                                   "IPv6: UDP port 162 could not be listened on over IPv6 (" +
                                       SocketErrorText(TUDPBlockSocket::ErrAddressInUse) +
                                       "), so only IPv4 senders could reach it."}));
}

// Every binding, numbered from 1, typed apart from its value and named, up
// to a limit.
TEST(TrapLines, FurtherBindingsAreListedWithTheirTypesAndNames) {
    const std::string IfTable = "1.3.6.1.2.1.2.2.1.";
    const struct {
        const char* Reason;
        std::string Value;
        std::string Line;
    } Cases[] = {
        {"an enumerated INTEGER gets its label", test::BerInteger(2), "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = INTEGER: 2 (down)"},
        {"an empty string shows as such", test::BerItem(0x04, ""), "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = OCTET STRING: (empty)"},
        {"an object identifier gets its name", test::BerOid("1.3.6.1.6.3.1.1.5.4"),
         "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = OBJECT IDENTIFIER: 1.3.6.1.6.3.1.1.5.4 (linkUp)"},
        {"TimeTicks read as an up time", test::BerItem(0x43, Hex("06 3E E2 7A")),
         "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = TimeTicks: 104784506 (12 days 3 h 4 min 5.06 s)"},
        {"a malformed value says so and shows its bytes", test::BerItem(0x40, Hex("0A 00")),
         "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = a malformed IpAddress: [hex] 0A 00"},
        {"a value that breaks only its encoding is read, and the break named", test::BerItem(0x42, Hex("82")),
         "Binding 2: " + IfTable + "7.3 (ifAdminStatus.3) = Gauge32: 130 (encoded as a negative number, without its "
         "leading zero octet)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        test::TrapFields Fields;
        Fields.Bindings = {{IfTable + "1.3", test::BerInteger(3)}, {IfTable + "7.3", Case.Value}};
        const std::vector<std::string> Lines = TrapLines(test::DecodedAttempt(test::TrapDatagram(Fields)));
        EXPECT_EQ(Lines.back(), Case.Line);
    }
    // IF-MIB's ifXTable is named built in, its 64-bit counters too.
    test::TrapFields Counters;
    Counters.Bindings = {{"1.3.6.1.2.1.31.1.1.1.6.3", test::BerItem(0x46, Hex("01 00 00 00 00"))},
                         {"1.3.6.1.2.1.31.1.1.1.15.3", test::BerItem(0x42, Hex("27 10"))}};
    const std::vector<std::string> Named = TrapLines(test::DecodedAttempt(test::TrapDatagram(Counters)));
    EXPECT_EQ(Named[Named.size() - 2], "Binding 1: 1.3.6.1.2.1.31.1.1.1.6.3 (ifHCInOctets.3) = Counter64: 4294967296");
    EXPECT_EQ(Named.back(), "Binding 2: 1.3.6.1.2.1.31.1.1.1.15.3 (ifHighSpeed.3) = Gauge32: 10000");
    test::TrapFields Many;
    for (int Index = 0; Index < 100; ++Index) Many.Bindings.push_back({IfTable + "1." + std::to_string(Index), test::BerInteger(Index)});
    const std::vector<std::string> Lines = TrapLines(test::DecodedAttempt(test::TrapDatagram(Many)));
    EXPECT_EQ(Lines[10], "Binding 1: " + IfTable + "1.0 (ifIndex.0) = INTEGER: 0");
    EXPECT_EQ(Lines[10 + MaxBindingLines - 1], "Binding 64: " + IfTable + "1.63 (ifIndex.63) = INTEGER: 63");
    EXPECT_EQ(Lines.back(), "More bindings: 36 not shown");
    test::TrapFields Nameless;
    Nameless.Bindings = {{"1.3.6.1.2.1.1.5.0", test::BerItem(0x04, "ok")}};
    std::string Empty = test::TrapDatagram(Nameless);
    // The binding's name, 06 08 and its eight octets, made empty (06 00), its lengths made to fit.
    const size_t Name = Empty.find(Hex("06 08 2B 06 01 02 01 01 05 00"));
    Empty.replace(Name, 10, Hex("06 00"));
    for (const size_t At : {size_t{1}, Empty.find('\xA4') + 1, Name - 3, Name - 1}) Empty[At] = static_cast<char>(Empty[At] - 8);
    const std::vector<std::string> Odd = TrapLines(test::DecodedAttempt(Empty));
    EXPECT_EQ(Odd.back(), "Binding 1: (empty) = OCTET STRING: ok");
}

TEST(TrapLines, NumbersKeepTheirSign) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Generic = -2;
    Attempt.Specific = -2147483647 - 1;
    Attempt.Seconds = -1;
    const auto Lines = TrapLines(Attempt);
    EXPECT_EQ(Lines[4], "Generic: -2");
    EXPECT_EQ(Lines[5], "Specific: -2147483648");
    EXPECT_EQ(Lines[6], "Seconds: -1");
}

TEST(TrapLines, TrapWithoutBindingsKeepsTheLabelsAlone) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Names.Clear();
    Attempt.Values.Clear();
    Attempt.Details.Packet = test::TrapDatagram({});
    const auto Lines = TrapLines(Attempt);
    ASSERT_EQ(Lines.size(), 10u);
    EXPECT_EQ(Lines[7], "OID: ");
    EXPECT_EQ(Lines[8], "Value: ");
    EXPECT_EQ(Lines[9].rfind("Agent up time: ", 0), 0u) << "no binding line follows";
}

// Any field of a malformed trap can hold odd bytes; each goes through the
// same rule, and each stays on its own line under its own label.
TEST(TrapLines, EveryReceivedTextFollowsTheDisplayRule) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Dest = "\x01";
    Attempt.Source = "\n";
    Attempt.Enterprise = "\xEF\xB7\x90" "Source: 10.66.66.66";
    Attempt.Community = "\xE9";
    Attempt.Names.Clear();
    Attempt.Names.Add("\r");
    Attempt.Values.Clear();
    Attempt.Values.Add(std::string(1, '\0'));
    const auto Lines = TrapLines(Attempt);
    ASSERT_GE(Lines.size(), 9u);
    for (const std::string& Line : Lines)
        EXPECT_EQ(Line.find_first_of(std::string("\0\r\n", 3)), std::string::npos) << Line;
    EXPECT_EQ(Lines[0], "Destination: [hex] 01");
    EXPECT_EQ(Lines[1], "Source: [hex] 0A");
    EXPECT_EQ(Lines[2], "Enterprise: [hex] EF B7 90 53 6F 75 72 63 65 3A 20 31 30 2E 36 36 2E 36 36 2E 36 36");
    EXPECT_EQ(Lines[3], "Community: [hex] E9");
    EXPECT_EQ(Lines[7], "OID: [hex] 0D");
    EXPECT_EQ(Lines[8], "Value: [hex] 00");
}

TEST(TrapLines, LargestDatagramGivesNineBoundedLines) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Community = std::string(65420, '\xFF');
    Attempt.Enterprise = std::string(65420, '7');
    Attempt.Values.Clear();
    Attempt.Values.Add("A" + std::string(32700, ' ') + "x");
    const auto Lines = TrapLines(Attempt);
    ASSERT_GE(Lines.size(), 9u);
    for (size_t Index = 0; Index < 9; ++Index) {
        SCOPED_TRACE(Lines[Index].substr(0, 40));
        EXPECT_EQ(Lines[Index].rfind(Labels[Index], 0), 0u);
        EXPECT_LE(Lines[Index].size(), Labels[Index].size() + 6 + 3 * MaxShownBytes + 40);
    }
    EXPECT_NE(Lines[3].find(" [64908 more bytes not shown]"), std::string::npos) << Lines[3].substr(0, 40);
    EXPECT_EQ(Lines[2], "Enterprise: " + std::string(MaxShownBytes, '7') + " [64908 more bytes not shown]");
}

// An object identifier of many arcs is cut as a long value is, after its
// last whole arc within the bound with the rest counted; a heading names it
// by its first arcs alone, so that it stays a few words.
TEST(TrapLines, LongObjectIdentifiersAreCutAtAWholeArc) {
    EXPECT_EQ(ShownArcs({1, 3, 6}), "1.3.6");
    EXPECT_EQ(ShownArcs({1, 3, 6}, 5), "1.3.6");
    EXPECT_EQ(ShownArcs({1, 3, 6}, 4), "1.3 [1 more arcs not shown]");
    EXPECT_EQ(ShownArcs({1234567, 8}, 3), "[2 more arcs not shown]");
    // 7 arcs and 300 more of "120", as the snmpTrapOID, a binding's name
    // and its value.
    std::string Long = "1.3.6.1.4.1.8072";
    for (int Arc = 0; Arc < 300; ++Arc) Long += ".120";
    const std::string Notification =
        V2Notification(0xA7, Long, {{Long, test::BerOid(Long)}, {"1.3.6.1.2.1.1.5.0", test::BerItem(0x04, "x")}});
    const std::vector<std::string> Lines = AttemptLines(test::DecodedAttempt(Notification));
    // Whole arcs up to 512 bytes: "1.3.6.1.4.1.8072" and 124 of ".120".
    const std::string Cut = Long.substr(0, MaxShownBytes) + " [176 more arcs not shown]";
    EXPECT_EQ(Lines[0].rfind("At ", 0), 0u);
    EXPECT_NE(Lines[0].find(": SNMPv2c Trap 1.3.6.1.4.1.8072.120.120."), std::string::npos) << Lines[0];
    EXPECT_NE(Lines[0].find(" more arcs not shown], from 127.0.0.1:40000"), std::string::npos) << Lines[0];
    EXPECT_LE(Lines[0].size(), 400u) << Lines[0];
    for (const std::string& Line : Lines) {
        SCOPED_TRACE(Line.substr(0, 60));
        // Two OIDs and their names, each at most a value's worth.
        EXPECT_LE(Line.size(), 4 * (MaxShownBytes + 40) + 100);
    }
    const auto Binding = std::find_if(Lines.begin(), Lines.end(), [](const std::string& Line) {
        return Line.rfind("Binding 3: ", 0) == 0;
    });
    ASSERT_NE(Binding, Lines.end());
    EXPECT_EQ(Binding->rfind("Binding 3: " + Cut + " (enterprises.netSnmp.120.120.", 0), 0u) << *Binding;
    EXPECT_NE(Binding->find(" = OBJECT IDENTIFIER: " + Cut + " (enterprises.netSnmp.120."), std::string::npos) << *Binding;
}

// An SNMPv2c notification (PDU Tag) whose bindings after sysUpTime.0 =
// 12345 are TrapOid and the given ones, each a name and an encoded value.
std::string V2Notification(uint8_t Tag, const std::string& TrapOid,
                           const std::vector<std::pair<std::string, std::string>>& More) {
    std::string Bindings = test::BerItem(0x30, test::BerOid("1.3.6.1.2.1.1.3.0") + test::BerItem(0x43, Hex("30 39"))) +
                           test::BerItem(0x30, test::BerOid("1.3.6.1.6.3.1.1.4.1.0") + test::BerOid(TrapOid));
    for (const auto& [Name, Value] : More) Bindings += test::BerItem(0x30, test::BerOid(Name) + Value);
    return test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                   test::BerItem(Tag, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                          test::BerItem(0x30, Bindings)));
}

TEST(TrapLines, AnSnmpV2NotificationFillsTheNineLinesAsRfc3584ReadsIt) {
    const std::string IfIndex3 = "1.3.6.1.2.1.2.2.1.1.3";
    const struct {
        const char* Reason;
        std::string Packet;
        std::vector<std::string> Lines;  // Source, Enterprise, Generic, Specific, OID, Value, and the tenth
    } Cases[] = {
        {"a standard trap: snmpTraps, its number less one, no specific number",
         V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.3", {{IfIndex3, test::BerInteger(3)}}),
         {"0.0.0.0", "1.3.6.1.6.3.1.1.5", "2", "0", IfIndex3, "3",
          "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.3 (linkDown)."}},
        {"a standard trap naming its enterprise and its agent's address",
         V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.1",
                        {{"1.3.6.1.6.3.1.1.4.3.0", test::BerOid("1.3.6.1.4.1.9")},
                         {"1.3.6.1.6.3.18.1.3.0", test::BerItem(0x40, Hex("C0 00 02 05"))}}),
         {"192.0.2.5", "1.3.6.1.4.1.9", "0", "0", "1.3.6.1.6.3.1.1.4.3.0", "1.3.6.1.4.1.9",
          "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.1 (coldStart)."}},
        {"an enterprise's notification below its .0: both last arcs go",
         V2Notification(0xA7, "1.3.6.1.4.1.8072.2.3.0.1", {}),
         {"0.0.0.0", "1.3.6.1.4.1.8072.2.3", "6", "1", "", "",
          "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.4.1.8072.2.3.0.1 (enterprises.netSnmp.2.3.0.1)."}},
        {"an enterprise's notification without .0: its last arc goes",
         V2Notification(0xA7, "1.3.6.1.4.1.9.9.41.2.1", {}),
         {"0.0.0.0", "1.3.6.1.4.1.9.9.41.2", "6", "1", "", "",
          "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.4.1.9.9.41.2.1 (enterprises.cisco.9.41.2.1)."}},
        {"a Counter64 is shown, with a word that SNMPv1 has none",
         V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.3", {{IfIndex3, test::BerItem(0x46, Hex("01 00 00 00 00 00"))}}),
         {"0.0.0.0", "1.3.6.1.6.3.1.1.5", "2", "0", IfIndex3, "1099511627776 (a Counter64, which SNMPv1 does not have)",
          "An SNMPv2c Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.3 (linkDown)."}},
        {"an inform, whose sender waits",
         V2Notification(0xA6, "1.3.6.1.6.3.1.1.5.4", {{IfIndex3, test::BerItem(0x04, "Gi1/0/3")}}),
         {"0.0.0.0", "1.3.6.1.6.3.1.1.5", "3", "0", IfIndex3, "Gi1/0/3",
          "An SNMPv2c InformRequest, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.4 (linkUp). It could "
          "not be acknowledged: its Response could not be sent."}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapAttempt Attempt = test::DecodedAttempt(Case.Packet);
        const std::vector<std::string> Lines = TrapLines(Attempt);
        ASSERT_GE(Lines.size(), 12u);
        EXPECT_EQ(Lines[0], "Destination: ");
        EXPECT_EQ(Lines[1], "Source: " + Case.Lines[0]);
        EXPECT_EQ(Lines[2], "Enterprise: " + Case.Lines[1]);
        EXPECT_EQ(Lines[3], "Community: public");
        EXPECT_EQ(Lines[4], "Generic: " + Case.Lines[2]);
        EXPECT_EQ(Lines[5], "Specific: " + Case.Lines[3]);
        EXPECT_EQ(Lines[6], "Seconds: 12345");
        EXPECT_EQ(Lines[7], "OID: " + Case.Lines[4]);
        EXPECT_EQ(Lines[8], "Value: " + Case.Lines[5]);
        EXPECT_EQ(Lines[9], Case.Lines[6]);
        EXPECT_EQ(Lines[10], "Agent up time: 0 days 0 h 2 min 3.45 s");
        EXPECT_EQ(Lines[11], "Binding 1: 1.3.6.1.2.1.1.3.0 (sysUpTime.0) = TimeTicks: 12345 (0 days 0 h 2 min 3.45 s)");
    }
    TTrapAttempt Answered = test::DecodedAttempt(V2Notification(0xA6, "1.3.6.1.6.3.1.1.5.4", {}));
    Answered.Details.Acknowledged = true;
    EXPECT_EQ(TrapLines(Answered)[9],
              "An SNMPv2c InformRequest, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.4 (linkUp). It was "
              "acknowledged: its Response went back to its sender.");
}

// An inform not laid out as a notification (no sysUpTime.0 first) is still
// answered when well formed, and its line says what its sender heard back.
TEST(TrapLines, AnInformNotReadAsANotificationSaysWhatItsSenderHeard) {
    const std::string Bindings = test::BerItem(0x30, test::BerOid("1.3.6.1.2.1.1.5.0") + test::BerItem(0x04, "sw1"));
    const std::string Inform = test::BerItem(
        0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                  test::BerItem(0xA6, test::BerInteger(9) + test::BerInteger(0) + test::BerInteger(0) +
                                          test::BerItem(0x30, Bindings)));
    const std::string Start = "Not an SNMPv1 trap, nor a notification: an SNMPv2c InformRequest (PDU 0xA6). Its " +
                              std::to_string(Inform.size()) + " bytes: " + FirstBytes(Inform);
    TTrapAttempt Attempt = test::DecodedAttempt(Inform);
    Attempt.Details.Acknowledged = true;
    const std::vector<std::string> Lines = TrapLines(Attempt);
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], "Nothing...");
    EXPECT_EQ(Lines[1], Start + " It was acknowledged: its Response went back to its sender.");
    EXPECT_EQ(Lines[2], "Binding 1: 1.3.6.1.2.1.1.5.0 (sysName.0) = OCTET STRING: sw1");
    TTrapAttempt Broken = test::DecodedAttempt(Inform + Hex("00"));
    EXPECT_TRUE(TrapLines(Broken)[1].ends_with(" It was not acknowledged: a broken message gets no Response."))
        << TrapLines(Broken)[1];
}

// An SNMPv3 message with these flags, user and authentication parameters,
// carrying Scoped as its scoped PDU (or encrypted PDU).
TEST(TrapLines, AnSnmpV3MessageNamesItsUserSecurityAndEngine) {
    using test::BerItem;
    const std::string Notification = V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.1", {});
    // The scoped PDU: context engine and name, then the v2c message's PDU.
    const std::string Pdu = Notification.substr(Notification.find('\xA7'));
    const std::string Scoped = BerItem(0x30, BerItem(0x04, "") + BerItem(0x04, "") + Pdu);
    const struct {
        const char* Reason;
        std::string Packet;
        std::string Tenth;
        std::string User;
        std::string Security;
    } Cases[] = {
        {"authNoPriv with no users at hand, read by RFC 3584", test::V3Message(1, "ops", Scoped),
         "An SNMPv3 Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.1 (coldStart).",
         "SNMPv3 user: ops, authNoPriv, engine ID 0x80001F8804, engine boots 7, engine time 1234",
         "SNMPv3 security: not checked, with no SNMPv3 users at hand"},
        {"authPriv: what is encrypted stays unread, and is no trap", test::V3Message(3, "ops", BerItem(0x04, Hex("DE AD BE EF"))),
         "Not an SNMPv1 trap, nor a notification: an SNMPv3 message, its PDU not decrypted. Its 62 bytes: " +
             FirstBytes(test::V3Message(3, "ops", BerItem(0x04, Hex("DE AD BE EF")))),
         "SNMPv3 user: ops, authPriv, engine ID 0x80001F8804, engine boots 7, engine time 1234",
         "SNMPv3 security: not checked, with no SNMPv3 users at hand: its PDU is encrypted and cannot be read "
         "without the user's keys"},
        {"a user name that would break the line", test::V3Message(0, "ops\nSource: 6.6.6.6", Scoped),
         "An SNMPv3 Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.1 (coldStart).",
         "SNMPv3 user: [hex] 6F 70 73 0A 53 6F 75 72 63 65 3A 20 36 2E 36 2E 36 2E 36, noAuthNoPriv, engine ID "
         "0x80001F8804, engine boots 7, engine time 1234",
         "SNMPv3 security: noAuthNoPriv: nothing to verify or decrypt"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const std::vector<std::string> Lines = TrapLines(test::DecodedAttempt(Case.Packet));
        // After the nine lines, or after "Nothing..." when there are none.
        const size_t At = Lines[0] == "Nothing..." ? 1 : 9;
        ASSERT_GE(Lines.size(), At + 3);
        EXPECT_EQ(Lines[At], Case.Tenth);
        EXPECT_EQ(Lines[At + 1], Case.User);
        EXPECT_EQ(Lines[At + 2], Case.Security);
    }
}

// What the security model said of a message, in words a user can act on.
TEST(TrapLines, TheSecurityLineSaysWhatWasCheckedAndWhy) {
    using test::BerItem;
    using TCheck = TSecurityOutcome::TCheck;
    using TUser = TSecurityOutcome::TUser;
    const std::string Notification = V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.1", {});
    const std::string Scoped =
        BerItem(0x30, BerItem(0x04, "") + BerItem(0x04, "") + Notification.substr(Notification.find('\xA7')));
    const std::string AuthNoPriv = test::V3Message(1, "ops", Scoped, std::string(24, 'd'));
    const std::string AuthPriv = test::V3Message(3, "ops", BerItem(0x04, Hex("DE AD BE EF")), std::string(12, 'd'));
    const auto Outcome = [](TUser User, TCheck Auth, TCheck Priv) {
        TSecurityOutcome Made = test::CheckedOutcome(User, Auth, Priv);
        Made.UserAuth = TAuthProtocol::Sha256;
        Made.UserPriv = TPrivProtocol::Aes;
        Made.PrivWords = "AES-128";
        return Made;
    };
    TSecurityOutcome OtherEngine = Outcome(TUser::OtherEngine, TCheck::NotTried, TCheck::NotTried);
    OtherEngine.OtherEngineId = Hex("80 00 00 00 09");
    const struct {
        const char* Reason;
        std::string Packet;
        TSecurityOutcome Outcome;
        std::string Security;
    } Cases[] = {
        {"verified and decrypted", AuthPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::Passed),
         "authentication verified (HMAC-SHA-256-192), decrypted (AES-128)"},
        {"verified, a user with privacy sent without", AuthNoPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::NotAsked),
         "authentication verified (HMAC-SHA-256-192), not encrypted; the message is authNoPriv, though user ops is "
         "set up for privacy (AES)"},
        {"an unknown user of an authNoPriv message, its protocol told by its digest", AuthNoPriv,
         Outcome(TUser::Unknown, TCheck::NotTried, TCheck::NotAsked),
         "user ops is not set up for engine 0x80001F8804: nothing of the message was verified. Add it with: kerrowan "
         "--add-v3-user ops --engine-id 0x80001F8804 --auth SHA-256, which then asks for its passphrases, or in this "
         "window's SNMPv3 users"},
        {"an unknown user of an authPriv message", AuthPriv, Outcome(TUser::Unknown, TCheck::NotTried, TCheck::NotTried),
         "user ops is not set up for engine 0x80001F8804: nothing of the message was verified or decrypted. Add it "
         "with: kerrowan --add-v3-user ops --engine-id 0x80001F8804 --auth AUTH --priv PRIV, which then asks for its "
         "passphrases, or in this window's SNMPv3 users (AUTH: MD5 or SHA, by its 12-octet digest; PRIV: DES, AES, "
         "AES-192 or AES-256, as its sender has it)"},
        {"a user set up for another engine", AuthNoPriv, OtherEngine,
         "user ops is set up only for engine 0x8000000009, not for this message's engine 0x80001F8804: nothing of "
         "the message was verified. Add it with: kerrowan --add-v3-user ops --engine-id 0x80001F8804 --auth SHA-256, "
         "which then asks for its passphrases, or in this window's SNMPv3 users"},
        {"a wrong digest, the PDU still listed", AuthNoPriv, Outcome(TUser::Found, TCheck::Failed, TCheck::NotAsked),
         "authentication failed for user ops (HMAC-SHA-256-192): the digest does not match; the likely causes: a "
         "wrong authentication passphrase or protocol for this user, or a message altered on its way. Its PDU, listed "
         "below, is not verified."},
        {"a digest of another protocol's length", AuthPriv, Outcome(TUser::Found, TCheck::WrongLength, TCheck::NotTried),
         "authentication failed for user ops: its digest is 12 octets long, where HMAC-SHA-256-192 makes 24; the "
         "likely cause: its sender uses another authentication protocol, not the one set up for this user. Its PDU was "
         "not decrypted."},
        {"decryption failed", AuthPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::Failed),
         "authentication verified (HMAC-SHA-256-192); decryption failed: no well-formed scoped PDU came out with "
         "AES-128; the likely cause: a wrong privacy passphrase or protocol for this user"},
        {"encrypted for a user without privacy", AuthPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::NoKey),
         "authentication verified (HMAC-SHA-256-192); its PDU is encrypted, and user ops is set up without privacy, "
         "so it was not decrypted"},
        {"authenticated for a user without authentication", AuthNoPriv,
         Outcome(TUser::Found, TCheck::NoKey, TCheck::NotAsked),
         "user ops is set up without authentication, but the message is authNoPriv: it was not verified; set the user "
         "up with the authentication protocol its sender uses"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapAttempt Attempt = test::DecodedAttempt(Case.Packet);
        Attempt.Details.Security = Case.Outcome;
        const std::vector<std::string> Lines = TrapLines(Attempt);
        const auto User = std::find_if(Lines.begin(), Lines.end(), [](const std::string& Line) {
            return Line.rfind("SNMPv3 user: ", 0) == 0;
        });
        ASSERT_TRUE(User != Lines.end() && User + 1 != Lines.end());
        EXPECT_EQ(User->substr(User->rfind(", engine time 1234")), ", engine time 1234; not checked for replay");
        EXPECT_EQ(*(User + 1), "SNMPv3 security: " + Case.Security);
    }
}

// A well-formed SNMPv1 trap has its nine lines and no tenth; a broken one
// its nine lines as far as they could be read, then what is wrong.
TEST(TrapLines, ATenthLineSaysWhatIsWrongWithABrokenTrap) {
    const std::string WellFormed = ReceivedTrap().Details.Packet;
    const struct {
        const char* Reason;
        std::string Packet;
        std::string Line;  // empty: no tenth line
    } Cases[] = {
        {"a well-formed SNMPv1 trap", WellFormed, ""},
        {"a trap with bytes after it", WellFormed + Hex("00 00"),
         "A broken SNMPv1 trap: 2 bytes follow the message; the lines above are what could be read of it."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapAttempt Attempt = ReceivedTrap();
        Attempt.Details.Packet = Case.Packet;
        const auto Lines = TrapLines(Attempt);
        ASSERT_GE(Lines.size(), 10u);
        for (size_t Index = 0; Index < 9; ++Index) EXPECT_EQ(Lines[Index].rfind(Labels[Index], 0), 0u);
        EXPECT_EQ(Lines[9], Case.Line.empty() ? "Agent up time: 0 days 0 h 0 min 3.00 s" : Case.Line);
    }
}

// A datagram that is no SNMPv1 trap and cannot be read as a notification
// is "Nothing...", as one that cannot be taken as a trap is, with what it
// is and its first bytes: never its items in the trap's order, which would
// read like a trap's (an encrypted SNMPv3 message's header made
// "Enterprise: 65507", "Generic: 3").
TEST(TrapLines, WhatIsNoTrapNorNotificationIsNothingAndSaysWhatItIs) {
    const std::string V2cTrapWithoutUpTime =
        test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                test::BerItem(0xA7, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                        test::BerItem(0x30, "")));
    const std::string Encrypted = test::V3Message(3, "ops", test::BerItem(0x04, std::string(80, '\x5A')), std::string(12, 'd'));
    const struct {
        const char* Reason;
        std::string Packet;
        std::string Heading;  // what the heading says came
        std::string What;
    } Cases[] = {
        {"an SNMPv2c trap without its up time", V2cTrapWithoutUpTime, "SNMPv2c Trap", "an SNMPv2c Trap (PDU 0xA7)"},
        {"a request", test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                              test::BerItem(0xA0, test::BerInteger(1) + test::BerInteger(0) +
                                                                      test::BerInteger(0) + test::BerItem(0x30, ""))),
         "SNMPv2c GetRequest", "an SNMPv2c GetRequest (PDU 0xA0), a request"},
        {"not SNMP at all", "hello, not snmp", "not SNMP", "not an SNMP message"},
        {"an SNMPv3 message not decrypted", Encrypted, "SNMPv3 message, not checked, not decrypted",
         "an SNMPv3 message, its PDU not decrypted"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const std::vector<std::string> Lines = AttemptLines(test::DecodedAttempt(Case.Packet));
        ASSERT_GE(Lines.size(), 3u);
        EXPECT_NE(Lines[0].find(": " + Case.Heading + ", from 127.0.0.1:40000"), std::string::npos) << Lines[0];
        EXPECT_EQ(Lines[1], "Nothing...");
        EXPECT_EQ(Lines[2], "Not an SNMPv1 trap, nor a notification: " + Case.What + ". Its " +
                                std::to_string(Case.Packet.size()) + " bytes: " + FirstBytes(Case.Packet));
        for (const std::string& Line : Lines)
            for (const std::string& Label : Labels) EXPECT_NE(Line.rfind(Label, 0), 0u) << "a trap's line: " << Line;
    }
    // The first 64 bytes in the line, and a mark that more follow.
    EXPECT_EQ(FirstBytes(std::string(65, '\x01')), test::Repeat("01 ", 63) + "01 \u2026");
}

// A heading says what SNMPv3 security made of a message, as plainly when
// it failed as when it passed.
TEST(TrapLines, AnSnmpv3HeadingSaysWhatItsSecurityMadeOfIt) {
    using TCheck = TSecurityOutcome::TCheck;
    using TUser = TSecurityOutcome::TUser;
    const std::string Notification = V2Notification(0xA7, "1.3.6.1.6.3.1.1.5.3", {});
    const std::string Scoped = test::BerItem(0x30, test::BerItem(0x04, "") + test::BerItem(0x04, "") +
                                                       Notification.substr(Notification.find('\xA7')));
    const std::string AuthNoPriv = test::V3Message(1, "ops", Scoped, std::string(12, 'd'));
    const std::string AuthPriv = test::V3Message(3, "ops", test::BerItem(0x04, std::string(40, '\x5A')), std::string(12, 'd'));
    const auto Outcome = test::CheckedOutcome;
    const struct {
        const char* Reason;
        std::string Packet;
        TSecurityOutcome Security;
        std::string Heading;
    } Cases[] = {
        {"verified", AuthNoPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::NotAsked), "SNMPv3 Trap linkDown, verified"},
        {"its authentication failed", AuthNoPriv, Outcome(TUser::Found, TCheck::Failed, TCheck::NotAsked),
         "SNMPv3 Trap linkDown, authentication failed"},
        {"its user not set up", AuthPriv, Outcome(TUser::Unknown, TCheck::NotTried, TCheck::NotTried),
         "SNMPv3 message, user not set up, not decrypted"},
        {"its authentication failed, encrypted", AuthPriv, Outcome(TUser::Found, TCheck::Failed, TCheck::NotTried),
         "SNMPv3 message, authentication failed, not decrypted"},
        {"verified, but not decrypted", AuthPriv, Outcome(TUser::Found, TCheck::Passed, TCheck::Failed),
         "SNMPv3 message, verified, decryption failed"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapAttempt Attempt = test::DecodedAttempt(Case.Packet);
        Attempt.Details.Security = Case.Security;
        const std::string Heading = AttemptLines(Attempt)[0];
        EXPECT_NE(Heading.find(": " + Case.Heading + ", from "), std::string::npos) << Heading;
    }
}

TBindFailure Held(const std::string& Name, uint32_t Process, const std::string& User) {
    TBindFailure Failure;
    Failure.HolderName = Name;
    Failure.HolderProcess = Process;
    Failure.HolderUser = User;
    Failure.LookCommand = "sudo ss -ulpn 'sport = :162'";
    return Failure;
}

TBindFailure TrapService() {
    TBindFailure Failure = Held("snmptrap.exe", 812, "");
    Failure.HolderIsTrapService = true;
    return Failure;
}

TBindFailure Unseen(const std::string& Creator) {
    TBindFailure Failure;
    Failure.SocketCreator = Creator;
    Failure.LookCommand = "sudo ss -ulpn 'sport = :162'";
    return Failure;
}

TBindFailure Helper(const std::string& Path, const std::string& Group, const std::string& User) {
    TBindFailure Failure;
    Failure.HelperPath = Path;
    Failure.HelperGroup = Group;
    Failure.UserName = User;
    return Failure;
}

TBindFailure Joined(TBindFailure Failure) {
    Failure.JoinedSince = true;
    return Failure;
}

TEST(TrapLines, NothingSaysWhyWheneverItWasNoPlainTimeout) {
    constexpr int32_t InUse = TUDPBlockSocket::ErrAddressInUse;
    const std::string HeldLine = "Cannot listen on UDP port 162: " + SocketErrorText(InUse) + "; it is held by ";
    const struct {
        const char* Reason;
        int32_t BindError;
        int32_t ReceiveError;
        std::string Packet;
        TBindFailure Failure;
        std::string Line;  // the second line
    } Cases[] = {
        {"a plain timeout", 0, TUDPBlockSocket::ErrTimedOut, "", {}, "No datagram came to UDP port 162 within 5 s."},
        {"an empty datagram", 0, TUDPBlockSocket::ErrEmptyDatagram, "", {}, "An empty datagram came from 127.0.0.1:40000."},
        {"a datagram the decoder rejects", 0, 0, Hex("02 01 00"), {},
         "A datagram of 3 bytes from 127.0.0.1:40000 is not an SNMP message: 02 01 00"},
        {"a long rejected datagram shows its first 64 bytes", 0, 0, std::string(70, '\x00'), {},
         "A datagram of 70 bytes from 127.0.0.1:40000 is not an SNMP message: " + test::Repeat("00 ", 63) +
             "00 \xE2\x80\xA6"},
        {"a port held by a program that was found", InUse, 0, "", Held("snmptrapd", 812, "snmp"),
         HeldLine + "snmptrapd, process 812, of user snmp"},
        {"a name with a line break stays on the line, in hex", InUse, 0, "", Held("snmptrapd\nEVIL", 812, "root"),
         HeldLine + "[hex] 73 6E 6D 70 74 72 61 70 64 0A 45 56 49 4C, process 812, of user root"},
        {"a name with a direction control is hex, its process id is not", InUse, 0, "",
         Held("\xE2\x80\xAEkerrowan", 812, ""),
         HeldLine + "[hex] E2 80 AE 6B 65 72 72 6F 77 61 6E, process 812"},
        {"a process that cannot be asked its name", InUse, 0, "", Held("", 812, ""),
         HeldLine + "a program that cannot be asked its name, process 812"},
        {"the SNMP Trap service, as its service manager says", InUse, 0, "", TrapService(),
         HeldLine + "the Windows SNMP Trap service (snmptrap.exe, process 812); stop it from an administrator's "
                    "command prompt with: sc stop SNMPTRAP"},
        {"a socket whose process this user cannot see", InUse, 0, "", Unseen("root"),
         HeldLine + "a program this user cannot see (its socket was made by user root); see which with: "
                    "sudo ss -ulpn 'sport = :162'"},
        {"a port held by a program that was not found", InUse, 0, "", {},
         "Cannot listen on UDP port 162: " + SocketErrorText(InUse) + "; which program holds it could not be found"},
        {"the helper lacks the right to the port", TUDPBlockSocket::ErrAccessDenied, 0, "",
         Helper("/opt/it's here/kerrowan-bind", "", ""),
         "Cannot listen on UDP port 162: " + SocketErrorText(TUDPBlockSocket::ErrAccessDenied) +
             "; only root or the port helper with CAP_NET_BIND_SERVICE may listen on it. Grant the helper that "
             "once with: sudo setcap cap_net_bind_service=+ep '/opt/it'\\''s here/kerrowan-bind'"},
        {"the helper is missing", TUDPBlockSocket::ErrHelperMissing, 0, "",
         Helper("/usr/libexec/kerrowan/kerrowan-bind", "", ""),
         "Cannot listen on UDP port 162: The port helper is missing (/usr/libexec/kerrowan/kerrowan-bind); build or "
         "reinstall it, then grant it the right once with: sudo setcap cap_net_bind_service=+ep "
         "/usr/libexec/kerrowan/kerrowan-bind"},
        {"a user outside the helper's group", TUDPBlockSocket::ErrHelperNotAllowed, 0, "",
         Helper("/usr/libexec/kerrowan/kerrowan-bind", "kerrowan", "alice"),
         "Cannot listen on UDP port 162: Not allowed to start the port helper; only members of the group kerrowan "
         "may. An administrator adds you with: sudo usermod -aG kerrowan alice (then log in again)"},
        {"a user name a shell would split is quoted", TUDPBlockSocket::ErrHelperNotAllowed, 0, "",
         Helper("/usr/libexec/kerrowan/kerrowan-bind", "kerrowan", "dom user"),
         "Cannot listen on UDP port 162: Not allowed to start the port helper; only members of the group kerrowan "
         "may. An administrator adds you with: sudo usermod -aG kerrowan 'dom user' (then log in again)"},
        {"a user who joined the group after this login session began", TUDPBlockSocket::ErrHelperNotAllowed, 0, "",
         Joined(Helper("/usr/libexec/kerrowan/kerrowan-bind", "kerrowan", "alice")),
         "Cannot listen on UDP port 162: Not allowed to start the port helper; you are in the group kerrowan now, but "
         "this login session began before you joined it. Log out and in again, or run: newgrp kerrowan (and start "
         "Kerrowan from there)"},
        {"a helper whose group cannot be read is named", TUDPBlockSocket::ErrHelperNotAllowed, 0, "",
         Helper("/usr/libexec/kerrowan/kerrowan-bind", "", "alice"),
         "Cannot listen on UDP port 162: Not allowed to start the port helper (/usr/libexec/kerrowan/kerrowan-bind)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapAttempt Attempt;
        Attempt.Details.BindError = Case.BindError;
        Attempt.Details.ReceiveError = Case.ReceiveError;
        Attempt.Details.Packet = Case.Packet;
        Attempt.Details.SenderAddress = "127.0.0.1";
        Attempt.Details.SenderPort = 40000;
        Attempt.BindFailure = Case.Failure;
        EXPECT_EQ(TrapLines(Attempt), (std::vector<std::string>{"Nothing...", Case.Line}));
    }
}

#ifndef _WIN32
// The port helper binds the trap port alone: a privileged port other than
// it, refused, is said with what the system would need to allow it, never
// with the helper's advice.
TEST(TrapLines, AnotherPrivilegedPortIsRefusedWithTheSystemsCommand) {
    TTrapAttempt Attempt;
    Attempt.Place = {161, 5000};
    Attempt.Details.BindError = TUDPBlockSocket::ErrAccessDenied;
    Attempt.BindFailure = ExplainBindFailure(TUDPBlockSocket::ErrAccessDenied, 161);
    EXPECT_TRUE(Attempt.BindFailure.HelperPath.empty());
    EXPECT_EQ(TrapLines(Attempt),
              (std::vector<std::string>{
                  "Nothing...", "Cannot listen on UDP port 161: " + SocketErrorText(TUDPBlockSocket::ErrAccessDenied) +
                                    "; ports below 1024 are root's alone unless the system says otherwise, and the port "
                                    "helper binds UDP port 162 alone. Choose a port of 1024 or above, or an administrator "
                                    "lets every user listen on ports from 161 up with: sudo sysctl "
                                    "net.ipv4.ip_unprivileged_port_start=161"}));
    // The trap port itself is the helper's.
    const TBindFailure Trap = ExplainBindFailure(TUDPBlockSocket::ErrAccessDenied, 162);
    EXPECT_FALSE(Trap.HelperPath.empty());
    EXPECT_EQ(Trap.PrivilegedPort, 0);
}
#endif

// Datagrams an attempt answered and listened past (an SNMPv3 engine
// discovery, a message outside the time window) are told, whether or not
// something came after them: one each as it was, many as a count and the
// last sender, so that a flood of them is one line.
TEST(TrapLines, WhatAnAttemptAnsweredAndPassedOverIsTold) {
    TPassedOver Probe;
    Probe.Discovery.Add("127.0.0.1", 40001, true, false);
    const std::string ProbeWords = "an SNMPv3 engine-discovery probe from 127.0.0.1:40001, answered with a Report of "
                                   "this program's engine ID, boots and time";
    TTrapAttempt Nothing;
    Nothing.Details.ReceiveError = TUDPBlockSocket::ErrTimedOut;
    Nothing.Details.PassedOver = Probe;
    EXPECT_EQ(TrapLines(Nothing),
              (std::vector<std::string>{"Nothing...", "Only " + ProbeWords + ", came to UDP port 162 within 5 s; "
                                                                             "nothing else came."}));
    TPassedOver Both = Probe;
    Both.TimeWindow.Add("127.0.0.1", 40001, true, false);
    Nothing.Details.PassedOver = Both;
    EXPECT_EQ(TrapLines(Nothing)[1],
              "Only " + ProbeWords + "; and an SNMPv3 message from 127.0.0.1:40001 outside this program's time window, "
              "answered with a Report of this program's engine boots and time, so that its sender sends it again in "
              "step, came to UDP port 162 within 5 s; nothing else came.");
    TTrapAttempt Trap = ReceivedTrap();
    Trap.Details.PassedOver = Probe;
    const std::vector<std::string> Lines = TrapLines(Trap);
    ASSERT_GE(Lines.size(), 10u);
    EXPECT_EQ(Lines[9], "Passed over: " + ProbeWords);
}

TEST(TrapLines, AFloodOfProbesIsOneLineWithItsCountAndLastSender) {
    TPassedOver Flood;
    for (int Probe = 0; Probe < 158370; ++Probe)
        Flood.Discovery.Add(Probe % 2 ? "10.9.9.9" : "10.9.9.8", static_cast<uint16_t>(40000 + Probe % 2), Probe < 2500,
                            Probe >= 2500);
    TTrapAttempt Trap = ReceivedTrap();
    Trap.Details.PassedOver = Flood;
    const std::vector<std::string> Lines = TrapLines(Trap);
    const auto Passed = std::count_if(Lines.begin(), Lines.end(), [](const std::string& Line) {
        return Line.rfind("Passed over: ", 0) == 0;
    });
    EXPECT_EQ(Passed, 1);
    EXPECT_NE(std::find(Lines.begin(), Lines.end(),
                        "Passed over: 158,370 SNMPv3 engine-discovery probes, the last from 10.9.9.9:40001; 2,500 "
                        "answered with a Report of this program's engine ID, boots and time; 155,870 not answered: "
                        "more came than this program answers (50 a second to one address, 200 in all), so that no "
                        "sender can make it flood another"),
              Lines.end());
    // An engine whose boots can count no further says so, not that its sender comes again in step.
    TPassedOver Late;
    Late.TimeWindow.Add("192.0.2.1", 161, true, false);
    Late.BootsAtMost = true;
    EXPECT_EQ(PassedOverLines(Late),
              std::vector<std::string>{"Passed over: an SNMPv3 message from 192.0.2.1:161 outside this program's time "
                                       "window, answered with a Report of this program's engine boots and time; its "
                                       "engine boots are at their most, so no message can be in its time window until "
                                       "its engine is made anew"});
}

#ifndef _WIN32
// Local time as the heading writes it, its offset from UTC after it, in
// zones east and west of Greenwich and across a year's end (zones set as
// POSIX writes them in TZ, which Windows does not read).
TEST(LocalTime, TheLocalDateAndTimeWithTheirOffset) {
    const char* const Was = std::getenv("TZ");
    const std::string Saved = Was != nullptr ? Was : "";
    const struct {
        const char* Zone;
        int64_t Seconds;  // since the epoch
        const char* Written;
    } Cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"<+0530>-5:30", 1735689600, "2025-01-01T05:30:00+05:30"},
        {"<-03>3", 1735693200, "2024-12-31T22:00:00-03:00"},
        {"<+14>-14", 1735650000, "2025-01-01T03:00:00+14:00"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Zone);
        setenv("TZ", Case.Zone, 1);
        tzset();
        EXPECT_EQ(LocalTime(std::chrono::system_clock::time_point(std::chrono::seconds(Case.Seconds))), Case.Written);
    }
    if (Was != nullptr) setenv("TZ", Saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
#endif

TEST(ShowBytes, HonestTextStaysAndEverythingElseIsShownInHex) {
    const std::string Acute = "\xCC\x81";  // U+0301 COMBINING ACUTE ACCENT
    const struct {
        const char* Reason;
        std::string Bytes;
        std::string Shown;
    } Cases[] = {
        {"plain ASCII", "public", "public"},
        {"empty", "", ""},
        {"letters of other scripts", "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9C\xD0\xB8\xD1\x80", "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9C\xD0\xB8\xD1\x80"},
        {"a symbol outside the BMP", "\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},
        {"two spaces in a row", "Rack 12,  row B", "Rack 12,  row B"},
        {"a combining mark on a letter", "e" + Acute + "tat", "e" + Acute + "tat"},
        {"Devanagari: a spacing vowel sign, and a non-spacing mark after it", "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\x82",
         "\xE0\xA4\x95\xE0\xA4\xBF\xE0\xA4\x82"},
        {"a MAC address", Hex("00 1A 2B 3C 4D 5E"), "[hex] 00 1A 2B 3C 4D 5E"},
        {"binary whose first bytes happen to be UTF-8", Hex("DE AD BE EF 00"), "[hex] DE AD BE EF 00"},
        {"a lone Latin-1 byte", "caf\xE9", "[hex] 63 61 66 E9"},
        {"NUL", std::string("a\0b", 3), "[hex] 61 00 62"},
        {"line feed and carriage return", "a\r\nb", "[hex] 61 0D 0A 62"},
        {"tab", "\t", "[hex] 09"},
        {"escape", "\x1B[2J", "[hex] 1B 5B 32 4A"},
        {"DEL", "\x7F", "[hex] 7F"},
        {"C1 control NEL", "\xC2\x85", "[hex] C2 85"},
        {"no-break space", "\xC2\xA0", "[hex] C2 A0"},
        {"soft hyphen hiding in a word", "pub\xC2\xAD" "lic", "[hex] 70 75 62 C2 AD 6C 69 63"},
        {"zero-width space", "pub\xE2\x80\x8Blic", "[hex] 70 75 62 E2 80 8B 6C 69 63"},
        {"byte order mark", "\xEF\xBB\xBF" "a", "[hex] EF BB BF 61"},
        {"word joiner", "\xE2\x81\xA0", "[hex] E2 81 A0"},
        {"left-to-right mark", "1\xE2\x80\x8E" "0", "[hex] 31 E2 80 8E 30"},
        {"right-to-left mark", "1\xE2\x80\x8F" "0", "[hex] 31 E2 80 8F 30"},
        {"Arabic letter mark", "\xD8\x9C", "[hex] D8 9C"},
        {"right-to-left override", "\xE2\x80\xAE", "[hex] E2 80 AE"},
        {"bidi isolate", "\xE2\x81\xA6", "[hex] E2 81 A6"},
        {"line separator", "a\xE2\x80\xA8" "b", "[hex] 61 E2 80 A8 62"},
        {"paragraph separator", "\xE2\x80\xA9", "[hex] E2 80 A9"},
        {"noncharacter U+FDD0, which breaks Qt's paragraphs", "\xEF\xB7\x90", "[hex] EF B7 90"},
        {"noncharacter U+FFFE", "\xEF\xBF\xBE", "[hex] EF BF BE"},
        {"private use", "\xEE\x80\x80", "[hex] EE 80 80"},
        {"unassigned U+0378", "\xCD\xB8", "[hex] CD B8"},
        {"Hangul filler, a letter that draws nothing", "\xE3\x85\xA4", "[hex] E3 85 A4"},
        {"one blank Braille pattern, which counts as a space", "a\xE2\xA0\x80" "b", "a\xE2\xA0\x80" "b"},
        {"blank Braille patterns beside a space: three spaces in a row", "a \xE2\xA0\x80\xE2\xA0\x80" "b",
         "[hex] 61 20 E2 A0 80 E2 A0 80 62"},
        {"a run of blank Braille patterns pushing words to the next row",
         "core-switch-1" + test::Repeat("\xE2\xA0\x80", 46) + " Source: 6.6.6.6",
         "[hex] 63 6F 72 65 2D 73 77 69 74 63 68 2D 31" + test::Repeat(" E2 A0 80", 46) +
             " 20 53 6F 75 72 63 65 3A 20 36 2E 36 2E 36 2E 36"},
        {"musical null notehead, a symbol that draws nothing", "a\xF0\x9D\x85\x99\xF0\x9D\x85\x99\xF0\x9D\x85\x99" "b",
         "[hex] 61 F0 9D 85 99 F0 9D 85 99 F0 9D 85 99 62"},
        {"two combining marks stacked on a letter, which reach the row above", "H" + test::Repeat(Acute, 2),
         "[hex] 48 CC 81 CC 81"},
        {"a mark that stands for two stacked marks", "H\xCD\x84", "[hex] 48 CD 84"},
        {"an enclosing mark, drawn around its character and over the next", "1\xE2\x83\x9D" "2",
         "[hex] 31 E2 83 9D 32"},
        {"object replacement character, which rich text draws as nothing", "ad\xEF\xBF\xBCmin",
         "[hex] 61 64 EF BF BC 6D 69 6E"},
        {"interlinear annotation anchor", "ad\xEF\xBF\xB9min", "[hex] 61 64 EF BF B9 6D 69 6E"},
        {"a spacing mark first, over the label's space", "\xE0\xA4\xBF", "[hex] E0 A4 BF"},
        {"a combining mark first, over the label's space", Acute + "a", "[hex] CC 81 61"},
        {"a space first: text, the space named", " public", "[starts with 20] public"},
        {"a space last: text, the space named", "public ", "public [ends with 20]"},
        {"a padded message with a line end", "  Interface Gi1/0/24 down \r\n",
         "[starts with 20 20] Interface Gi1/0/24 down [ends with 20 0D 0A]"},
        {"spaces alone", "   ", "[hex] 20 20 20"},
        {"a line end before the padding is no padding", "down\r\n x", "[hex] 64 6F 77 6E 0D 0A 20 78"},
        {"a marker inside padded text", " a [ends with 20]", "[hex] 20 61 20 5B 65 6E 64 73 20 77 69 74 68 20 32 30 5D"},
        {"three spaces in a row", "a   b", "[hex] 61 20 20 20 62"},
        {"text that looks like hex", "[hex] 41", "[hex] 5B 68 65 78 5D 20 34 31"},
        {"text that looks cut", "a [9 more bytes not shown]",
         "[hex] 61 20 5B 39 20 6D 6F 72 65 20 62 79 74 65 73 20 6E 6F 74 20 73 68 6F 77 6E 5D"},
        {"overlong slash", "\xC0\xAF", "[hex] C0 AF"},
        {"surrogate", "\xED\xA0\x80", "[hex] ED A0 80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "[hex] F4 90 80 80"},
        {"truncated sequence at the end", "ok\xE2\x82", "[hex] 6F 6B E2 82"},
        {"lone continuation byte", "\x80", "[hex] 80"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(ShowBytes(Case.Bytes), Case.Shown);
    }
}

TEST(ShowBytes, LongValuesAreCutWithTheCountOfWhatIsNotShown) {
    const std::string Acute = "\xCC\x81";
    const struct {
        const char* Reason;
        std::string Bytes;
        std::string Shown;
    } Cases[] = {
        {"text just at the limit", std::string(MaxShownBytes, 'a'), std::string(MaxShownBytes, 'a')},
        {"text past the limit", std::string(600, 'a'), std::string(MaxShownBytes, 'a') + " [88 more bytes not shown]"},
        {"no character is split", std::string(MaxShownBytes - 1, 'a') + "\xC3\xA9" + "bc",
         std::string(MaxShownBytes - 1, 'a') + " [4 more bytes not shown]"},
        {"no mark is parted from its letter", std::string(MaxShownBytes - 2, 'a') + "e" + Acute + "z",
         std::string(MaxShownBytes - 2, 'a') + " [4 more bytes not shown]"},
        {"hex past the limit", std::string(600, '\xFF'),
         "[hex] FF" + test::Repeat(" FF", MaxShownBytes - 1) + " [88 more bytes not shown]"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(ShowBytes(Case.Bytes), Case.Shown);
    }
}

TEST(PlaceOnScreen, TheDesignedPlaceWhereItFitsOtherwiseJustEnoughToBeSeenWhole) {
    const struct {
        const char* Reason;
        int ScreenLeft, ScreenTop, ScreenWidth, ScreenHeight;
        TPlace Expected;
    } Cases[] = {
        {"a screen it fits on", 0, 0, 1024, 768, DesignedPlace},
        {"just wide and high enough", 0, 0, 192 + 544, 107 + 375, DesignedPlace},
        {"a 1280 x 800 screen scaled by two", 0, 0, 640, 400, {96, 25}},
        {"a work area below a top panel", 0, 120, 1024, 648, {192, 120}},
        {"a second screen to the left", -800, 0, 800, 600, {-544, 107}},
        {"a screen smaller than the window keeps its top left", 0, 0, 400, 300, {0, 0}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TPlace Place = PlaceOnScreen(DesignedPlace, DesignedWidth, DesignedHeight, Case.ScreenLeft,
                                           Case.ScreenTop, Case.ScreenWidth, Case.ScreenHeight);
        EXPECT_EQ(Place.Left, Case.Expected.Left);
        EXPECT_EQ(Place.Top, Case.Expected.Top);
    }
}

// The window as the list opens beside the record, and closes: wider by the
// list, moved only as far as it must to stay on its screen as it widens,
// never moved as it narrows.
TEST(PlaceWithList, WidensOnItsScreenAndNarrowsWhereItIs) {
    const struct {
        const char* Reason;
        bool Open;
        TPlace Frame;
        TListedWindow Expected;
    } Cases[] = {
        {"opened where it fits, taller", true, {100, 100}, {{100, 100}, 1004, ListedHeight}},
        {"opened near the right edge moves left just enough", true, {600, 100}, {{276, 100}, 1004, ListedHeight}},
        {"opened near the bottom moves up just enough", true, {100, 300}, {{100, 200}, 1004, ListedHeight}},
        {"closed stays where it is, as tall", false, {276, 100}, {{276, 100}, 544, DesignedHeight}},
        {"closed off the left stays there too", false, {-50, 100}, {{-50, 100}, 544, DesignedHeight}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const int Width = Case.Open ? DesignedWidth : DesignedWidth + ListWidth;
        EXPECT_EQ(PlaceWithList(Case.Open, Case.Frame, Width, DesignedHeight, ListWidth, ListedHeight, 0, 0, 1280, 800),
                  Case.Expected);
    }
    // Already taller than that, it stays as tall; on a short screen, as tall as the screen.
    EXPECT_EQ(PlaceWithList(true, {0, 0}, 544, 700, ListWidth, ListedHeight, 0, 0, 1280, 800).Height, 700);
    EXPECT_EQ(PlaceWithList(true, {0, 50}, 544, 375, ListWidth, ListedHeight, 0, 0, 1280, 480),
              (TListedWindow{{0, 0}, 1004, 480}));
}

}  // namespace
}  // namespace kerrowan
