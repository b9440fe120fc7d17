// One whole attempt on UDP port 162, against net-snmp's snmptrap and plain
// datagrams. Senders repeat every 100 ms until the attempt returns, so no
// test depends on when the port is bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using namespace std::chrono_literals;
using test::Hex;
using test::RepeatingSender;
using test::RunSnmpTrap;
using test::SendUdp;

constexpr uint16_t TrapPort = 162;

// Every output of FetchTrap, primed with values it must either replace or
// leave alone.
struct Outputs {
    std::string Dest = "dest as passed";
    std::string Source = "untouched";
    std::string Enterprise = "untouched";
    std::string Community = "untouched";
    int32_t Generic = -7;
    int32_t Specific = -7;
    int32_t Seconds = -7;
    TStringList Names;
    TStringList Values;
    TFetchDetails Details;

    Outputs() {
        Names.Add("stale name");
        Values.Add("stale value");
    }
    int32_t Fetch() {
        return FetchTrap(Dest, Source, Enterprise, Community, Generic, Specific, Seconds, Names, Values,
                         &Details);
    }
    void ExpectUntouched() const {
        EXPECT_EQ(Dest, "dest as passed");
        EXPECT_EQ(Source, "untouched");
        EXPECT_EQ(Enterprise, "untouched");
        EXPECT_EQ(Community, "untouched");
        EXPECT_EQ(Generic, -7);
        EXPECT_EQ(Specific, -7);
        EXPECT_EQ(Seconds, -7);
        ASSERT_EQ(Names.Count(), 1);
        EXPECT_EQ(Names[0], "stale name");
        ASSERT_EQ(Values.Count(), 1);
        EXPECT_EQ(Values[0], "stale value");
    }
};

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
}

TEST(FetchTrap, DecodesATrapFromSnmptrap) {
    Outputs Out;
    RepeatingSender Sender([] {
        RunSnmpTrap({"-v", "1", "-c", "kerrowan", "127.0.0.1:162", "1.3.6.1.4.1.8072.9999", "192.0.2.7", "6",
                     "3", "300",                                            //
                     "1.3.6.1.2.1.1.5.0", "s", "agent-one",                  //
                     "1.3.6.1.2.1.2.2.1.10.3", "c", "4294967295",            //
                     "1.3.6.1.2.1.1.7.0", "i", "-5",                         //
                     "1.3.6.1.2.1.1.2.0", "o", "1.3.6.1.4.1.311.1",          //
                     "1.3.6.1.2.1.1.3.0", "t", "123456",                     //
                     "1.3.6.1.2.1.4.20.1.1.10.0.0.1", "a", "10.0.0.1",       //
                     "1.3.6.1.2.1.2.2.1.6.3", "x", "00FF10"});
    });
    const int32_t Result = Out.Fetch();
    Sender.Stop();
    ASSERT_EQ(Result, 1);
    EXPECT_EQ(Out.Details.BindError, 0);
    EXPECT_EQ(Out.Details.ReceiveError, 0);
    EXPECT_EQ(Out.Details.SenderAddress, "127.0.0.1");
    EXPECT_NE(Out.Details.SenderPort, 0);
    ASSERT_GT(Out.Details.Packet.size(), 2u);
    EXPECT_EQ(Out.Details.Packet[0], '\x30') << "the datagram as it came";
    EXPECT_EQ(Out.Dest, "dest as passed");
    EXPECT_EQ(Out.Source, "192.0.2.7");
    EXPECT_EQ(Out.Enterprise, "1.3.6.1.4.1.8072.9999");
    EXPECT_EQ(Out.Community, "kerrowan");
    EXPECT_EQ(Out.Generic, 6);
    EXPECT_EQ(Out.Specific, 3);
    EXPECT_EQ(Out.Seconds, 300);
    const std::vector<std::pair<std::string, std::string>> Expected = {
        {"1.3.6.1.2.1.1.5.0", "agent-one"},    {"1.3.6.1.2.1.2.2.1.10.3", "-1"},
        {"1.3.6.1.2.1.1.7.0", "-5"},           {"1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.311.1"},
        {"1.3.6.1.2.1.1.3.0", "123456"},       {"1.3.6.1.2.1.4.20.1.1.10.0.0.1", "10.0.0.1"},
        {"1.3.6.1.2.1.2.2.1.6.3", Hex("00FF10")},
    };
    ASSERT_EQ(Out.Names.Count(), static_cast<int32_t>(Expected.size()));
    ASSERT_EQ(Out.Values.Count(), static_cast<int32_t>(Expected.size()));
    for (int32_t Index = 0; Index < Out.Names.Count(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Out.Names[Index], Expected[Index].first);
        EXPECT_EQ(Out.Values[Index], Expected[Index].second);
    }
}

TEST(FetchTrap, NothingSentWaitsFiveSecondsAndTouchesNothing) {
    Outputs Out;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Out.Fetch(), 0);
    EXPECT_GE(Since(Start), 4900ms);
    EXPECT_EQ(Out.Details.BindError, 0);
    EXPECT_EQ(Out.Details.ReceiveError, TUDPBlockSocket::ErrTimedOut);
    EXPECT_EQ(Out.Details.Packet, "");
    Out.ExpectUntouched();
}

TEST(FetchTrap, FirstOfTwoTrapsWins) {
    Outputs Out;
    RepeatingSender Sender([] {
        RunSnmpTrap({"-v", "1", "-c", "first", "127.0.0.1:162", "1.3.6.1.4.1.1", "192.0.2.1", "1", "0", "1"});
        RunSnmpTrap({"-v", "1", "-c", "second", "127.0.0.1:162", "1.3.6.1.4.1.2", "192.0.2.2", "2", "0", "2"});
    });
    ASSERT_EQ(Out.Fetch(), 1);
    Sender.Stop();
    EXPECT_EQ(Out.Community, "first");
    EXPECT_EQ(Out.Source, "192.0.2.1");
    EXPECT_EQ(Out.Names.Count(), 0) << "a trap without bindings empties the lists";
}

TEST(FetchTrap, PortHeldByAnotherProgramFailsAtOnceWithTheReason) {
    const test::PortHolder Holder(TrapPort);
    Outputs Out;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Out.Fetch(), 0);
    // A fetch that waited took the whole 5 s; one that did not is far quicker even on a loaded machine.
    EXPECT_LT(Since(Start), 5000ms) << "it waited although the port was not bound";
    EXPECT_EQ(Out.Details.BindError, TUDPBlockSocket::ErrAddressInUse);
    Out.ExpectUntouched();
}

TEST(FetchTrap, RejectedDatagramComesBackInTheDetailsWithItsSender) {
    Outputs Out;
    const std::string Payload = Hex("02 01 00");
    RepeatingSender Sender([&] { SendUdp(TrapPort, Payload); });
    EXPECT_EQ(Out.Fetch(), 0);
    Sender.Stop();
    Out.ExpectUntouched();
    EXPECT_EQ(Out.Details.ReceiveError, 0);
    EXPECT_EQ(Out.Details.Packet, Payload);
    EXPECT_EQ(Out.Details.SenderAddress, "127.0.0.1");
    EXPECT_NE(Out.Details.SenderPort, 0);
}

TEST(FetchTrap, NineArgumentFormStillWorks) {
    std::string Dest, Source, Enterprise, Community;
    int32_t Generic = 0, Specific = 0, Seconds = 0;
    TStringList Names, Values;
    RepeatingSender Sender([] {
        RunSnmpTrap({"-v", "1", "-c", "nine", "127.0.0.1:162", "1.3.6.1.4.1.9", "192.0.2.9", "0", "0", "9",
                     "1.3.6.1.2.1.1.1.0", "s", "x"});
    });
    ASSERT_EQ(FetchTrap(Dest, Source, Enterprise, Community, Generic, Specific, Seconds, Names, Values), 1);
    Sender.Stop();
    EXPECT_EQ(Community, "nine");
    EXPECT_EQ(Seconds, 9);
    ASSERT_EQ(Values.Count(), 1);
    EXPECT_EQ(Values[0], "x");
}

// Datagrams that are not traps, sent until the receiver returns; the
// receiver's own socket error says what it saw.
TEST(TrapReceiver, NonTrapDatagramsOnPort162) {
    const struct {
        const char* Reason;
        std::string Payload;
        int32_t SocketError;
    } Cases[] = {
        {"an empty datagram", "", TUDPBlockSocket::ErrEmptyDatagram},
        {"a one-byte datagram", Hex("30"), 0},
        {"a datagram that does not start with a constructed tag", Hex("02 01 00"), 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTrapSNMP Receiver;
        RepeatingSender Sender([&] { SendUdp(TrapPort, Case.Payload); });
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_EQ(Receiver.WaitForTrap(), 0);
        Sender.Stop();
        EXPECT_LT(Since(Start), 4000ms) << "it timed out instead of receiving";
        EXPECT_EQ(Receiver.BindError, 0);
        EXPECT_EQ(Receiver.Socket.ErrorCode(), Case.SocketError);
        EXPECT_EQ(Receiver.Message.Packet, Case.Payload);
    }
    Outputs Out;
    RepeatingSender Sender([] { SendUdp(TrapPort, Hex("30 00")); });
    EXPECT_EQ(Out.Fetch(), 1) << "the attempt after them works";
    Sender.Stop();
}

#ifndef _WIN32
// net-snmp's snmpinform waits for its Response, retrying every second; it
// exits 0 only when one came.
TEST(FetchTrap, AnInformIsAcknowledgedSoItsSenderStopsWaiting) {
    test::PrepareSnmpEnvironment();
    int Status = -1;
    std::thread Sender([&Status] {
        Status = std::system("snmpinform -v 2c -c public -t 1 -r 9 127.0.0.1:162 '' 1.3.6.1.6.3.1.1.5.3 "
                             "1.3.6.1.2.1.2.2.1.1.3 i 3 >/dev/null 2>&1");
    });
    Outputs Out;
    EXPECT_EQ(Out.Fetch(), 1);
    Sender.join();
    EXPECT_TRUE(Out.Details.Acknowledged);
    EXPECT_EQ(Status, 0) << "snmpinform heard no Response";
}
#endif

TEST(BlockSocket, PortIsLookedUpAsAServiceName) {
    TUDPBlockSocket Socket;
    Socket.OpenSocket();
    Socket.BindLocal("127.0.0.1", "snmp-trap");
    EXPECT_EQ(Socket.ErrorCode(), 0);
    EXPECT_EQ(Socket.LocalPort(), TrapPort);
}

}  // namespace
}  // namespace kerrowan
