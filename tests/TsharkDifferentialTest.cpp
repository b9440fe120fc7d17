// Our decoder against Wireshark's SNMP dissector (tshark) on the same
// datagrams: messages real peers send, of every version, and thousands of
// seeded mutations of them, written into a capture file that tshark reads.
// Both must agree on whether a message is well formed and, when it is, on
// every field and binding; each way in which they still differ is a row
// below with its reason, and no other difference passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "asn1/BerReader.h"
#include "net/Capture.h"
#include "snmp/SnmpMessage.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using TVerdict = TSnmpMessage::TVerdict;

// What tshark made of one datagram, as its PDML output gives it: each field's
// text ("show") and its bytes as lowercase hex ("value").
struct TTheirField {
    std::string Name;
    std::string Show;
    std::string Value;
};

struct TTheirBinding {
    std::string Name;       // dotted
    std::string ValueKind;  // the value field's name, e.g. "snmp.value.int"
    std::string Value;      // its contents, hex
    std::string Show;       // its text
};

struct TTheirs {
    bool Snmp = false;                         // tshark took the datagram for SNMP at all
    bool Malformed = false;                    // tshark gave up on the message
    std::vector<std::string> Errors;           // its expert notes of what is wrong
    std::map<std::string, TTheirField> First;  // the first field of each name
    std::vector<TTheirBinding> Bindings;

    bool Has(const std::string& Name) const { return First.count(Name) != 0; }
    const std::string& Show(const std::string& Name) const { return First.at(Name).Show; }
    const std::string& Value(const std::string& Name) const { return First.at(Name).Value; }
    bool WellFormed() const { return Snmp && !Malformed && Errors.empty(); }
};

std::string Attribute(const std::string& Line, const std::string& Name) {
    const std::string Key = " " + Name + "=\"";
    const size_t Start = Line.find(Key);
    if (Start == std::string::npos) return "";
    const size_t From = Start + Key.size();
    return Line.substr(From, Line.find('"', From) - From);
}

// The value types as tshark's fields name them (one field serves both
// counters; its text tells them apart), and our identifiers for them.
uint8_t TagOfKind(const std::string& Kind) {
    static const std::map<std::string, uint8_t> Tags = {
        {"snmp.value.int", ber::Integer},
        {"snmp.value.octets", ber::OctetString},
        {"snmp.value.null", ber::Null},
        {"snmp.value.oid", ber::ObjectId},
        {"snmp.value.ipv4", ber::IpAddress},
        {"snmp.value.counter", ber::Counter32},
        {"snmp.value.counter (Counter64)", ber::Counter64},
        {"snmp.value.g32", ber::Gauge32},
        {"snmp.value.timeticks", ber::TimeTicks},
        {"snmp.value.opaque", ber::Opaque},
        {"snmp.noSuchObject", ber::NoSuchObject},
        {"snmp.noSuchInstance", ber::NoSuchInstance},
        {"snmp.endOfMibView", ber::EndOfMibView},
    };
    const auto Found = Tags.find(Kind);
    return Found == Tags.end() ? 0 : Found->second;
}

std::vector<TTheirs> ReadPdml(std::istream& In) {
    std::vector<TTheirs> Packets;
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line == "<packet>") Packets.emplace_back();
        if (Packets.empty()) continue;
        TTheirs& Packet = Packets.back();
        if (Line.find("<proto name=\"snmp\"") != std::string::npos) Packet.Snmp = true;
        if (Line.find("<proto name=\"_ws.malformed\"") != std::string::npos) Packet.Malformed = true;
        if (Line.find("<field name=\"") == std::string::npos) continue;
        const TTheirField Field{Attribute(Line, "name"), Attribute(Line, "show"), Attribute(Line, "value")};
        // Notes of these severities say what is wrong with the message, except
        // one about text that is not UTF-8, which SNMP's octet strings need not be.
        const std::string Note = Attribute(Line, "showname");
        if (Field.Name == "_ws.expert" &&
            (Note.find("(Error/") != std::string::npos || Note.find("(Warning/") != std::string::npos) &&
            Note.find("Trailing stray characters") == std::string::npos)
            Packet.Errors.push_back(Note);
        Packet.First.emplace(Field.Name, Field);
        if (Field.Name == "snmp.name")
            Packet.Bindings.push_back({Field.Show, "", "", ""});
        else if ((Field.Name.rfind("snmp.value.", 0) == 0 || TagOfKind(Field.Name) != 0 ||
                  Field.Name == "snmp.unSpecified") &&
                 !Packet.Bindings.empty() && Packet.Bindings.back().ValueKind.empty())
            Packet.Bindings.back().ValueKind =
                Field.Name + (Note.find("(Counter64)") != std::string::npos ? " (Counter64)" : ""),
            Packet.Bindings.back().Value = Field.Value, Packet.Bindings.back().Show = Field.Show;
    }
    return Packets;
}

// Each datagram as a UDP packet from 127.0.0.1 to port 162, in a capture
// file as the window saves one.
std::string Capture(const std::vector<std::string>& Datagrams) {
    std::vector<TCapturedDatagram> Sent;
    for (const std::string& Datagram : Datagrams)
        Sent.push_back({Datagram, TAddress::FromText("127.0.0.1", 40000), TAddress::FromText("127.0.0.1", 162), {}});
    return CaptureFile(Sent);
}

std::vector<TTheirs> TsharkReads(const std::vector<std::string>& Datagrams) {
    const fs::path Work = fs::temp_directory_path() / ("kerrowan-tshark-" + std::to_string(getpid()));
    fs::create_directories(Work);
    std::ofstream(Work / "in.pcap", std::ios::binary) << Capture(Datagrams);
    // A home of its own, so that no preference of the machine's user changes what it reads.
    const std::string Command = "HOME='" + Work.string() + "' tshark -n -r '" + (Work / "in.pcap").string() +
                                "' -T pdml >'" + (Work / "out.pdml").string() + "' 2>'" + (Work / "err").string() + "'";
    const int Status = std::system(Command.c_str());
    std::ifstream Out(Work / "out.pdml");
    std::vector<TTheirs> Packets = ReadPdml(Out);
    fs::remove_all(Work);
    EXPECT_EQ(Status, 0) << Command;
    EXPECT_EQ(Packets.size(), Datagrams.size()) << "tshark did not read every packet";
    return Packets;
}

std::string LowerHex(std::string_view Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Text;
    for (const unsigned char Byte : Bytes) Text += Digits[Byte >> 4], Text += Digits[Byte & 15];
    return Text;
}

// Numbers are compared as numbers: tshark gives a Counter64's bytes without
// the leading zero octet that its top bit asks for.
bool Numeric(uint8_t Tag) {
    return Tag == ber::Integer || Tag == ber::Counter32 || Tag == ber::Gauge32 || Tag == ber::TimeTicks ||
           Tag == ber::Counter64;
}

std::string OurValue(const TBinding& Binding) {
    if (!Numeric(Binding.Tag)) return LowerHex(Binding.Contents);
    return Binding.Tag == ber::Integer ? std::to_string(Binding.Signed) : std::to_string(Binding.Unsigned);
}

// Where the two readings differ, in words; empty when they agree.
std::string Differences(const TSnmpMessage& Ours, const TTheirs& Theirs) {
    const bool OursWellFormed = Ours.Verdict == TVerdict::WellFormed;
    if (OursWellFormed != Theirs.WellFormed())
        return OursWellFormed ? "tshark finds it broken, we do not"
                              : "we find it broken (" + Ours.Problem + "), tshark does not";
    if (!OursWellFormed) return "";
    std::ostringstream Out;
    const auto Compare = [&](const std::string& What, const std::string& Mine, const std::string& Field, bool Raw) {
        const std::string Their = !Theirs.Has(Field) ? "(none)" : Raw ? Theirs.Value(Field) : Theirs.Show(Field);
        if (Mine != Their) Out << What << ": ours " << Mine << ", theirs " << Their << "; ";
    };
    if (Ours.Version == 3) {
        Compare("version", "3", "snmp.msgVersion", false);
        Compare("msgID", std::to_string(Ours.V3.MessageId), "snmp.msgID", false);
        // Neither reads the security parameters of a model other than USM.
        if (Ours.V3.SecurityModel == 3) {
            Compare("engine ID", LowerHex(Ours.V3.EngineId), "snmp.msgAuthoritativeEngineID", true);
            Compare("boots", std::to_string(Ours.V3.EngineBoots), "snmp.msgAuthoritativeEngineBoots", false);
            Compare("time", std::to_string(Ours.V3.EngineTime), "snmp.msgAuthoritativeEngineTime", false);
            Compare("user", LowerHex(Ours.V3.UserName), "snmp.msgUserName", true);
        }
    } else {
        Compare("version", std::to_string(Ours.Version), "snmp.version", false);
        Compare("community", LowerHex(Ours.Community), "snmp.community", true);
    }
    if (!Ours.HasPdu) return Out.str();
    Compare("PDU", std::to_string(Ours.PduTag - pdu::GetRequest), "snmp.data", false);
    if (Ours.PduTag == pdu::TrapV1) {
        Compare("enterprise", DottedArcs(Ours.Enterprise), "snmp.enterprise", false);
        Compare("agent", LowerHex(Ours.AgentAddress), "snmp.agent_addr", true);
        Compare("generic", std::to_string(Ours.GenericTrap), "snmp.generic_trap", false);
        Compare("specific", std::to_string(Ours.SpecificTrap), "snmp.specific_trap", false);
        Compare("time-stamp", std::to_string(Ours.TimeStamp), "snmp.time_stamp", false);
    } else {
        Compare("request-id", std::to_string(Ours.RequestId), "snmp.request_id", false);
    }
    if (Ours.Bindings.size() != Theirs.Bindings.size())
        Out << "bindings: ours " << Ours.Bindings.size() << ", theirs " << Theirs.Bindings.size() << "; ";
    for (size_t Index = 0; Index < std::min(Ours.Bindings.size(), Theirs.Bindings.size()); ++Index) {
        const TBinding& Mine = Ours.Bindings[Index];
        const TTheirBinding& Their = Theirs.Bindings[Index];
        const std::string Which = "binding " + std::to_string(Index + 1);
        if (DottedArcs(Mine.Name) != Their.Name)
            Out << Which << " name: ours " << DottedArcs(Mine.Name) << ", theirs " << Their.Name << "; ";
        if (Mine.Tag != TagOfKind(Their.ValueKind))
            Out << Which << " type: ours " << TypeName(Mine.Tag) << ", theirs " << Their.ValueKind << "; ";
        else if (const std::string Value = OurValue(Mine); Value != (Numeric(Mine.Tag) ? Their.Show : Their.Value))
            Out << Which << " value: ours " << Value << ", theirs " << Their.Show << " (" << Their.Value << "); ";
    }
    return Out.str();
}

std::string Read(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The checked-in corpus: real peers' messages of every version.
std::vector<std::string> Corpus() {
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(KERROWAN_CORPUS_DIR))
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    std::vector<std::string> Datagrams;
    for (const fs::path& File : Files) Datagrams.push_back(Read(File));
    return Datagrams;
}

// Count mutations of the seeds, the same ones every run: a byte replaced by
// a random or a telling one, one dropped or added, the end cut off.
std::vector<std::string> Mutations(const std::vector<std::string>& Seeds, size_t Count) {
    std::mt19937 Random(162);
    const auto Below = [&](size_t Limit) { return static_cast<size_t>(Random() % Limit); };
    static const char Telling[] = {0x00,       0x01,       0x7F,       char(0x80), char(0x81),
                                   char(0x82), char(0x84), char(0x85), char(0xFF)};
    std::vector<std::string> Out;
    while (Out.size() < Count) {
        std::string Bytes = Seeds[Below(Seeds.size())];
        for (size_t Step = 0, Steps = 1 + Below(2); Step < Steps && !Bytes.empty(); ++Step) {
            const size_t At = Below(Bytes.size());
            switch (Below(5)) {
                case 0:
                    Bytes[At] = static_cast<char>(Below(256));
                    break;
                case 1:
                    Bytes[At] = Telling[Below(sizeof Telling)];
                    break;
                case 2:
                    Bytes.erase(At, 1);
                    break;
                case 3:
                    Bytes.insert(At, 1, static_cast<char>(Below(256)));
                    break;
                default:
                    Bytes.resize(At);
                    break;
            }
        }
        Out.push_back(Bytes);
    }
    return Out;
}

// A v2c trap (request-id 1) with the bindings given, each a whole item.
std::string V2Trap(const std::string& Bindings) {
    return test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                   test::BerItem(0xA7, test::BerInteger(1) + test::BerInteger(0) + test::BerInteger(0) +
                                                           test::BerItem(0x30, Bindings)));
}

std::string Binding(const std::string& Dotted, const std::string& Value) {
    return test::BerItem(0x30, test::BerOid(Dotted) + Value);
}

const std::string UpTime = Binding("1.3.6.1.2.1.1.3.0", Hex("43 01 05"));

// An SNMPv3 trap of the msgID (a whole item), engine ID and flags given;
// with the privacy flag, its PDU is an OCTET STRING of made-up ciphertext.
std::string V3Trap(const std::string& MessageId, const std::string& EngineId, const std::string& Flags = "\x04") {
    using test::BerInteger, test::BerItem;
    const std::string Empty = BerItem(0x04, "");
    const std::string Usm =
        BerItem(0x30, BerItem(0x04, EngineId) + BerInteger(0) + BerInteger(0) + Empty + Empty + Empty);
    const std::string Pdu = BerItem(0xA7, BerInteger(1) + BerInteger(0) + BerInteger(0) + BerItem(0x30, UpTime));
    const bool Encrypted = (Flags[0] & 2) != 0;
    return BerItem(0x30, BerInteger(3) + BerItem(0x30, MessageId + BerInteger(1500) + BerItem(0x04, Flags) + BerInteger(3)) +
                             BerItem(0x04, Usm) +
                             (Encrypted ? BerItem(0x04, Hex("5A 5A 5A 5A")) : BerItem(0x30, Empty + Empty + Pdu)));
}

// Which reading finds fault where the other does not, or that both find
// none but read a field differently.
enum class TWho { OnlyOurs, OnlyTheirs, NeitherButReadDiffer };

struct TKnownDifference {
    const char* Reason;
    TWho Who;
    // What names the difference: words of our problem (OnlyOurs), of
    // tshark's note (OnlyTheirs), or of the difference found (NeitherButReadDiffer).
    std::vector<std::string> Words;
    std::string Example;  // a datagram that shows it

    bool Explains(const TSnmpMessage& Ours, const TTheirs& Theirs, const std::string& Difference) const {
        std::string Text;
        switch (Who) {
            case TWho::OnlyOurs:
                if (Ours.Verdict == TVerdict::WellFormed || !Theirs.WellFormed()) return false;
                Text = Ours.Problem;
                break;
            case TWho::OnlyTheirs:
                if (Ours.Verdict != TVerdict::WellFormed || Theirs.WellFormed()) return false;
                for (const std::string& Note : Theirs.Errors) Text += Note + "\n";
                break;
            case TWho::NeitherButReadDiffer:
                if (Ours.Verdict != TVerdict::WellFormed || !Theirs.WellFormed()) return false;
                Text = Difference;
                break;
        }
        for (const std::string& Word : Words)
            if (Text.find(Word) != std::string::npos) return true;
        return false;
    }
};

// Every way in which the two readings still differ. tshark is a lenient
// reader built to show as much of a capture as it can: where the BER goes
// wrong it mostly stops dissecting and notes nothing; we are a strict
// reader that must say what is wrong.
const std::vector<TKnownDifference>& KnownDifferences() {
    static const std::vector<TKnownDifference> Rows = {
        {"tshark dissects the first message of a datagram and leaves the bytes after it undissected, without a note",
         TWho::OnlyOurs,
         {"follows the message", "follow the message"},
         V2Trap(UpTime) + Hex("00")},
        {"where the structure breaks (an item of the wrong type or length, a binding that is not a SEQUENCE of a name "
         "and one value, bytes left over inside), tshark stops dissecting that part and notes nothing",
         TWho::OnlyOurs,
         {"is not a", "is not an", "are not a", "are not an", "truncated", "goes beyond", "bytes follow", "no PDU",
          "length is malformed", "holds more than its fields"},
         V2Trap(UpTime + Hex("00 03 06 01 2B"))},
        {"tshark reads a sub-identifier that starts with 0x80 (not the shortest form, which BER requires) as if it "
         "were short, and drops a last sub-identifier that is left open",
         TWho::OnlyOurs,
         {"not a valid OBJECT IDENTIFIER", "malformed OBJECT IDENTIFIER"},
         V2Trap(Binding("1.3.6.1.2.1.1.3.0", Hex("06 03 2B 80 01")))},
        {"tshark shows a value of a type SNMP does not have (BOOLEAN, a constructed item, an unknown identifier) as "
         "\"Unknown\" and notes nothing",
         TWho::OnlyOurs,
         {"BOOLEAN", "unknown type", "constructed"},
         V2Trap(Binding("1.3.6.1.2.1.1.3.0", Hex("01 01 FF")))},
        {"tshark ignores the contents of a NULL or an exception value, which must have none",
         TWho::OnlyOurs,
         {"with contents"},
         V2Trap(Binding("1.3.6.1.2.1.1.3.0", Hex("81 01 00")))},
        {"tshark does not hold an SNMPv1 trap to the value types of SMIv1 (no Counter64, no exception values)",
         TWho::OnlyOurs,
         {"which SNMPv1 does not have"},
         [] {
             test::TrapFields Fields;
             Fields.Bindings = {{"1.3.6.1.2.1.31.1.1.1.6.1", Hex("46 01 07")}};
             return test::TrapDatagram(Fields);
         }()},
        {"tshark reads a number longer than its type allows (an INTEGER or Counter32 of more than 32 bits, TimeTicks "
         "of 5 octets) and marks an empty one only with a note of the lowest severity; we call both malformed",
         TWho::OnlyOurs,
         {"malformed INTEGER", "malformed Counter", "malformed Gauge", "malformed TimeTicks",
          "maximum size is malformed", "message id is malformed", "engine time is malformed",
          "engine boots are malformed", "its version number is empty"},
         V2Trap(Binding("1.3.6.1.2.1.2.2.1.10.1", Hex("41 05 01 00 00 00 00")))},
        {"tshark checks the inner form of an SNMPv3 engine ID (RFC 3411's SnmpEngineID conventions, or RFC 1910's "
         "12 octets when the first bit is clear); we show an engine ID as its bytes in hex and judge only that it is "
         "an OCTET STRING",
         TWho::OnlyTheirs,
         {"Data not conforming to RFC3411", "Data not conforming to RFC1910"},
         V3Trap(test::BerInteger(1), Hex("80 00 00 00 01 0A"))},
        {"tshark does not hold SNMPv3 header fields and the error-index to the ranges RFC 3412, RFC 3414 and RFC "
         "3416 give (msgID, engine boots and time from 0, which tshark reads as unsigned numbers, so it never sees one "
         "below; msgMaxSize from 484; a security model from 1; a user name of 32 octets at most; an error-index from "
         "0): we read such a message whole and call it broken",
         TWho::OnlyOurs,
         {", outside ", "octets long, more than"},
         V3Trap(Hex("02 01 81"), Hex("80 00 00 00 01 0A 00 00 01"))},
        {"a Counter32, Gauge32, TimeTicks or Counter64 with its top bit set and no leading zero octet, a negative "
         "number in BER: tshark reads it as one and notes nothing; we read the unsigned value, as net-snmp does, since "
         "an agent that leaves out the zero octet means that, and call the message broken",
         TWho::OnlyOurs,
         {"encoded as a negative number"},
         V2Trap(Binding("1.3.6.1.2.1.2.2.1.5.1", Hex("42 01 82")))},
        {"tshark reads a number in more octets than it needs (a leading octet that only repeats the sign of the next, "
         "which X.690 does not allow) as its value and notes nothing",
         TWho::OnlyOurs,
         {"not encoded in the fewest octets"},
         V2Trap(Binding("1.3.6.1.2.1.2.2.1.7.1", Hex("02 02 00 01")))},
        {"tshark does not check SNMPv3's flags: privacy without authentication, which RFC 3412 does not allow, is "
         "dissected as an encrypted PDU",
         TWho::OnlyOurs,
         {"privacy without authentication"},
         V3Trap(test::BerInteger(1), Hex("80 00 00 00 01 0A 00 00 01"), "\x06")},
        {"a PDU identifier SNMP does not define: we read what follows as a PDU's header and bindings (the window names "
         "the PDU unknown); tshark reads nothing of it and notes nothing",
         TWho::NeitherButReadDiffer,
         {"PDU: ours"},
         test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                 test::BerItem(0xAB, test::BerInteger(1) + test::BerInteger(0) + test::BerInteger(0) +
                                                         test::BerItem(0x30, UpTime)))},
    };
    return Rows;
}

// The row that explains a difference, or null.
const TKnownDifference* Explanation(const TSnmpMessage& Ours, const TTheirs& Theirs, const std::string& Difference) {
    for (const TKnownDifference& Row : KnownDifferences())
        if (Row.Explains(Ours, Theirs, Difference)) return &Row;
    return nullptr;
}

TEST(TsharkDifferential, EveryKnownDifferenceStillShowsOnItsExample) {
    std::vector<std::string> Examples;
    for (const TKnownDifference& Row : KnownDifferences()) Examples.push_back(Row.Example);
    const std::vector<TTheirs> Theirs = TsharkReads(Examples);
    ASSERT_EQ(Theirs.size(), Examples.size());
    for (size_t Index = 0; Index < Examples.size(); ++Index) {
        const TKnownDifference& Row = KnownDifferences()[Index];
        SCOPED_TRACE(Row.Reason);
        const TSnmpMessage Ours = DecodeMessage(Examples[Index]);
        const std::string Difference = Differences(Ours, Theirs[Index]);
        EXPECT_FALSE(Difference.empty()) << "the two now agree on this example";
        EXPECT_TRUE(Row.Explains(Ours, Theirs[Index], Difference)) << Difference;
        EXPECT_EQ(Explanation(Ours, Theirs[Index], Difference), &Row) << "an earlier row explains this example";
    }
}

TEST(TsharkDifferential, RealPeersMessagesOfEveryVersionReadTheSame) {
    const std::vector<std::string> Datagrams = Corpus();
    ASSERT_GE(Datagrams.size(), 20u);
    const std::vector<TTheirs> Theirs = TsharkReads(Datagrams);
    ASSERT_EQ(Theirs.size(), Datagrams.size());
    for (size_t Index = 0; Index < Datagrams.size(); ++Index) {
        SCOPED_TRACE(LowerHex(Datagrams[Index]));
        const TSnmpMessage Ours = DecodeMessage(Datagrams[Index]);
        EXPECT_EQ(Ours.Verdict, TVerdict::WellFormed) << Ours.Problem;
        EXPECT_EQ(Differences(Ours, Theirs[Index]), "");
    }
}

// Five thousand seeded mutations of the real messages: wherever the two
// readings differ, a known row says why.
TEST(TsharkDifferential, MutatedMessagesDifferOnlyInKnownWays) {
    const std::vector<std::string> Datagrams = Mutations(Corpus(), 5000);
    const std::vector<TTheirs> Theirs = TsharkReads(Datagrams);
    ASSERT_EQ(Theirs.size(), Datagrams.size());
    std::map<const TKnownDifference*, size_t> Seen;
    size_t Agreed = 0, Unexplained = 0;
    for (size_t Index = 0; Index < Datagrams.size(); ++Index) {
        const TSnmpMessage Ours = DecodeMessage(Datagrams[Index]);
        const std::string Difference = Differences(Ours, Theirs[Index]);
        if (Difference.empty()) {
            ++Agreed;
            continue;
        }
        if (const TKnownDifference* Row = Explanation(Ours, Theirs[Index], Difference)) {
            ++Seen[Row];
            continue;
        }
        if (++Unexplained <= 20)
            ADD_FAILURE() << LowerHex(Datagrams[Index]) << "\n"
                          << Difference << "\n"
                          << Ours.Problem << "\n"
                          << (Theirs[Index].Errors.empty() ? "" : Theirs[Index].Errors[0]);
    }
    EXPECT_EQ(Unexplained, 0u);
    // The tally, for whoever reads the log.
    std::cout << Agreed << " read the same\n";
    for (const TKnownDifference& Row : KnownDifferences()) std::cout << Seen[&Row] << " x " << Row.Reason << "\n";
}

}  // namespace
}  // namespace kerrowan
