// Decoding a trap message, and reading rendered values back as numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"

namespace kerrowan {

// googletest finds this printer by argument-dependent lookup, so it must sit in the namespace of
// TSNMPMib; inside the unnamed namespace below it would not be found. PrintToString quotes and
// escapes the value, so an empty or binary one stays readable in a failure message.
void PrintTo(const TSNMPMib& Binding, std::ostream* Out) {
    *Out << "{" << Binding.ObjectId << ", " << testing::PrintToString(Binding.Value) << ", "
         << Binding.ValueTag << "}";
}

// The decoded fields before the bindings, compared at once.
struct Header {
    int32_t Version;
    std::string Community;
    int32_t PduType;
    std::string Enterprise;
    std::string AgentAddress;
    int32_t GenericTrap;
    int32_t SpecificTrap;
    int32_t TimeStamp;
    // Compares member by member, so a field added to the struct joins every header check without
    // further code.
    bool operator==(const Header&) const = default;
};

// Kept outside the unnamed namespace for the same lookup reason as the binding printer.
void PrintTo(const Header& Fields, std::ostream* Out) {
    *Out << "{" << Fields.Version << ", " << testing::PrintToString(Fields.Community) << ", " << Fields.PduType
         << ", " << Fields.Enterprise << ", " << Fields.AgentAddress << ", " << Fields.GenericTrap << ", "
         << Fields.SpecificTrap << ", " << Fields.TimeStamp << "}";
}

namespace {

using test::Hex;

// The values are matched to Header by position. Several neighbours share a type, so swapping two
// of them, such as the generic and specific trap numbers, would still compile.
Header HeaderOf(const TTrapPDU& Message) {
    return {Message.Version,      Message.Community,   Message.PduType,      Message.Enterprise,
            Message.AgentAddress, Message.GenericTrap, Message.SpecificTrap, Message.TimeStamp};
}

// The trap message layout with community "c1 c2 c3" (here "abc"), enterprise
// 1.3.6.1.4.1.311, agent 10.0.0.1, generic 6, specific 3, time-stamp 300 and
// one binding 1.3.6.1.2.1.1.5.0 = "ok".
const char* const WellFormedTrap =
    "30 35 02 01 00 04 03 61 62 63 A4 2B 06 07 2B 06 01 04 01 82 37 40 04 0A 00 00 01"
    "02 01 06 02 01 03 43 02 01 2C 30 10 30 0E 06 08 2B 06 01 02 01 01 05 00 04 02 6F 6B";

// googletest builds a new fixture for each test, so every test begins with an unparsed message.
// Within one test, repeated Parse calls work on the same object, and the table loops therefore
// also show whether one case leaks into the next.
class TrapMessage : public testing::Test {
protected:
    bool Parse(const std::string& Bytes) {
        Message.Packet = Bytes;
        return Message.Parse();
    }
    TTrapPDU Message;
};

TEST_F(TrapMessage, StartsWithItsDefaults) {
    EXPECT_EQ(Message.Port, "162");
    EXPECT_EQ(Message.Version, 0);
    EXPECT_EQ(Message.PduType, 164);
    EXPECT_EQ(Message.Community, "public");
    EXPECT_TRUE(Message.Bindings.empty());
}

TEST_F(TrapMessage, DecodesAWellFormedTrap) {
    ASSERT_TRUE(Parse(Hex(WellFormedTrap)));
    EXPECT_EQ(HeaderOf(Message), (Header{0, "abc", 164, "1.3.6.1.4.1.311", "10.0.0.1", 6, 3, 300}));
    EXPECT_EQ(Message.Bindings, (std::vector<TSNMPMib>{{"1.3.6.1.2.1.1.5.0", "ok", 4}}));
}

// Two bytes with a constructed tag first are enough for success; the contents can be missing
// altogether. The 0x20 bit marks a tag as constructed: 0x30 and 0xA4 have it, 0x02 does not.
TEST_F(TrapMessage, RejectsOnlyByTheFirstTwoBytes) {
    const struct {
        const char* Reason;
        const char* Bytes;
        bool Result;
    } Cases[] = {
        {"empty datagram", "", false},
        {"one byte", "30", false},
        {"first byte not constructed", "02 01 00", false},
        {"an empty sequence is a trap with nothing in it", "30 00", true},
        {"any constructed first byte passes", "A4 00", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(Parse(Hex(Case.Bytes)), Case.Result);
    }
}

// The community becomes empty instead of keeping its default "public", while the PDU type stays at
// 164. Absent numbers read as 0.
TEST_F(TrapMessage, EmptySequenceLeavesEveryFieldEmptyOrDefault) {
    ASSERT_TRUE(Parse(Hex("30 00")));
    EXPECT_EQ(HeaderOf(Message), (Header{0, "", 164, "", "", 0, 0, 0}));
    EXPECT_TRUE(Message.Bindings.empty());
}

// The name bytes 2B 06 01 02 01 give 1.3.6.1.2.1, since 0x2B is 43 = 1 * 40 + 3. The null, 05 00,
// has no content bytes, so the next binding must start right after its length byte.
TEST_F(TrapMessage, NullValueIsEmptyAndTheNextBindingStillDecodes) {
    ASSERT_TRUE(Parse(Hex("30 37 02 01 00 04 01 70 A4 2F 06 01 2B 40 04 7F 00 00 01 02 01 00 02 01 00"
                          "43 04 FF FF FF FF 30 18 30 09 06 05 2B 06 01 02 01 05 00"
                          "30 0B 06 06 2B 06 01 02 01 02 02 01 2A")));
    EXPECT_EQ(Message.TimeStamp, -1) << "0xFFFFFFFF ticks";
    EXPECT_EQ(Message.Bindings,
              (std::vector<TSNMPMib>{{"1.3.6.1.2.1", "", 5}, {"1.3.6.1.2.1.2", "42", 2}}));
}

// The outer length 0x35 covers 53 bytes after the two header bytes. The appended binding is well
// formed but starts at offset 55, past that end.
TEST_F(TrapMessage, BytesAfterTheMessageAreNotBindings) {
    ASSERT_TRUE(Parse(Hex(WellFormedTrap) + Hex("30 0B 06 06 2B 06 01 02 01 02 02 01 2A")));
    EXPECT_EQ(Message.Bindings.size(), 1u);
}

TEST_F(TrapMessage, TruncatedDatagramKeepsTheBindingsReadSoFar) {
    const std::string Whole = Hex(WellFormedTrap);
    const struct {
        const char* Reason;
        // Number of leading bytes kept out of 55. The binding list starts at offset 37, the name
        // at 41 and the value at 51. Keeping 45 leaves 06 08 2B 06, and the last two are then
        // taken as tag 0x2B with length 6. Keeping 52 leaves a tag without a length, which reads
        // as an empty null.
        size_t Keep;
        std::vector<TSNMPMib> Bindings;
    } Cases[] = {
        {"cut inside the header fields", 20, {}},
        {"cut before the bindings", 37, {}},
        {"cut inside the binding's name: its last bytes read as a value header", 45, {{"", "", 0x2B}}},
        {"cut after the name, one byte of value", 52, {{"1.3.6.1.2.1.1.5.0", "", 5}}},
        {"cut inside the value", 54, {{"1.3.6.1.2.1.1.5.0", "", 4}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        ASSERT_TRUE(Parse(Whole.substr(0, Case.Keep)));
        EXPECT_EQ(Message.Bindings, Case.Bindings);
    }
}

// 84 announces a four-byte length, here 2147483647, with only three bytes following. Adding such a
// length to an offset can overflow 32 bits, so decoding has to stop at the real end of the data.
TEST_F(TrapMessage, OuterLengthLargerThanTheDataEnds) {
    ASSERT_TRUE(Parse(Hex("30 84 7F FF FF FF 02 01 00")));
    EXPECT_TRUE(Message.Bindings.empty());
}

// The second message has an empty community and no binding list, so "abc" or the old binding would
// show up if it were carried over. The byte FF is a signed integer, hence -1.
TEST_F(TrapMessage, ASecondParseStartsAfresh) {
    ASSERT_TRUE(Parse(Hex(WellFormedTrap)));
    ASSERT_TRUE(Parse(Hex("30 1A 02 01 00 04 00 A4 13 06 02 2B 06 40 04 01 02 03 04 02 01 FF 02 01 09 43 01 05")));
    EXPECT_EQ(HeaderOf(Message), (Header{0, "", 164, "1.3.6", "1.2.3.4", -1, 9, 5}));
    EXPECT_TRUE(Message.Bindings.empty());
}

// A failed parse still resets part of the message, so after a false result the fields are a mix of
// defaults and values from the previous packet.
TEST_F(TrapMessage, FieldsNotResetSurviveARejectedPacket) {
    ASSERT_TRUE(Parse(Hex(WellFormedTrap)));
    ASSERT_FALSE(Parse(Hex("02")));
    EXPECT_EQ(Message.Community, "public") << "reset to the default";
    EXPECT_TRUE(Message.Bindings.empty());
    EXPECT_EQ(Message.Enterprise, "1.3.6.1.4.1.311") << "left alone by a reset";
    EXPECT_EQ(Message.TimeStamp, 300);
}

// Fields are filled by position, not by tag: request-id 7 lands in Enterprise and error-status 0
// in AgentAddress. The two 0x30 sequence headers then supply 48 for the specific trap and the
// time-stamp.
TEST_F(TrapMessage, VersionTwoTrapIsTakenInTheSameOrder) {
    // An SNMPv2c trap: request-id 7, error-status 0, error-index 0, bindings.
    ASSERT_TRUE(Parse(Hex("30 1C 02 01 01 04 01 70 A7 14 02 01 07 02 01 00 02 01 00 30 09 30 07 06 03 2B 06 01 05 00")));
    EXPECT_EQ(HeaderOf(Message), (Header{1, "p", 167, "7", "0", 0, 48, 48}));
}

TEST_F(TrapMessage, AddBindingAppendsInOrder) {
    Message.AddBinding("1.3", "a", 4);
    Message.AddBinding("1.4", "", 5);
    EXPECT_EQ(Message.Bindings, (std::vector<TSNMPMib>{{"1.3", "a", 4}, {"1.4", "", 5}}));
    Message.Reset();
    EXPECT_TRUE(Message.Bindings.empty());
}

// The fallback 99 appears as no case's real value, so getting it back means the text was refused.
// Decimal text must fit a signed 32-bit integer, while hex may use all 32 bits: $FFFFFFFF is -1,
// but 2147483648 is refused.
TEST(ParseIntDef, ReadsRenderedValuesBack) {
    const struct {
        const char* Reason;
        const char* Text;
        int32_t Expected;
    } Cases[] = {
        {"decimal", "164", 164},
        {"rendered constructed header", "$A4", 164},
        {"negative", "-5", -5},
        {"plus sign", "+12", 12},
        {"leading spaces are skipped", "  7", 7},
        {"trailing space is not a number", "7 ", 99},
        {"0x prefix", "0x1F", 31},
        {"x prefix", "x1f", 31},
        {"X prefix", "X10", 16},
        {"0X prefix", "0X10", 16},
        {"hex wraps to two's complement", "$FFFFFFFF", -1},
        {"negated hex", "-$10", -16},
        {"nine significant hex digits", "$100000000", 99},
        {"leading hex zeros are not significant", "$000000001", 1},
        {"decimal maximum", "2147483647", 2147483647},
        {"one past the decimal maximum", "2147483648", 99},
        {"decimal minimum", "-2147483648", -2147483647 - 1},
        {"below the decimal minimum", "-2147483649", 99},
        {"huge decimal", "99999999999999999999", 99},
        {"leading zeros", "007", 7},
        {"zero", "0", 0},
        {"empty", "", 99},
        {"lone sign", "-", 99},
        {"lone hex marker", "$", 99},
        {"lone 0x", "0x", 99},
        {"two signs", "--1", 99},
        {"space after the sign", "- 1", 99},
        {"dotted text", "1.3", 99},
        {"letters", "abc", 99},
        {"tab is not a leading space", "\t1", 99},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(ParseIntDef(Case.Text, 99), Case.Expected);
    }
}

}  // namespace
}  // namespace kerrowan
