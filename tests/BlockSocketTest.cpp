// The UDP socket and the receiver on a port the system chooses, so these run
// beside everything else.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <thread>
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include "net/BlockSocket.h"
#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::SendUdp;

class BoundSocket : public testing::Test {
protected:
    void SetUp() override {
        test::OpenAndBind(Socket, "127.0.0.1", "0");
        ASSERT_NE(Socket.LocalPort(), 0);
    }
    TUDPBlockSocket Socket;
};

TEST_F(BoundSocket, ReceivesOneDatagramWhole) {
    const std::string Payload("\x30\x00\xFF trap", 8);
    SendUdp(Socket.LocalPort(), Payload);
    SendUdp(Socket.LocalPort(), "second");
    EXPECT_EQ(Socket.ReceivePacket(1000), Payload);
    EXPECT_EQ(Socket.ErrorCode(), 0);
    EXPECT_EQ(Socket.ReceivePacket(1000), "second");
}

TEST_F(BoundSocket, TimesOutWithNothingSent) {
    EXPECT_EQ(Socket.ReceivePacket(50), "");
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
}

TEST_F(BoundSocket, EmptyDatagramIsReported) {
    SendUdp(Socket.LocalPort(), "");
    EXPECT_EQ(Socket.ReceivePacket(1000), "");
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrEmptyDatagram);
}

// Datagrams already waiting are taken many at a time, each with its sender;
// those the system dropped for want of room are counted, by the system's
// own count, where it keeps one.
TEST_F(BoundSocket, WaitingDatagramsAreTakenTogetherAndDropsCounted) {
    const int32_t Buffer = Socket.PrepareForFlood();
    TUDPBlockSocket Sender;
    test::OpenAndBind(Sender, "127.0.0.1", "0");
    // Far more than the buffer holds, sent before any is read.
    const std::string Datagram(1000, 'x');
    const size_t Sent = static_cast<size_t>(std::max<int32_t>(Buffer, 1 << 20)) / 250;
    for (size_t Index = 0; Index < Sent; ++Index) ASSERT_TRUE(Sender.SendTo("127.0.0.1", Socket.LocalPort(), Datagram));
    std::vector<TUDPBlockSocket::TTaken> Taken;
    while (Socket.ReceiveWaiting(Taken, 64) > 0) {
    }
    ASSERT_FALSE(Taken.empty());
    EXPECT_EQ(Taken.front().Bytes, Datagram);
    EXPECT_EQ(TAddress::Of(Taken.front().From).Port, Sender.LocalPort());
    EXPECT_EQ(TAddress::Of(Taken.front().From).Text(), "127.0.0.1");
    if (!Socket.DropsCounted()) GTEST_SKIP() << "this system keeps no count of what it drops";
    EXPECT_GT(Socket.Dropped(), 0u);
    EXPECT_EQ(Socket.Dropped() + Taken.size(), Sent) << "a datagram neither taken nor counted as dropped";
}

TEST_F(BoundSocket, ASecondBindOnTheSamePortFails) {
    TUDPBlockSocket Other;
    Other.OpenSocket();
    Other.BindLocal("127.0.0.1", std::to_string(Socket.LocalPort()));
    EXPECT_EQ(Other.ErrorCode(), TUDPBlockSocket::ErrAddressInUse);
    EXPECT_EQ(Other.LocalPort(), 0);
}

#ifndef _WIN32
// A wait that a signal interrupts goes on for what is left of its time,
// however often the signal comes.
TEST_F(BoundSocket, SignalsDoNotStartTheWaitOver) {
    // qemu-i386 in user mode loses track of threads once a signal passes
    // between them (joining the signalling thread fails with EDEADLK).
    if (const char* Emulator = std::getenv("KERROWAN_EMULATOR"); Emulator != nullptr && *Emulator != '\0')
        GTEST_SKIP() << "signals between threads are not run faithfully under " << Emulator;
    struct sigaction Quiet {};
    Quiet.sa_handler = [](int) {};
    struct sigaction Previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &Quiet, &Previous), 0);
    const pthread_t Waiter = pthread_self();
    std::atomic<bool> Done{false};
    std::thread Signaller([&] {
        // Long enough that a wait started over at every signal ends well
        // after it; each signal well inside the 1 s wait.
        for (int Round = 0; Round < 60 && !Done; ++Round) {
            pthread_kill(Waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Socket.ReceivePacket(1000), "");
    const auto Waited = std::chrono::steady_clock::now() - Start;
    Done = true;
    Signaller.join();
    sigaction(SIGUSR1, &Previous, nullptr);
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
    EXPECT_GE(Waited, std::chrono::milliseconds(990));
    EXPECT_LT(Waited, std::chrono::milliseconds(2500)) << "each signal started the wait over";
}
#endif

TEST(BlockSocket, CodesAreWinsocksOnEveryPlatform) {
    EXPECT_EQ(TUDPBlockSocket::ErrTimedOut, 10060);
    EXPECT_EQ(TUDPBlockSocket::ErrEmptyDatagram, 10054);
}

TEST(BlockSocket, UnknownAddressIsAnError) {
    TUDPBlockSocket Socket;
    Socket.OpenSocket();
    Socket.BindLocal("no-such-host.invalid", "0");
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrAddressNotFound);
    Socket.BindLocal("127.0.0.1", "no-such-service");
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrAddressNotFound);
}

TEST(BlockSocket, UnopenedSocketFailsAtOnce) {
    TUDPBlockSocket Socket;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Socket.ReceivePacket(5000), "");
    EXPECT_EQ(Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2)) << "it waited";
}

TEST(BlockSocket, ErrorTextNamesTheReason) {
#ifdef _WIN32
    // Windows' own words in the user's language, on one line, rather than
    // the bare number; a number Windows has no words for stays a number.
    const std::string InUse = SocketErrorText(TUDPBlockSocket::ErrAddressInUse);
    ASSERT_FALSE(InUse.empty());
    EXPECT_EQ(InUse.find("10048"), std::string::npos) << InUse;
    EXPECT_EQ(InUse.find_first_of("\r\n"), std::string::npos) << InUse;
    EXPECT_EQ(SocketErrorText(123456789), "Socket error 123456789");
#else
    EXPECT_EQ(SocketErrorText(TUDPBlockSocket::ErrAccessDenied), "Permission denied");
    EXPECT_EQ(SocketErrorText(TUDPBlockSocket::ErrAddressInUse), "Address already in use");
#endif
    EXPECT_EQ(SocketErrorText(TUDPBlockSocket::ErrAddressNotFound), "Address not found");
}

TEST(TrapReceiver, StartsWithItsDefaults) {
    TTrapSNMP Receiver;
    EXPECT_EQ(Receiver.Host, "127.0.0.1");
    EXPECT_EQ(Receiver.TimeoutMs, 5000);
    EXPECT_EQ(Receiver.Message.Port, "162");
    EXPECT_EQ(Receiver.BindError, 0);
}

TEST(TrapReceiver, WaitsOnlyTimeoutMsOnAPortOfItsOwn) {
    TTrapSNMP Receiver;
    Receiver.Message.Port = "0";
    Receiver.TimeoutMs = 50;
    EXPECT_EQ(Receiver.WaitForTrap(), 0);
    EXPECT_EQ(Receiver.BindError, 0);
    EXPECT_EQ(Receiver.Socket.ErrorCode(), TUDPBlockSocket::ErrTimedOut);
}

TEST(TrapReceiver, BindFailureEndsTheWaitAtOnce) {
    TUDPBlockSocket Holder;
    test::OpenAndBind(Holder, "0.0.0.0", "0");
    TTrapSNMP Receiver;
    Receiver.Message.Port = std::to_string(Holder.LocalPort());
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Receiver.WaitForTrap(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2)) << "it waited";
    EXPECT_EQ(Receiver.BindError, TUDPBlockSocket::ErrAddressInUse);
}

}  // namespace
}  // namespace kerrowan
