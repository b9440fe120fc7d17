// Messages that net-snmp's snmptrap really sends, of every version, caught
// on a port of the test's own and read into the typed model.
#include <gtest/gtest.h>

#include "asn1/BerReader.h"
#include "snmp/SnmpMessage.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::Hex;
using TVerdict = TSnmpMessage::TVerdict;

// What snmptrap sends with Args (after the version and target) to a port of our own.
TSnmpMessage Sent(std::vector<std::string> Args) {
    TUDPBlockSocket Socket;
    test::OpenAndBind(Socket, "127.0.0.1", "0");
    for (std::string& Arg : Args)
        if (Arg == "TARGET") Arg = "127.0.0.1:" + std::to_string(Socket.LocalPort());
    test::RunSnmpTrap(Args);
    const std::string Datagram = Socket.ReceivePacket(10000);
    EXPECT_EQ(Socket.ErrorCode(), 0) << "snmptrap sent nothing";
    return DecodeMessage(Datagram);
}

std::vector<uint32_t> Arcs(std::string_view Dotted) {
    std::vector<uint32_t> Out;
    EXPECT_TRUE(BerOidArcs(test::BerOid(Dotted).substr(2), Out));
    return Out;
}

TEST(DecodeMessage, ReadsAnSnmpV2cLinkDownWithEveryBinding) {
    const TSnmpMessage M =
        Sent({"-v", "2c", "-c", "public", "TARGET", "12345", "1.3.6.1.6.3.1.1.5.3", "1.3.6.1.2.1.2.2.1.1.3", "i", "3",
              "1.3.6.1.2.1.2.2.1.7.3", "i", "2", "1.3.6.1.2.1.2.2.1.8.3", "i", "2"});
    EXPECT_EQ(M.Verdict, TVerdict::WellFormed) << M.Problem;
    EXPECT_EQ(M.Version, 1);
    EXPECT_EQ(M.Community, "public");
    EXPECT_EQ(M.PduTag, pdu::TrapV2);
    ASSERT_EQ(M.Bindings.size(), 5u);
    EXPECT_EQ(M.Bindings[0].Name, Arcs("1.3.6.1.2.1.1.3.0"));
    EXPECT_EQ(M.Bindings[0].Tag, ber::TimeTicks);
    EXPECT_EQ(M.Bindings[0].Unsigned, 12345u);
    EXPECT_EQ(M.Bindings[1].Tag, ber::ObjectId);
    EXPECT_EQ(M.Bindings[1].Arcs, Arcs("1.3.6.1.6.3.1.1.5.3"));
    EXPECT_EQ(M.Bindings[3].Name, Arcs("1.3.6.1.2.1.2.2.1.7.3"));
    EXPECT_EQ(M.Bindings[3].Tag, ber::Integer);
    EXPECT_EQ(M.Bindings[3].Signed, 2);
}

TEST(DecodeMessage, ReadsTheHeaderAndPduOfAnSnmpV3TrapWithoutSecurity) {
    const TSnmpMessage M = Sent({"-v", "3", "-u", "kerrowan", "-l", "noAuthNoPriv", "-e", "0x8000000001020304",
                                 "TARGET", "77", "1.3.6.1.6.3.1.1.5.1"});
    EXPECT_EQ(M.Verdict, TVerdict::WellFormed) << M.Problem;
    EXPECT_EQ(M.Version, 3);
    EXPECT_EQ(M.V3.UserName, "kerrowan");
    EXPECT_EQ(M.V3.EngineId, Hex("80 00 00 00 01 02 03 04"));
    EXPECT_EQ(M.V3.SecurityModel, 3);
    EXPECT_EQ(M.V3.Flags & 3, 0);
    EXPECT_FALSE(M.Encrypted);
    EXPECT_EQ(M.PduTag, pdu::TrapV2);
    ASSERT_EQ(M.Bindings.size(), 2u);
    EXPECT_EQ(M.Bindings[0].Unsigned, 77u);
}

TEST(DecodeMessage, AnEncryptedSnmpV3TrapShowsItsHeaderAndNoPdu) {
    const TSnmpMessage M =
        Sent({"-v", "3", "-u", "kerrowan", "-l", "authPriv", "-a", "SHA", "-A", "kerrowan-auth", "-x", "AES", "-X",
              "kerrowan-priv", "-e", "0x8000000001020304", "TARGET", "77", "1.3.6.1.6.3.1.1.5.1"});
    EXPECT_EQ(M.Verdict, TVerdict::WellFormed) << M.Problem;
    EXPECT_EQ(M.V3.UserName, "kerrowan");
    EXPECT_EQ(M.V3.Flags & 3, 3);
    EXPECT_TRUE(M.Encrypted);
    EXPECT_FALSE(M.HasPdu);
    EXPECT_TRUE(M.Bindings.empty());
}

TEST(DecodeMessage, ReadsEveryValueTypeOfSnmpV2) {
    const TSnmpMessage M =
        Sent({"-v", "2c", "-c", "public", "TARGET", "0", "1.3.6.1.4.1.8072.2.3.0.1", "1.3.6.1.4.1.8072.1", "c",
              "4294967295", "1.3.6.1.4.1.8072.2", "C", "18446744073709551615", "1.3.6.1.4.1.8072.3", "a",
              "192.0.2.9", "1.3.6.1.4.1.8072.4", "u", "7", "1.3.6.1.4.1.8072.5", "i", "-2147483648"});
    EXPECT_EQ(M.Verdict, TVerdict::WellFormed) << M.Problem;
    ASSERT_EQ(M.Bindings.size(), 7u);
    EXPECT_EQ(M.Bindings[2].Tag, ber::Counter32);
    EXPECT_EQ(M.Bindings[2].Unsigned, 4294967295u);
    EXPECT_EQ(M.Bindings[3].Tag, ber::Counter64);
    EXPECT_EQ(M.Bindings[3].Unsigned, 18446744073709551615u);
    EXPECT_EQ(M.Bindings[4].Tag, ber::IpAddress);
    EXPECT_EQ(M.Bindings[4].Contents, Hex("C0 00 02 09"));
    EXPECT_EQ(M.Bindings[5].Tag, ber::Gauge32);
    EXPECT_EQ(M.Bindings[6].Signed, -2147483648);
}

TEST(InformResponse, AnswersACommunityInformWithItsOwnRequestIdAndBindings) {
    const std::string Bindings =
        test::BerItem(0x30, test::BerOid("1.3.6.1.2.1.1.3.0") + test::BerItem(0x43, Hex("30 39"))) +
        test::BerItem(0x30, test::BerOid("1.3.6.1.6.3.1.1.4.1.0") + test::BerOid("1.3.6.1.6.3.1.1.5.3"));
    const std::string Inform = test::BerItem(
        0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                  test::BerItem(0xA6, test::BerInteger(-1393797694) + test::BerInteger(0) + test::BerInteger(0) +
                                          test::BerItem(0x30, Bindings)));
    const TSnmpMessage Asked = DecodeMessage(Inform);
    const std::string Response = InformResponse(Asked);
    EXPECT_EQ(Response, test::BerItem(0x30, test::BerInteger(1) + test::BerItem(0x04, "public") +
                                                test::BerItem(0xA2, test::BerInteger(-1393797694) + test::BerInteger(0) +
                                                                        test::BerInteger(0) + test::BerItem(0x30, Bindings))));
    const TSnmpMessage Answer = DecodeMessage(Response);
    EXPECT_EQ(Answer.Verdict, TVerdict::WellFormed);
    EXPECT_EQ(Answer.PduTag, pdu::Response);

    std::string Trap = Inform;
    Trap[Trap.find('\xA6')] = '\xA7';
    EXPECT_EQ(InformResponse(DecodeMessage(Trap)), "") << "a trap asks for no answer";
    EXPECT_EQ(InformResponse(DecodeMessage(Inform.substr(0, Inform.size() - 2))), "") << "nor does a broken inform";
}

// The strict reader's rules, where a lenient reader would say otherwise.
TEST(BerReader, LengthsAndValuesAsSnmpHasThem) {
    const struct {
        const char* Reason;
        std::string Data;
        TBerReader::TStatus Status;
        size_t ContentSize;
    } Items[] = {
        {"a short length", Hex("04 02 61 62"), TBerReader::TStatus::Ok, 2},
        {"a length in more octets than it needs", Hex("04 85 00 00 00 00 02 61 62"), TBerReader::TStatus::Ok, 2},
        {"the indefinite form", Hex("30 80 00 00"), TBerReader::TStatus::Malformed, 0},
        {"the reserved length octet", Hex("04 FF 00"), TBerReader::TStatus::Malformed, 0},
        {"a long identifier", Hex("1F 01 00"), TBerReader::TStatus::Malformed, 0},
        {"contents beyond the data", Hex("04 05 61"), TBerReader::TStatus::Truncated, 1},
        {"a huge length", Hex("04 88 FF FF FF FF FF FF FF FF 61"), TBerReader::TStatus::Truncated, 1},
        {"length octets beyond the data", Hex("04 84 00 00"), TBerReader::TStatus::Truncated, 0},
        {"one byte", Hex("04"), TBerReader::TStatus::Truncated, 0},
    };
    for (const auto& Item : Items) {
        SCOPED_TRACE(Item.Reason);
        TBerReader Reader(Item.Data);
        uint8_t Tag = 0;
        std::string_view Contents;
        EXPECT_EQ(Reader.Next(Tag, Contents), Item.Status);
        EXPECT_EQ(Contents.size(), Item.ContentSize);
    }
    uint64_t Value = 0;
    EXPECT_TRUE(BerUnsigned(Hex("00 FF FF FF FF"), 32, Value));
    EXPECT_EQ(Value, 0xFFFFFFFFu);
    EXPECT_FALSE(BerUnsigned(Hex("01 00 00 00 00"), 32, Value)) << "past 32 bits";
    EXPECT_FALSE(BerUnsigned("", 32, Value)) << "empty";
    int64_t Signed = 0;
    EXPECT_TRUE(BerSigned(Hex("FF 7F"), Signed));
    EXPECT_EQ(Signed, -129);
    std::vector<uint32_t> Arcs;
    EXPECT_TRUE(BerOidArcs(Hex("2B 06 01 8F FF FF FF 7F"), Arcs));
    EXPECT_EQ(DottedArcs(Arcs), "1.3.6.1.4294967295");
    EXPECT_FALSE(BerOidArcs(Hex("2B 90 80 80 80 00"), Arcs)) << "past 32 bits";
}

}  // namespace
}  // namespace kerrowan
