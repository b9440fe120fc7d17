// The receiving path under abuse, on loopback only: the largest datagram,
// a burst during one wait, and many attempts in a row.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/BlockSocket.h"
#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::SendUdp;
using test::TrapDatagram;
using test::TrapFields;

// The largest UDP payload over IPv4.
constexpr size_t LargestDatagram = 65507;

TEST(SocketAbuse, LargestDatagramIsReceivedWholeAndDecoded) {
    TrapFields Fields;
    std::string Filling(LargestDatagram, 'q');
    const auto WithFilling = [&] {
        Fields.Bindings = {{"1.3.6.1.2.1.1.1.0", test::BerItem(0x04, Filling)}};
        return TrapDatagram(Fields);
    };
    // Shrink the string by what the headers around it take; their lengths
    // may shrink with it, so settle in a few rounds.
    std::string Datagram = WithFilling();
    for (int Round = 0; Round < 4 && Datagram.size() != LargestDatagram; ++Round) {
        Filling.resize(Filling.size() + LargestDatagram - Datagram.size());
        Datagram = WithFilling();
    }
    ASSERT_EQ(Datagram.size(), LargestDatagram);

    TUDPBlockSocket Socket;
    test::OpenAndBind(Socket, "127.0.0.1", "0");
    SendUdp(Socket.LocalPort(), Datagram);
    TTrapPDU Message;
    Message.Packet = Socket.ReceivePacket(2000);
    ASSERT_EQ(Socket.ErrorCode(), 0);
    ASSERT_EQ(Message.Packet, Datagram);
    ASSERT_TRUE(Message.Parse());
    ASSERT_EQ(Message.Bindings.size(), 1u);
    EXPECT_EQ(Message.Bindings[0].Value, Filling);
}

TEST(SocketAbuse, BurstDuringOneWaitYieldsTheFirstAndLeavesNothing) {
    const uint16_t Port = test::FreeUdpPort();
    TrapFields First;
    First.Community = "first";
    TrapFields Later;
    Later.Community = "later";
    std::atomic<bool> Sent{false};
    std::thread Burst([&] {
        for (int Wait = 0; Wait < 5000 && !test::UdpPortInUse(Port); ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SendUdp(Port, TrapDatagram(First));
        const std::string Other = TrapDatagram(Later);
        for (int Count = 1; Count < 1000; ++Count) SendUdp(Port, Other);
        Sent = true;
    });
    TTrapSNMP Receiver;
    Receiver.Message.Port = std::to_string(Port);
    const int32_t Result = Receiver.WaitForTrap();
    Burst.join();
    ASSERT_TRUE(Sent);
    ASSERT_EQ(Result, 1);
    EXPECT_EQ(Receiver.Message.Community, "first");

    // The rest went with the receiver's socket.
    Receiver.Socket.CloseSocket();
    TTrapSNMP Next;
    Next.Message.Port = std::to_string(Port);
    Next.TimeoutMs = 200;
    EXPECT_EQ(Next.WaitForTrap(), 0);
    EXPECT_EQ(Next.BindError, 0);
    EXPECT_EQ(Next.Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
}

TEST(SocketAbuse, ThousandAttemptsLeakNoDescriptor) {
    const size_t Before = test::OpenHandleCount();
    for (int Attempt = 0; Attempt < 1000; ++Attempt) {
        TTrapSNMP Receiver;
        Receiver.Message.Port = "0";
        Receiver.TimeoutMs = 1;
        ASSERT_EQ(Receiver.WaitForTrap(), 0);
        ASSERT_EQ(Receiver.Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
    }
    EXPECT_EQ(test::OpenHandleCount(), Before);
}

}  // namespace
}  // namespace kerrowan
