// The MIB reader: modules read leniently, names resolved across modules,
// instances read by their index, display hints, and the lines that use them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "mib/DisplayHint.h"
#include "mib/MibFolder.h"
#include "mib/MibNames.h"
#include "show/Heading.h"
#include "show/ValueText.h"

namespace kerrowan::mib {
namespace {

// A vendor's module, in the forms vendor files use: SMIv2 macros, an
// SMIv1 trap, a table with an index, a textual convention with a hint, a
// name used without being imported.
constexpr const char* Vendor = R"(
ACME-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, enterprises, Integer32
        FROM SNMPv2-SMI
    TEXTUAL-CONVENTION, MacAddress, DisplayString FROM SNMPv2-TC
    acmeBase FROM ACME-SMI;            -- defined in a module read after this one

acmeMIB MODULE-IDENTITY
    LAST-UPDATED "202612140000Z" ORGANIZATION "Acme" CONTACT-INFO "none"
    DESCRIPTION "The Acme MIB."
    ::= { acmeBase 1 }

AcmeLevel ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "d-2"
    STATUS current
    DESCRIPTION "A level in hundredths."
    SYNTAX Integer32

acmeObjects OBJECT IDENTIFIER ::= { acmeMIB 1 }
acmeState OBJECT-TYPE
    SYNTAX INTEGER { ok(1), degraded(2), failed(3) }
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "The state."
    ::= { acmeObjects 1 }
acmeLevel OBJECT-TYPE SYNTAX AcmeLevel MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmeObjects 2 }
acmePortTable OBJECT-TYPE SYNTAX SEQUENCE OF AcmePortEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "" ::= { acmeObjects 3 }
acmePortEntry OBJECT-TYPE SYNTAX AcmePortEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION ""
    INDEX { acmePortSlot, acmePortName } ::= { acmePortTable 1 }
AcmePortEntry ::= SEQUENCE { acmePortSlot Integer32, acmePortName DisplayString, acmePortMac MacAddress }
acmePortSlot OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS not-accessible STATUS current DESCRIPTION "" ::= { acmePortEntry 1 }
acmePortName OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS not-accessible STATUS current DESCRIPTION "" ::= { acmePortEntry 2 }
acmePortMac OBJECT-TYPE SYNTAX MacAddress MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePortEntry 3 }
acmePortExtTable OBJECT-TYPE SYNTAX SEQUENCE OF AcmePortExtEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "" ::= { acmeObjects 4 }
acmePortExtEntry OBJECT-TYPE SYNTAX AcmePortExtEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION ""
    AUGMENTS { acmePortEntry } ::= { acmePortExtTable 1 }
acmePortSpeed OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePortExtEntry 1 }
acmePeerTable OBJECT-TYPE SYNTAX SEQUENCE OF AcmePeerEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "" ::= { acmeObjects 5 }
acmePeerEntry OBJECT-TYPE SYNTAX AcmePeerEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION ""
    INDEX { acmePeerAddress, IMPLIED acmePeerKey } ::= { acmePeerTable 1 }
acmePeerAddress OBJECT-TYPE SYNTAX IpAddress MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePeerEntry 1 }
acmePeerKey OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePeerEntry 2 }
acmePeerNextHopType OBJECT-TYPE SYNTAX InetAddressType MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePeerEntry 3 }
acmePeerNextHop OBJECT-TYPE SYNTAX InetAddress MAX-ACCESS read-only STATUS current DESCRIPTION "" ::= { acmePeerEntry 4 }

acmeNotifications OBJECT IDENTIFIER ::= { acmeMIB 0 }
acmeFailed NOTIFICATION-TYPE
    OBJECTS { acmeState }
    STATUS current
    DESCRIPTION
        "The device failed.  Its state
         says how."
    ::= { acmeNotifications 1 }
END

ACME-SMI DEFINITIONS ::= BEGIN
IMPORTS enterprises FROM RFC1155-SMI;
acme OBJECT IDENTIFIER ::= { enterprises 99999 }
acmeBase OBJECT IDENTIFIER ::= { acme 1 }
END

ACME-V1-MIB DEFINITIONS ::= BEGIN
IMPORTS TRAP-TYPE FROM RFC-1215;
acmeV1Down TRAP-TYPE
    ENTERPRISE acme
    VARIABLES { acmeState }
    DESCRIPTION "A link went down. More follows."
    ::= 7
END
)";

std::shared_ptr<const TMibNames> Names(const char* Text) {
    TModuleFile File = ReadModules(Text);
    EXPECT_EQ(File.Problem, "") << "line " << File.ProblemLine;
    return std::make_shared<const TMibNames>(std::move(File.Modules));
}

std::vector<uint32_t> Acme(std::initializer_list<uint32_t> Rest) {
    std::vector<uint32_t> Arcs{1, 3, 6, 1, 4, 1, 99999, 1, 1};
    Arcs.insert(Arcs.end(), Rest);
    return Arcs;
}

TEST(MibNames, EveryMacroIsPlacedInTheTreeAcrossModulesInAnyOrder) {
    const auto Acme = Names(Vendor);
    const struct {
        std::vector<uint32_t> Arcs;
        const char* Name;
    } Rows[] = {
        {{1, 3, 6, 1, 4, 1, 99999}, "ACME-SMI::acme"},
        {{1, 3, 6, 1, 4, 1, 99999, 1, 1}, "ACME-MIB::acmeMIB"},
        {::kerrowan::mib::Acme({1, 1, 0}), "ACME-MIB::acmeState.0"},
        {::kerrowan::mib::Acme({0, 1}), "ACME-MIB::acmeFailed"},
        // An SMIv1 trap as RFC 3584 numbers it: enterprise, 0, specific.
        {{1, 3, 6, 1, 4, 1, 99999, 0, 7}, "ACME-V1-MIB::acmeV1Down"},
        {{1, 3, 6, 1, 4, 1}, "SNMPv2-SMI::enterprises"},
        {{1, 3, 6, 1, 4, 1, 99998, 5}, "SNMPv2-SMI::enterprises.99998.5"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Acme->Name(Row.Arcs), Row.Name);
    }
    EXPECT_EQ(Acme->Name({2, 5}), "");
}

TEST(MibNames, InstancesAreReadByTheirEntrysIndex) {
    const auto Acme = Names(Vendor);
    const struct {
        std::vector<uint32_t> Arcs;
        const char* Name;
        const char* Why;
    } Rows[] = {
        {::kerrowan::mib::Acme({1, 3, 1, 3, 4, 2, 'e', 't'}), "ACME-MIB::acmePortMac.4.\"et\"", "an integer, then a string with its length"},
        {::kerrowan::mib::Acme({1, 4, 1, 1, 4, 2, 'e', 't'}), "ACME-MIB::acmePortSpeed.4.\"et\"", "AUGMENTS takes the other entry's index"},
        {::kerrowan::mib::Acme({1, 3, 1, 3, 4, 2, 1, 200}), "ACME-MIB::acmePortMac.4.1.200", "a string not printable stays in numbers"},
        {::kerrowan::mib::Acme({1, 5, 1, 2, 192, 0, 2, 7, 'k', '1'}), "ACME-MIB::acmePeerKey.192.0.2.7.\"k1\"", "an address, then IMPLIED: no length"},
        {::kerrowan::mib::Acme({1, 3, 1, 3, 4, 9, 'e'}), "ACME-MIB::acmePortMac.4.9.101", "a length beyond the arcs leaves them as they are"},
        {::kerrowan::mib::Acme({1, 3, 1, 3, 4, 1, 'e', 5}), "ACME-MIB::acmePortMac.4.1.101.5", "arcs left over leave them as they are"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        EXPECT_EQ(Acme->Name(Row.Arcs), Row.Name);
    }
}

TEST(MibNames, TypesAreFollowedThroughTheirTextualConventions) {
    const auto Acme = Names(Vendor);
    const TMibNode* Mac = Acme->Find(::kerrowan::mib::Acme({1, 3, 1, 3})).first;
    ASSERT_NE(Mac, nullptr);
    EXPECT_EQ(Mac->BaseType, "OCTET STRING");
    EXPECT_EQ(Mac->Convention, "MacAddress");
    EXPECT_EQ(Mac->Hint, "1x:");
    EXPECT_EQ(Mac->FixedSize, 6);
    const TMibNode* State = Acme->Find(::kerrowan::mib::Acme({1, 1})).first;
    ASSERT_NE(State, nullptr);
    EXPECT_EQ(State->Labels, (std::vector<std::pair<int64_t, std::string>>{{1, "ok"}, {2, "degraded"}, {3, "failed"}}));
    const TMibNode* Level = Acme->Find(::kerrowan::mib::Acme({1, 2})).first;
    ASSERT_NE(Level, nullptr);
    EXPECT_EQ(Level->Hint, "d-2");
    EXPECT_EQ(Level->BaseType, "Integer32");
}

// What a file says can stop its own modules loading, never the reader.
TEST(MibModules, ABrokenModuleSaysWhereAndWhy) {
    const struct {
        const char* Text;
        uint32_t Line;
        const char* Why;
    } Rows[] = {
        {"A DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 3 }\n", 2, "no END"},
        {"A DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\n DESCRIPTION \"never closed\n::= { iso 3 }\nEND\n", 3, "an unclosed quote"},
        {"A DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\na OBJECT IDENTIFIER ::= { enterprises 9 }\n"
         "x OBJECT-TYPE\n SYNTAX INTEGER\n MAX-ACCESS read-only\n STATUS current\n DESCRIPTION \"never closed\n"
         " ::= { a 1 }\ny OBJECT-TYPE\n SYNTAX INTEGER\n MAX-ACCESS read-only\n STATUS current\n DESCRIPTION \"y's own\"\n"
         " ::= { a 2 }\nz OBJECT-TYPE\n SYNTAX INTEGER\n MAX-ACCESS read-only\n STATUS current\n DESCRIPTION \"z\"\n"
         " ::= { a 3 }\nEND\n",
         8, "an unclosed quote with quotes after it, which pair up wrongly to the end"},
        {"A DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 3\ny OBJECT IDENTIFIER ::= { x 1 }\nEND\n", 2,
         "an unclosed brace"},
        {"A DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 4294967296 }\nEND\n", 2, "an arc beyond 32 bits"},
        {"A DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso , }\nEND\n", 2, "punctuation in an OID value"},
        {"A DEFINITIONS ::= BEGIN\n\nx TRAP-TYPE VARIABLES { y } ::= 3\nEND\n", 3, "a trap without its enterprise"},
        {"A DEFINITIONS ::= BEGIN\nx TRAP-TYPE ENTERPRISE y ::= -1\nEND\n", 2, "a negative trap number"},
        {"A DEFINITIONS BEGIN\nEND\n", 1, "no ::= before BEGIN"},
        {"This is a README.\n", 1, "not a module at all"},
        {"", 1, "an empty file"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        const TModuleFile File = ReadModules(Row.Text);
        EXPECT_TRUE(File.Modules.empty());
        EXPECT_NE(File.Problem, "");
        EXPECT_EQ(File.ProblemLine, Row.Line) << File.Problem;
    }
}

TEST(MibNames, LoopsAndLongChainsEndWithoutNamingTheLoop) {
    std::string Text = "A DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { y 1 }\ny OBJECT IDENTIFIER ::= { x 1 }\n";
    // Each node's parent comes after it: a reader that recursed would run
    // out of stack long before the end. No OID is longer than 128 arcs: the
    // nodes deeper than that are not named.
    constexpr int Chain = 50000;
    for (int I = 0; I < Chain; ++I)
        Text += "n" + std::to_string(I) + " OBJECT IDENTIFIER ::= { n" + std::to_string(I + 1) + " 1 }\n";
    Text += "n" + std::to_string(Chain) + " OBJECT IDENTIFIER ::= { iso 9 }\nEND\n";
    const auto Loaded = Names(Text.c_str());
    std::vector<uint32_t> Deepest{1, 9};
    Deepest.insert(Deepest.end(), 126, 1);
    EXPECT_EQ(Loaded->Name(Deepest), "A::n" + std::to_string(Chain - 126));
    Deepest.push_back(1);
    EXPECT_EQ(Loaded->Name(Deepest), "A::n" + std::to_string(Chain - 126) + ".1");
    EXPECT_EQ(Loaded->Name({1, 9}), "A::n" + std::to_string(Chain));
    EXPECT_EQ(Loaded->NodeCount(), 127u + 16u);  // and the base modules' 16
}

TEST(DisplayHint, OctetsAreShownAsTheHintAsks) {
    const struct {
        const char* Hint;
        std::string Octets;
        std::optional<std::string> Shown;
    } Rows[] = {
        {"1x:", std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6), "00:1a:2b:3c:4d:5e"},
        {"2d-1d-1d,1d:1d:1d.1d,1a1d:1d", std::string("\x07\xea\x0c\x0e\x17\x05\x03\x00", 8), "2026-12-14,23:5:3.0"},
        {"2d-1d-1d,1d:1d:1d.1d,1a1d:1d", std::string("\x07\xea\x0c\x0e\x17\x05\x03\x00+\x01\x1e", 11),
         "2026-12-14,23:5:3.0,+1:30"},
        {"255a", "GigabitEthernet1/0/3", "GigabitEthernet1/0/3"},
        {"1d.", std::string("\xc0\x00\x02\x07", 4), "192.0.2.7"},
        {"*1x:/", std::string("\x02\xab\xcd\x01\xef", 5), "ab:cd/ef"},
        {"4x", std::string("\x01\x02\x03\x04\x05", 5), "0102030405"},
        {"255a", std::string("a\x01z", 3), std::nullopt},
        {"9d", "123456789", std::nullopt},
        {"", "x", std::nullopt},
        {"0a", "x", std::nullopt},
        {"1q", "x", std::nullopt},
        {"x:", "x", std::nullopt},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Hint);
        EXPECT_EQ(HintOctets(Row.Hint, Row.Octets), Row.Shown);
    }
}

TEST(DisplayHint, InetAddressesAreReadByTheirType) {
    const struct {
        int64_t Type;
        std::string Octets;
        std::optional<std::string> Shown;
    } Rows[] = {
        {1, std::string("\xc0\x00\x02\x07", 4), "192.0.2.7"},
        {2, std::string(15, '\0') + "\x01", "::1"},
        {2, std::string(16, '\0'), "::"},
        {2, std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x01", "2001:db8::1"},
        {2, std::string("\x20\x01\x0d\xb8\0\0\0\x01\0\0\0\0\0\0\0\x01", 16), "2001:db8:0:1::1"},
        {2, std::string("\0\x01\0\0\0\0\0\x02\0\0\0\0\0\0\0\x03", 16), "1:0:0:2::3"},
        {2, std::string("\0\x01\0\0\0\x02\0\x03\0\x04\0\x05\0\x06\0\x07", 16), "1:0:2:3:4:5:6:7"},
        {3, std::string("\xc0\x00\x02\x07\0\0\0\x05", 8), "192.0.2.7%5"},
        {16, "ns1.example.com", "ns1.example.com"},
        {1, std::string("\xc0\x00\x02", 3), std::nullopt},
        {2, std::string(4, '\0'), std::nullopt},
        {16, std::string("a\nb", 3), std::nullopt},
        {0, "", std::nullopt},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(testing::Message() << "type " << Row.Type << ", " << Row.Octets.size() << " octets");
        EXPECT_EQ(InetAddressText(Row.Type, Row.Octets), Row.Shown);
    }
}

TEST(DisplayHint, IntegersAreShownAsTheHintAsks) {
    const struct {
        const char* Hint;
        int64_t Value;
        std::optional<std::string> Shown;
    } Rows[] = {
        {"d-2", 1234, "12.34"}, {"d-2", -5, "-0.05"}, {"d-0", 7, "7"},    {"x", 255, "ff"},
        {"o", 8, "10"},         {"b", 5, "101"},      {"d", -3, "-3"},    {"d-", 1, std::nullopt},
        {"d-99", 1, std::nullopt}, {"y", 1, std::nullopt}, {"d", INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Hint);
        EXPECT_EQ(HintInteger(Row.Hint, Row.Value), Row.Shown);
    }
}

// The lines use the loaded names first, beside the numbers, honestly.
class MibLines : public ::testing::Test {
protected:
    void SetUp() override { SetLoadedNames(Names(Vendor)); }
    void TearDown() override { SetLoadedNames(nullptr); }

    static TBinding Binding(std::vector<uint32_t> Name, uint8_t Tag, std::string Contents, int64_t Signed = 0) {
        TBinding Result;
        Result.Name = std::move(Name);
        Result.Tag = Tag;
        Result.Contents = std::move(Contents);
        Result.Signed = Signed;
        Result.Valid = true;
        return Result;
    }
};

TEST_F(MibLines, NamesLabelsAndHintsStandBesideTheValuesAsReceived) {
    EXPECT_EQ(NamedOid(Acme({1, 1, 0})), "1.3.6.1.4.1.99999.1.1.1.1.0 (ACME-MIB::acmeState.0)");
    // The name that knows more of the OID stands: the built-in table's
    // sysName before the base SMI's mib-2.
    EXPECT_EQ(NamedOid({1, 3, 6, 1, 2, 1, 1, 5, 0}), "1.3.6.1.2.1.1.5.0 (sysName.0)");
    EXPECT_EQ(NamedOid({1, 3, 6, 1, 2, 1, 99, 1}), "1.3.6.1.2.1.99.1 (SNMPv2-SMI::mib-2.99.1)");
    EXPECT_EQ(TypedValue(Binding(Acme({1, 1, 0}), 0x02, "", 3)), "INTEGER: 3 (failed)");
    EXPECT_EQ(TypedValue(Binding(Acme({1, 2, 0}), 0x02, "", 1234)), "INTEGER: 1234 (AcmeLevel: 12.34)");
    EXPECT_EQ(TypedValue(Binding(Acme({1, 3, 1, 3, 4, 1, 'e'}), 0x04, std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6))),
              "OCTET STRING: [hex] 00 1A 2B 3C 4D 5E (MacAddress: 00:1a:2b:3c:4d:5e)");
    // A hint that does not fit leaves the value as it came.
    EXPECT_EQ(TypedValue(Binding(Acme({1, 3, 1, 3, 4, 1, 'e'}), 0x04, "ab")), "OCTET STRING: ab (MacAddress: 61:62)");
    // An InetAddress by the InetAddressType of the same instance beside it.
    const std::vector<uint32_t> Peer{192, 0, 2, 7, 'k'};
    const auto Column = [&Peer](uint32_t Number) {
        std::vector<uint32_t> Arcs = Acme({1, 5, 1, Number});
        Arcs.insert(Arcs.end(), Peer.begin(), Peer.end());
        return Arcs;
    };
    const std::string V6 = std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x01";
    std::vector<TBinding> Message = {Binding(Column(3), 0x02, "", 2), Binding(Column(4), 0x04, V6)};
    EXPECT_EQ(TypedValue(Message[1], &Message),
              "OCTET STRING: [hex] 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01 (InetAddress: 2001:db8::1)");
    Message[0].Name.back() = 'j';  // another peer's type says nothing of this one
    EXPECT_EQ(TypedValue(Message[1], &Message), "OCTET STRING: [hex] 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01");
    EXPECT_EQ(NotificationName(Acme({0, 1})), "ACME-MIB::acmeFailed");
    EXPECT_EQ(Description(Acme({0, 1})), "The device failed.");
    EXPECT_EQ(Description({1, 3, 6, 1, 4, 1, 99999, 0, 7}), "A link went down.");
    EXPECT_EQ(Description(Acme({1, 1})), "The state.");
    EXPECT_EQ(Description(Acme({0, 2})), "");
}

TEST_F(MibLines, WhatTheFilesSayIsShownHonestly) {
    SetLoadedNames(Names("A DEFINITIONS ::= BEGIN\nx NOTIFICATION-TYPE DESCRIPTION \"Evil\xe2\x80\xae" "txt\x07 end. More\" ::= { iso 9 }\nEND\n"));
    const std::string Shown = Description({1, 9});
    EXPECT_EQ(Shown.find("\xe2\x80\xae"), std::string::npos) << Shown;
    EXPECT_EQ(Shown.find('\x07'), std::string::npos) << Shown;
    EXPECT_NE(Shown.find("45 76 69 6C"), std::string::npos) << Shown;
}

TEST_F(MibLines, WithoutLoadedNamesTheBuiltInTableNamesVendorsFlat) {
    SetLoadedNames(nullptr);
    EXPECT_EQ(NamedOid({1, 3, 6, 1, 4, 1, 9, 9, 41, 2, 1}), "1.3.6.1.4.1.9.9.41.2.1 (enterprises.cisco.9.41.2.1)");
}

#ifndef KERROWAN_NO_PYSMI
std::set<std::string> LinesOf(FILE* Stream) {
    std::set<std::string> Lines;
    char Line[4096];
    while (std::fgets(Line, sizeof Line, Stream) != nullptr) {
        std::string Text(Line);
        if (!Text.empty() && Text.back() == '\n') Text.pop_back();
        Lines.insert(Text);
    }
    return Lines;
}

// net-snmp's own modules, against an independent compiler: for every module
// it compiles, the same names at the same OIDs, no more and no fewer.
TEST(MibFolders, NetSnmpsModulesGiveTheNamesPysmiGives) {
    const std::string Base = std::string(KERROWAN_TESTS_DIR) + "/mib/base";
    const TMibLoad Load = LoadMibFolders({"/usr/share/snmp/mibs", Base});
    EXPECT_EQ(Load.Problems.size(), 0u);
    EXPECT_EQ(Load.Modules, 16u);
    FILE* Pysmi = popen(("'" + std::string(KERROWAN_TESTS_DIR) + "/mib/pysmi-names' /usr/share/snmp/mibs '" + Base + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(Pysmi, nullptr);
    const std::set<std::string> Theirs = LinesOf(Pysmi);
    ASSERT_EQ(pclose(Pysmi), 0);
    std::set<std::string> Modules;
    for (const std::string& Line : Theirs) Modules.insert(Line.substr(0, Line.find("::")));
    ASSERT_GE(Modules.size(), 8u) << "pysmi compiled too few of the modules to compare";
    std::set<std::string> Ours;
    for (size_t I = 0; I < Load.Names->NodeCount(); ++I) {
        const TMibNode& Node = Load.Names->Node(static_cast<uint32_t>(I));
        if (Modules.count(Node.Module) == 0) continue;
        std::string Name = Node.Name == "mib-2" ? "mib_2" : Node.Name;  // pysmi's spelling of it
        std::string Line = Node.Module + "::" + Name + " ";
        for (size_t Arc = 0; Arc < Node.Arcs.size(); ++Arc) Line += (Arc ? "." : "") + std::to_string(Node.Arcs[Arc]);
        Ours.insert(Line);
    }
    EXPECT_EQ(Ours, Theirs);
}
#endif

TEST(MibFolders, UnreadableFilesAreListedAndTheRestLoad) {
    const std::filesystem::path Folder = std::filesystem::path(testing::TempDir()) / "kerrowan-mibs";
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / "ACME-MIB.txt") << Vendor;
    std::ofstream(Folder / "BROKEN-MIB.txt") << "BROKEN-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso\n";
    std::ofstream(Folder / ".hidden") << "not read";
    const TMibLoad Load = LoadMibFolders({Folder / "missing", Folder});
    ASSERT_EQ(Load.Problems.size(), 1u);
    EXPECT_EQ(Load.Problems[0].File.filename(), "BROKEN-MIB.txt");
    EXPECT_EQ(Load.Problems[0].Line, 2u);
    EXPECT_EQ(Load.Folders, std::vector<std::filesystem::path>{Folder});
    EXPECT_EQ(Load.Modules, 3u);
    EXPECT_EQ(Load.Names->Name({1, 3, 6, 1, 4, 1, 99999, 0, 7}), "ACME-V1-MIB::acmeV1Down");
    std::filesystem::remove_all(Folder);
}

}  // namespace
}  // namespace kerrowan::mib
