// The list of kept datagrams: what each row says and how a failed one is
// marked, the filter narrowing it (by text in any case, by sender, by trap)
// as datagrams keep coming, and repeats folded with their count and rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "record/DatagramList.h"
#include "record/ShownRows.h"
#include "receive/Press.h"
#include "snmp/Security.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::BerInteger;
using test::BerItem;
using test::Hex;

const auto Noon = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'000'000));

TTaken KeptFrom(const std::string& Datagram, const std::string& Sender = "127.0.0.1",
                       std::chrono::system_clock::time_point At = Noon) {
    TTaken Kept = TakenOf(test::DecodedAttempt(Datagram));
    Kept.Sender = TAddress::FromText(Sender, 40000);
    Kept.At = At;
    return Kept;
}

std::string V1Trap(const std::string& Community, int32_t Generic = 6) {
    test::TrapFields Fields;
    Fields.Community = Community;
    Fields.Generic = Generic;
    Fields.Specific = Generic == 6 ? 1 : 0;
    return test::TrapDatagram(Fields);
}

std::string V2cColdStart() {
    const auto Binding = [](const std::string& Oid, const std::string& Value) {
        return BerItem(0x30, test::BerOid(Oid) + Value);
    };
    const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, Hex("05"))) +
                                 Binding("1.3.6.1.6.3.1.1.4.1.0", test::BerOid("1.3.6.1.6.3.1.1.5.1"));
    return BerItem(0x30, BerInteger(1) + BerItem(0x04, "public") +
                             BerItem(0xA7, BerInteger(9) + BerInteger(0) + BerInteger(0) + BerItem(0x30, Bindings)));
}

// An SNMPv3 message from user "u1" with these flags; its PDU encrypted
// (opaque bytes) where the flags ask for privacy.
std::string V3Message(uint8_t Flags) {
    const std::string Pdu = (Flags & 2) != 0 ? BerItem(0x04, std::string(40, '\x5A'))
                                             : BerItem(0x30, BerItem(0x04, "") + BerItem(0x04, "") +
                                                                 BerItem(0xA7, BerInteger(3) + BerInteger(0) + BerInteger(0) + BerItem(0x30, "")));
    return test::V3Message(Flags, "u1", Pdu, std::string(12, '\x11'));
}

// The same message kept with what its security made of it.
TTaken KeptV3(uint8_t Flags, TSecurityOutcome Security) {
    TTaken Kept = KeptFrom(V3Message(Flags));
    auto Rare = std::make_shared<TTaken::TRare>();
    Rare->Security = std::move(Security);
    Kept.Rare = std::move(Rare);
    // Read again for its summary, as it is when taken with its security.
    Summarize(Kept);
    return Kept;
}

const auto Checked = test::CheckedOutcome;

TEST(DatagramList, EachRowSaysWhatItsDatagramIsAndMarksHowItFailed) {
    using TUser = TSecurityOutcome::TUser;
    using TCheck = TSecurityOutcome::TCheck;
    const std::string Trap = V1Trap("public");
    const struct {
        const char* Reason;
        TTaken Kept;
        std::string What, Name, Security;
        TMark Mark;
    } Cases[] = {
        {"an SNMPv1 trap, named by its enterprise", KeptFrom(Trap), "SNMPv1 Trap", "", "community public", TMark::None},
        {"a generic SNMPv1 trap", KeptFrom(V1Trap("public", 0)), "SNMPv1 Trap", "coldStart", "community public", TMark::None},
        {"an SNMPv2c trap, named by snmpTrapOID", KeptFrom(V2cColdStart()), "SNMPv2c Trap", "coldStart",
         "community public", TMark::None},
        {"not SNMP at all", KeptFrom("GET / HTTP/1.0\r\n"), "not SNMP", "", "", TMark::NotSnmp},
        {"cut short", KeptFrom(Trap.substr(0, Trap.size() - 3)), "SNMPv1 Trap", "", "community public", TMark::Broken},
        {"authentication failed", KeptV3(3, Checked(TUser::Found, TCheck::Failed, TCheck::NotTried)), "SNMPv3 message", "",
         "", TMark::AuthenticationFailed},
        {"verified, not decrypted", KeptV3(3, Checked(TUser::Found, TCheck::Passed, TCheck::Failed)), "SNMPv3 message", "",
         "", TMark::NotDecrypted},
        {"a user not set up", KeptV3(1, Checked(TUser::Unknown, TCheck::NoKey, TCheck::NotAsked)), "SNMPv3 Trap", "",
         "", TMark::UnknownUser},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TDatagramRow Row = RowOf(Case.Kept);
        EXPECT_EQ(Row.What, Case.What);
        if (!Case.Name.empty()) {
            EXPECT_EQ(Row.Name, Case.Name);
        }
        if (!Case.Security.empty()) {
            EXPECT_EQ(Row.Security, Case.Security);
        }
        EXPECT_EQ(Row.Mark, Case.Mark) << MarkWords(Row.Mark);
        EXPECT_EQ(Row.Sender, "127.0.0.1:40000");
        EXPECT_EQ(Row.Size, std::to_string(Case.Kept.Datagram.size()) + " bytes");
        EXPECT_EQ(Row.Cells().size(), RowColumnCount);
    }
    // An SNMPv3 row names its user and says what was made of it.
    const TDatagramRow Failed = RowOf(Cases[5].Kept);
    EXPECT_EQ(Failed.Security.rfind("user u1, ", 0), 0u) << Failed.Security;
    EXPECT_NE(Failed.Security.find("failed"), std::string::npos) << Failed.Security;
}

// Waits for the list's thread to have gone through what is kept.
void Scanned(const TDatagramList& List) { ASSERT_TRUE(List.AwaitScanned(30000)); }

TEST(DatagramList, TheFilterNarrowsToLinesHoldingTheTextAndKeepsUpWithWhatComes) {
    TKept Store;
    for (const char* Community : {"alpha", "beta", "ALPHA-2", "gamma"}) Store.Add(KeptFrom(V1Trap(Community)));
    TDatagramList List(Store);
    EXPECT_EQ(List.Rows(), 4u);
    const uint64_t Before = List.Resets();
    List.SetFilter({"Community: alpha", "", "", false});
    EXPECT_GT(List.Resets(), Before) << "a window must draw every row again";
    Scanned(List);
    ASSERT_EQ(List.Rows(), 2u) << "the text is found in any case";
    EXPECT_EQ(List.NumberAt(0), 1u);
    EXPECT_EQ(List.NumberAt(1), 3u);
    EXPECT_EQ(List.RowOfNumber(3), 1u);
    EXPECT_EQ(List.RowOfNumber(2), List.Rows()) << "a datagram the filter left out has no row";
    TDatagramRow Row;
    ASSERT_TRUE(List.Row(1, Row));
    EXPECT_EQ(Row.Number, 3u);
    EXPECT_FALSE(List.Row(2, Row));

    // What comes while it filters is filtered as well.
    Store.Add(KeptFrom(V1Trap("Alphabet")));
    Store.Add(KeptFrom(V1Trap("delta")));
    Scanned(List);
    EXPECT_EQ(List.Rows(), 3u);
    EXPECT_EQ(List.NumberAt(2), 5u);

    // Cleared, every kept datagram is a row again, the newest as well.
    List.SetFilter({});
    EXPECT_EQ(List.Rows(), 6u);
    EXPECT_EQ(List.RowOfNumber(6), 5u);
    ASSERT_TRUE(List.Row(5, Row));
    EXPECT_EQ(Row.Number, 6u);

    // A text no line holds leaves no row; what is cleared from the store
    // leaves the list once it is told.
    List.SetFilter({"no such text", "", "", false});
    Scanned(List);
    EXPECT_EQ(List.Rows(), 0u);
    List.SetFilter({});
    Store.Clear();
    List.Reset();
    EXPECT_EQ(List.Rows(), 0u);
    EXPECT_FALSE(List.Row(0, Row));
}

TEST(DatagramList, OneSenderOrOneTrapOnly) {
    TKept Store;
    Store.Add(KeptFrom(V1Trap("a", 0), "192.0.2.1"));
    Store.Add(KeptFrom(V2cColdStart(), "192.0.2.2"));
    Store.Add(KeptFrom(V1Trap("c", 6), "192.0.2.1"));
    Store.Add(KeptFrom(V1Trap("d", 0), "2001:db8::1"));
    TDatagramList List(Store);
    const auto Numbers = [&List] {
        std::vector<uint64_t> Shown;
        for (size_t Index = 0; Index < List.Rows(); ++Index) Shown.push_back(List.NumberAt(Index));
        return Shown;
    };
    List.SetFilter({"", "192.0.2.1", "", false});
    Scanned(List);
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{1, 3}));
    List.SetFilter({"", "", "coldStart", false});
    Scanned(List);
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{1, 2, 4})) << "an SNMPv1 coldStart and an SNMPv2c one are the same trap";
    List.SetFilter({"", "2001:db8::1", "coldStart", false});
    Scanned(List);
    EXPECT_EQ(Numbers(), (std::vector<uint64_t>{4}));
}

// A storm of one trap from one sender folds into one row with its count and
// rate, beside what else came, and keeps counting as it goes on.
TEST(DatagramList, RepeatsFoldIntoOneRowWithTheirCountAndRate) {
    TKept Store;
    for (int Second = 0; Second < 4; ++Second)
        Store.Add(KeptFrom(V1Trap("storm", 0), "192.0.2.9", Noon + std::chrono::seconds(Second)));
    Store.Add(KeptFrom(V1Trap("other", 0), "192.0.2.10"));
    // The same agent from another port is the same sender.
    TTaken OtherPort = KeptFrom(V1Trap("storm", 0), "192.0.2.9", Noon + std::chrono::seconds(4));
    OtherPort.Sender.Port = 40001;
    Store.Add(OtherPort);
    Store.Add(KeptFrom(V2cColdStart(), "192.0.2.9", Noon + std::chrono::milliseconds(500)));
    TDatagramList List(Store);
    List.SetFilter({"", "", "", true});
    Scanned(List);
    ASSERT_EQ(List.Rows(), 3u) << "an SNMPv2c coldStart is no repeat of an SNMPv1 one";
    TDatagramRow Storm;
    ASSERT_TRUE(List.Row(0, Storm));
    EXPECT_EQ(Storm.Count, 5u);
    EXPECT_EQ(Storm.Number, 6u) << "a fold shows its latest";
    EXPECT_EQ(Storm.Sender, "192.0.2.9:40001");
    EXPECT_EQ(Storm.Rate, "1.0/s, peak 1");
    EXPECT_EQ(Storm.Cells()[2], "5");
    EXPECT_EQ(Storm.Cells()[3], "1.0/s, peak 1");
    TDatagramRow Once;
    ASSERT_TRUE(List.Row(1, Once));
    EXPECT_EQ(Once.Count, 1u);
    EXPECT_EQ(Once.Cells()[2], "");

    Store.Add(KeptFrom(V1Trap("storm", 0), "192.0.2.9", Noon + std::chrono::seconds(8)));
    Scanned(List);
    ASSERT_EQ(List.Rows(), 3u);
    ASSERT_TRUE(List.Row(0, Storm));
    EXPECT_EQ(Storm.Count, 6u);
    EXPECT_EQ(Storm.Rate, "0.4/s, peak 1") << "over the five seconds before its latest";
    EXPECT_EQ(List.RowOfNumber(8), 0u);
    EXPECT_EQ(List.RowOfNumber(1), List.Rows()) << "only a fold's latest has its row";

    // Folded and filtered at once: only the storm's sender.
    List.SetFilter({"", "192.0.2.9", "", true});
    Scanned(List);
    EXPECT_EQ(List.Rows(), 2u);
    // The same trap broken is no repeat of it.
    const std::string StormTrap = V1Trap("storm", 0);
    Store.Add(KeptFrom(StormTrap.substr(0, StormTrap.size() - 2), "192.0.2.9"));
    Scanned(List);
    EXPECT_EQ(List.Rows(), 3u);
}

// A fold holds only what is the same: each case is one datagram that must
// not fold with the first.
TEST(DatagramList, OnlyWhatIsTheSameFolds) {
    using TUser = TSecurityOutcome::TUser;
    using TCheck = TSecurityOutcome::TCheck;
    test::TrapFields OtherAgent;
    OtherAgent.AgentAddress = std::string("\xC0\x00\x02\x63", 4);
    test::TrapFields OtherSpecific;
    OtherSpecific.Specific = 2;
    const struct {
        const char* Reason;
        TTaken Kept;
    } Cases[] = {
        {"another community", KeptFrom(V1Trap("wrongcommunity"))},
        {"another agent address from the same sender", KeptFrom(test::TrapDatagram(OtherAgent))},
        {"another specific trap", KeptFrom(test::TrapDatagram(OtherSpecific))},
        {"another sender", KeptFrom(V1Trap("public"), "127.0.0.2")},
        {"another version", KeptFrom(V2cColdStart())},
        {"the same broken", KeptFrom(V1Trap("public").substr(0, V1Trap("public").size() - 1))},
    };
    const std::string First = FoldKeyOf(KeptFrom(V1Trap("public")));
    EXPECT_EQ(FoldKeyOf(KeptFrom(V1Trap("public"), "127.0.0.1", Noon + std::chrono::seconds(9))), First)
        << "the same, later, folds";
    for (const auto& Case : Cases) EXPECT_NE(FoldKeyOf(Case.Kept), First) << Case.Reason;
    // SNMPv3: the same user, verified, folds; failed or another user does not.
    const std::string Verified = FoldKeyOf(KeptV3(1, Checked(TUser::Found, TCheck::Passed, TCheck::NotAsked)));
    EXPECT_EQ(FoldKeyOf(KeptV3(1, Checked(TUser::Found, TCheck::Passed, TCheck::NotAsked))), Verified);
    EXPECT_NE(FoldKeyOf(KeptV3(1, Checked(TUser::Found, TCheck::Failed, TCheck::NotAsked))), Verified);
    EXPECT_NE(FoldKeyOf(KeptV3(1, Checked(TUser::Unknown, TCheck::NoKey, TCheck::NotAsked))), Verified);
    // In the list: five public and one wrong community are two rows.
    TKept Store;
    for (int Index = 0; Index < 5; ++Index) Store.Add(KeptFrom(V1Trap("public")));
    Store.Add(KeptFrom(V1Trap("wrongcommunity")));
    TDatagramList List(Store);
    List.SetFilter({"", "", "", true});
    Scanned(List);
    EXPECT_EQ(List.Rows(), 2u);
}

// A fold's rate is over its last seconds, not its whole span: a blast after
// a quiet start says how fast it came lately, and its most in one second.
TEST(DatagramList, AFoldsRateIsOverItsLastSeconds) {
    TRate Rate;
    EXPECT_EQ(Rate.Words(), "");
    Rate.Add(Noon);
    EXPECT_EQ(Rate.Words(), "") << "one alone has no rate";
    // One at the start, then 1,000 a second for ten seconds.
    for (int Second = 60; Second < 70; ++Second)
        for (int Ms = 0; Ms < 1000; ++Ms) Rate.Add(Noon + std::chrono::seconds(Second) + std::chrono::milliseconds(Ms));
    EXPECT_EQ(Rate.Words(), "1,000/s, peak 1,000");
    TRate AtOnce;
    for (int Index = 0; Index < 3; ++Index) AtOnce.Add(Noon);
    EXPECT_EQ(AtOnce.Words(), "3 at once");
    TRate Young;
    for (int Index = 0; Index < 5; ++Index) Young.Add(Noon + std::chrono::milliseconds(250 * Index));
    EXPECT_EQ(Young.Words(), "4.0/s, peak 4");
}

// What the list keeps goes as the store lets datagrams go: a fold of a
// storm from as many senders as datagrams, and a filter left on, stay
// within what the store keeps, counted within its bound.
TEST(DatagramList, WhatTheListKeepsIsBoundedWithTheStore) {
    const std::string Trap = V1Trap("public");
    TTaken Kept = KeptFrom(Trap);
    constexpr size_t Most = 1000;
    for (const bool Fold : {true, false}) {
        SCOPED_TRACE(Fold ? "folded" : "filtered");
        TKept Store(Most, size_t{1} << 30);
        TDatagramList List(Store);
        List.SetFilter({Fold ? "" : "public", "", "", Fold});
        size_t Largest = 0;
        for (uint32_t Sender = 0; Sender < 50 * Most; ++Sender) {
            const uint32_t Address = htonl(0x7F000000u + Sender);
            std::memcpy(Kept.Sender.Bytes, &Address, 4);
            Store.Add(Kept);
            if (Sender % 4999 == 0) {
                ASSERT_TRUE(List.AwaitScanned(30000));
                Largest = std::max(Largest, List.Bytes());
            }
        }
        Scanned(List);
        EXPECT_LE(List.Rows(), Most);
        EXPECT_GT(List.Rows(), Most / 2);
        // Each datagram's share: a group of its own and its place in the
        // index, or a number; never what came before the store let it go.
        EXPECT_LE(Largest, Most * 256 + 65536) << "the list grew past what the store keeps";
    }
    // Within a bound in bytes, the store lets datagrams go for the list's room.
    TKept Measure;
    Measure.Add(Kept);
    const size_t One = Measure.Bytes();
    const size_t Bound = 500 * One;
    TKept Store(1000000, Bound);
    TDatagramList List(Store);
    for (uint32_t Sender = 0; Sender < 500; ++Sender) Store.Add(Kept);
    const size_t Alone = Store.Datagrams();
    List.SetFilter({"", "", "", true});
    for (uint32_t Sender = 0; Sender < 5000; ++Sender) {
        const uint32_t Address = htonl(0x7F000000u + Sender);
        std::memcpy(Kept.Sender.Bytes, &Address, 4);
        Store.Add(Kept);
    }
    Scanned(List);
    EXPECT_LE(Store.Bytes() + List.Bytes(), Bound + 65536);
    EXPECT_LT(Store.Datagrams(), Alone) << "the list's room came out of what the store keeps";
}

// Rows whose datagrams the store let go leave the top of the window's
// list, as many as went, the rest keeping their rows.
TEST(DatagramList, RowsLetGoLeaveAtTheTop) {
    using TKind = TShownRows::TChange::TKind;
    TKept Store(10, size_t{1} << 30);
    for (int Index = 0; Index < 10; ++Index) Store.Add(KeptFrom(V1Trap("c" + std::to_string(Index))));
    for (const bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "every datagram");
        TDatagramList List(Store);
        if (Filtered) List.SetFilter({"Community: c", "", "", false});
        Scanned(List);
        TShownRows Shown(List);
        Shown.Take(Shown.Look());
        ASSERT_EQ(Shown.Rows(), 10u);
        const uint64_t Third = Shown.At(3)->Number;
        for (int Index = 0; Index < 3; ++Index) Store.Add(KeptFrom(V1Trap("c")));
        Scanned(List);
        const TShownRows::TChange Change = Shown.Look();
        EXPECT_EQ(Change.Kind, TKind::Moved);
        EXPECT_EQ(Change.Gone, 3u);
        EXPECT_EQ(Change.Rows, 10u);
        Shown.Drop(Change);
        EXPECT_EQ(Shown.Rows(), 7u);
        Shown.Take(Change);
        EXPECT_EQ(Shown.At(0)->Number, Third) << "the rows moved up with their datagrams";
    }
}

// What a window is told as the list changes: rows that came, rows made
// afresh, a fold's rows drawn again; a row made once however often it is
// drawn, and made again once it may have changed.
TEST(DatagramList, AWindowIsToldWhatChanged) {
    using TKind = TShownRows::TChange::TKind;
    TKept Store;
    Store.Add(KeptFrom(V1Trap("first")));
    TDatagramList List(Store);
    TShownRows Shown(List);
    const auto Follow = [&Shown] {
        const TShownRows::TChange Change = Shown.Look();
        Shown.Take(Change);
        return Change;
    };
    TShownRows::TChange Change = Follow();
    EXPECT_EQ(Change.Kind, TKind::Moved);
    EXPECT_EQ(Change.Gone, 0u);
    EXPECT_EQ(Shown.Rows(), 1u);
    EXPECT_EQ(Follow().Kind, TKind::None);
    const TDatagramRow* Row = Shown.At(0);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Shown.At(0), Row) << "made again for every cell drawn";
    EXPECT_EQ(Shown.At(1), nullptr);

    Store.Add(KeptFrom(V1Trap("first")));
    EXPECT_EQ(Shown.Rows(), 1u) << "a row the window was not told of is none";
    Change = Follow();
    EXPECT_EQ(Change.Kind, TKind::Moved);
    EXPECT_EQ(Change.Rows, 2u);

    List.SetFilter({"", "", "", true});
    ASSERT_TRUE(List.AwaitScanned(30000));
    Change = Follow();
    EXPECT_EQ(Change.Kind, TKind::Afresh);
    EXPECT_EQ(Shown.Rows(), 1u);
    ASSERT_NE(Shown.At(0), nullptr);
    EXPECT_EQ(Shown.At(0)->Count, 2u);
    // A third repeat: no row came, but the fold's count must be drawn again.
    Store.Add(KeptFrom(V1Trap("first")));
    ASSERT_TRUE(List.AwaitScanned(30000));
    Change = Follow();
    EXPECT_EQ(Change.Kind, TKind::None);
    EXPECT_TRUE(Change.Redraw);
    EXPECT_EQ(Shown.At(0)->Count, 3u);
}

// A datagram's detail: its lines as the record has them, its bytes.
TEST(DatagramList, ADetailHoldsTheLinesAndTheBytes) {
    const TTaken Kept = KeptFrom(V1Trap("public"));
    const TDatagramDetail Detail = DetailOf(Kept);
    EXPECT_EQ(Detail.Lines, KeptLines(Kept));
    EXPECT_EQ(Detail.Dump, HexDump(Kept.Datagram));
    EXPECT_FALSE(Detail.Layout.Stopped) << Detail.Layout.StopReason;
    ASSERT_FALSE(Detail.Layout.Items.empty());
    EXPECT_EQ(Detail.Layout.Items[0].What, "SNMP message");
}

}  // namespace
}  // namespace kerrowan
