// The BER item reader: every routine against a table of byte texts, each row
// with the reason it is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "asn1/ASN1Util.h"
#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::Hex;

struct ItemCase {
    const char* Reason;
    const char* Bytes;
    int32_t Start;
    std::string Text;
    int32_t Tag;
    int32_t End;
};

const ItemCase ItemCases[] = {
    {"INTEGER -1", "02 01 FF", 1, "-1", 0x02, 4},
    {"INTEGER -128, one byte", "02 01 80", 1, "-128", 0x02, 4},
    {"INTEGER -129 needs two bytes", "02 02 FF 7F", 1, "-129", 0x02, 5},
    {"INTEGER 127", "02 01 7F", 1, "127", 0x02, 4},
    {"INTEGER 128 has a leading zero byte", "02 02 00 80", 1, "128", 0x02, 5},
    {"INTEGER with no content is 0", "02 00", 1, "0", 0x02, 3},
    {"INTEGER maximum", "02 04 7F FF FF FF", 1, "2147483647", 0x02, 7},
    {"INTEGER minimum", "02 04 80 00 00 00", 1, "-2147483648", 0x02, 7},
    {"INTEGER past 32 bits keeps the last four bytes, sign from the first", "02 05 00 FF FF FF FF", 1, "-1",
     0x02, 8},
    {"negative INTEGER past 32 bits", "02 05 FF 00 00 00 05", 1, "5", 0x02, 8},
    {"nine-byte INTEGER", "02 09 80 00 00 00 00 00 00 00 01", 1, "1", 0x02, 12},
    {"TimeTicks of three bytes", "43 03 01 00 00", 1, "65536", 0x43, 6},
    {"TimeTicks 2^32-1 shows as -1", "43 04 FF FF FF FF", 1, "-1", 0x43, 7},
    {"Counter of five bytes keeps the low 32 bits", "41 05 01 00 00 00 05", 1, "5", 0x41, 8},
    {"Gauge 2^31 shows negative", "42 04 80 00 00 00", 1, "-2147483648", 0x42, 7},
    {"Counter with no content is 0", "41 00", 1, "0", 0x41, 3},
    {"IpAddress", "40 04 C0 A8 01 0A", 1, "192.168.1.10", 0x40, 7},
    {"IpAddress of two bytes", "40 02 0A 01", 1, "10.1", 0x40, 5},
    {"IpAddress with no content", "40 00", 1, "", 0x40, 3},
    {"OCTET STRING, long-form length", "04 81 03 41 42 43", 1, "ABC", 0x04, 7},
    {"empty OCTET STRING", "04 00", 1, "", 0x04, 3},
    {"OCTET STRING keeps zero and high bytes", "04 03 00 FF 0A", 1, Hex("00 FF 0A"), 0x04, 6},
    {"Opaque is taken as bytes", "44 02 9F 78", 1, Hex("9F 78"), 0x44, 5},
    {"OBJECT IDENTIFIER", "06 05 2B 06 01 02 01", 1, "1.3.6.1.2.1", 0x06, 8},
    {"OBJECT IDENTIFIER with a first byte 7F", "06 01 7F", 1, "3.7", 0x06, 4},
    {"OBJECT IDENTIFIER whose first arc takes two bytes", "06 02 88 37", 1, ".1079", 0x06, 5},
    {"empty OBJECT IDENTIFIER", "06 00", 1, "", 0x06, 3},
    {"NULL", "05 00 02 01 07", 1, "", 0x05, 3},
    {"context-specific primitive is skipped", "80 02 01 02 04 00", 1, "", 0x80, 5},
    {"indefinite length reads as 0", "04 80 41", 1, "", 0x04, 3},
    {"SEQUENCE is entered, not skipped", "30 03 02 01 00", 1, "$30", 0x30, 3},
    {"Trap-PDU header", "A4 03 02 01 00", 1, "$A4", 0xA4, 3},
    {"any constructed context tag", "A0 00", 1, "$A0", 0xA0, 3},
    {"constructed tag of another class", "E1 01 05", 1, "$E1", 0xE1, 3},
    {"reads from the position given", "05 00 02 01 09", 3, "9", 0x02, 6},
    {"one byte left: nothing read, position kept", "02 01 05", 3, "", 5, 3},
    {"no byte left: nothing read", "02 01 05", 4, "", 5, 4},
    {"empty data", "", 1, "", 5, 1},
    {"a position before the data reads nothing", "02 01 05", 0, "", 5, 0},
    {"content longer than what remains", "04 05 41 42", 1, "", 0x04, 3},
    {"constructed item longer than the data", "30 10 02 01 00", 1, "", 0x30, 3},
    {"long-form length bytes past the end", "04 84 00 00", 1, "", 0x04, 7},
    {"length 2^31-1 must not fit", "04 84 7F FF FF FF", 1, "", 0x04, 7},
    {"length with the top bit set is negative and never fits", "04 84 FF FF FF FF 41", 1, "", 0x04, 7},
    {"negative length on a skipped tag does not move back", "05 84 80 00 00 00 00", 1, "", 0x05, 7},
    {"negative length on a constructed tag", "30 84 FF FF FF FE 02 01 00", 1, "", 0x30, 7},
    {"127 length bytes run far past the end", "04 FF 01", 1, "", 0x04, 130},
    {"five length bytes keep the last four", "04 85 01 00 00 00 02 41 42", 1, "AB", 0x04, 10},
};

TEST(ReadBerItem, RendersEachItemByItsTag) {
    for (const ItemCase& Case : ItemCases) {
        SCOPED_TRACE(Case.Reason);
        const std::string Data = Hex(Case.Bytes);
        int32_t Pos = Case.Start;
        int32_t Tag = -1;
        EXPECT_EQ(ReadBerItem(Pos, Data, Tag), Case.Text);
        EXPECT_EQ(Tag, Case.Tag);
        EXPECT_EQ(Pos, Case.End);
    }
}

TEST(ReadBerItem, TwoStepReadRendersIntoReusedStorage) {
    std::string Value = "left over from an earlier item, long enough to live on the heap";
    for (const ItemCase& Case : ItemCases) {
        SCOPED_TRACE(Case.Reason);
        const std::string Data = Hex(Case.Bytes);
        int32_t Pos = Case.Start;
        const TBerItem Item = ReadBerItemView(Pos, Data);
        RenderBerItem(Item, Value);
        EXPECT_EQ(Value, Case.Text);
        EXPECT_EQ(Item.Tag, Case.Tag);
        EXPECT_EQ(Pos, Case.End);
    }
}

TEST(ReadBerItem, NumbersAgreeWithTheirText) {
    for (const ItemCase& Case : ItemCases) {
        SCOPED_TRACE(Case.Reason);
        const std::string Data = Hex(Case.Bytes);
        int32_t Pos = Case.Start;
        int32_t Number = 0;
        if (BerItemNumber(ReadBerItemView(Pos, Data), Number)) {
            EXPECT_EQ(Number, ParseIntDef(Case.Text, ~Number));
        }
    }
}

TEST(ReadBerItem, FlatWalkVisitsHeadersThenContents) {
    const std::string Data = Hex("30 08 30 06 06 01 2B 04 01 78 05 00");
    int32_t Pos = 1;
    int32_t Tag = 0;
    std::vector<std::string> Seen;
    while (Pos + 1 <= static_cast<int32_t>(Data.size())) Seen.push_back(ReadBerItem(Pos, Data, Tag));
    EXPECT_EQ(Seen, (std::vector<std::string>{"$30", "$30", "1.3", "x", ""}));
    EXPECT_EQ(Pos, 13);
}

// A routine that reads one value from position 1, and where it must stop.
struct PositionedCase {
    const char* Reason;
    const char* Bytes;
    int32_t Value;
    int32_t End;
};

template <size_t Count>
void ExpectReads(const PositionedCase (&Cases)[Count], int32_t (*Read)(int32_t&, const std::string&)) {
    for (const PositionedCase& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const std::string Data = Hex(Case.Bytes);
        int32_t Pos = 1;
        EXPECT_EQ(Read(Pos, Data), Case.Value);
        EXPECT_EQ(Pos, Case.End);
    }
}

TEST(ReadBerLength, ShortLongAndOversizedForms) {
    const PositionedCase Cases[] = {
        {"short form", "05", 5, 2},
        {"largest short form", "7F", 127, 2},
        {"indefinite form reads as 0", "80", 0, 2},
        {"one length byte", "81 C8", 200, 3},
        {"two length bytes", "82 01 00", 256, 4},
        {"four bytes, top bit set, is negative", "84 FF FF FF FF", -1, 6},
        {"four bytes at the signed maximum", "84 7F FF FF FF", 2147483647, 6},
        {"five bytes keep the last four", "85 01 00 00 00 07", 7, 7},
        {"length bytes past the end read as 0", "82 01", 256, 4},
        {"nothing at all reads as 0", "", 0, 2},
    };
    ExpectReads(Cases, ReadBerLength);
}

TEST(ReadSubIdentifier, Base128WrappingAt32Bits) {
    const PositionedCase Cases[] = {
        {"one byte", "2B", 43, 2},
        {"two bytes", "82 37", 311, 3},
        {"largest 32-bit arc", "8F FF FF FF 7F", -1, 6},
        {"past 32 bits the high bits drop", "90 80 80 80 01", 1, 6},
        {"continuation at the end stops at the byte past it", "81", 128, 3},
        {"empty data reads one zero byte", "", 0, 2},
    };
    ExpectReads(Cases, ReadSubIdentifier);
}

TEST(ReadSubIdentifier, StopsAtTheLastRepresentablePosition) {
    const std::string Data = Hex("FF FF");
    int32_t Pos = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(ReadSubIdentifier(Pos, Data), 0);
    EXPECT_EQ(Pos, std::numeric_limits<int32_t>::max());
}

TEST(OidBytesToText, SplitsOnlyAOneByteFirstArc) {
    const struct {
        const char* Reason;
        const char* Bytes;
        const char* Text;
    } Cases[] = {
        {"mib-2", "2B 06 01 02 01", "1.3.6.1.2.1"},
        {"Microsoft's enterprise", "2B 06 01 04 01 82 37", "1.3.6.1.4.1.311"},
        {"first byte 0 is 0.0", "00", "0.0"},
        {"first byte 0x50 is 2.0", "50", "2.0"},
        {"first byte 0x77 is 2.39", "77", "2.39"},
        {"first byte 0x78 is 3.0, not 2.40", "78", "3.0"},
        {"a two-byte first arc is not split", "88 37", ".1079"},
        {"continuation on the last byte", "2B 81", "1.3.128"},
        {"arc of 2^32-1 shows as -1", "2B 8F FF FF FF 7F", "1.3.-1"},
        {"empty content", "", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(OidBytesToText(Hex(Case.Bytes)), Case.Text);
    }
}

TEST(OidTextCache, ReusedPrefixesRenderAsFreshText) {
    std::string Longest = "2B";
    for (int Arc = 0; Arc < 70; ++Arc) Longest += " 81 01";
    const struct {
        const char* Reason;
        std::vector<const char*> Oids;
    } Cases[] = {
        {"the same OID twice", {"2B 06 01 02 01", "2B 06 01 02 01"}},
        {"differing in the last arc", {"2B 06 01 04 01 82 37 01", "2B 06 01 04 01 82 37 02"}},
        {"the second a prefix of the first", {"2B 06 01 02 01 01 05 00", "2B 06 01 02"}},
        {"the first a prefix of the second", {"2B 06", "2B 06 01 02 01 01 05 00"}},
        {"differing in the first byte", {"2B 06 01", "2C 06 01"}},
        {"shared bytes ending inside a sub-identifier", {"2B 06 82 37", "2B 06 82 38 05"}},
        {"a continuation at the end, then completed", {"2B 81", "2B 81 01", "2B 81"}},
        {"a two-byte first sub-identifier", {"88 37", "88 37 01", "2B"}},
        {"a one-byte first sub-identifier grown", {"2B", "2B 06"}},
        {"an OID too long to keep, then a short one", {Longest.c_str(), "2B 81 01 81 02", "2B 81 01 81 01"}},
        {"empty content between", {"2B 06 01", "", "2B 06 01"}},
        {"arcs past 2^31 shared", {"2B 8F FF FF FF 7F 01", "2B 8F FF FF FF 7F 02"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        // As in a datagram: each content stays where it is while the next is rendered.
        std::vector<std::string> Contents;
        for (const char* Oid : Case.Oids) Contents.push_back(Hex(Oid));
        // Into one string again and again, and into a string each, the last one's text beside it.
        TOidTextCache Again, Each;
        std::string Value = "stale";
        std::vector<std::string> Values(Contents.size(), "stale");
        for (size_t Index = 0; Index < Contents.size(); ++Index) {
            SCOPED_TRACE(Case.Oids[Index]);
            TBerItem Item;
            Item.Tag = 0x06;
            Item.Fits = true;
            Item.Content = Contents[Index];
            Again.Render(Item, Value, Value);
            EXPECT_EQ(Value, OidBytesToText(Contents[Index]));
            Each.Render(Item, Values[Index], Index == 0 ? std::string_view() : std::string_view(Values[Index - 1]));
            EXPECT_EQ(Values[Index], OidBytesToText(Contents[Index]));
        }
    }
}

TEST(OidTextCache, OtherItemsRenderAsUsual) {
    TOidTextCache Cache;
    std::string Value;
    const std::string Data = Hex("06 02 2B 06 02 01 FF 30 00 04 84 FF FF FF FF");
    int32_t Pos = 1;
    for (const char* Expected : {"1.3.6", "-1", "$30", ""}) {
        Cache.Render(ReadBerItemView(Pos, Data), Value, Value);
        EXPECT_EQ(Value, Expected);
    }
}

}  // namespace
}  // namespace kerrowan
