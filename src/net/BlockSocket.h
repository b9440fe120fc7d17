// A blocking UDP socket, IPv4 unless opened for IPv6, that records the
// outcome of every operation in ErrorCode() instead of throwing: the
// receiver opens it, binds it, waits once for a datagram and closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Address.h"
#include "net/SocketPlatform.h"

namespace kerrowan {

class TUDPBlockSocket {
public:
    // Codes of our own for the two receive outcomes that are not system
    // errors; the same numbers as Winsock's on every platform.
    static constexpr int32_t ErrTimedOut = 10060;
    static constexpr int32_t ErrEmptyDatagram = 10054;
    // A local address or port that names nothing (Winsock's host-not-found).
    static constexpr int32_t ErrAddressNotFound = 11001;
    // The system's codes for a port another socket holds, and for a port
    // this program may not bind.
    static constexpr int32_t ErrAddressInUse = platform::AddressInUse;
    static constexpr int32_t ErrAccessDenied = platform::AccessDenied;
    // The system's code for an address family it does not have (no IPv6).
    static constexpr int32_t ErrFamilyUnsupported = platform::FamilyUnsupported;
    // Why the port helper could not bind the trap port for this program:
    // it is not there, this user may not start it, or it did not answer.
    static constexpr int32_t ErrHelperMissing = 20001;
    static constexpr int32_t ErrHelperNotAllowed = 20002;
    static constexpr int32_t ErrHelperFailed = 20003;

    TUDPBlockSocket();
    ~TUDPBlockSocket();
    TUDPBlockSocket(const TUDPBlockSocket&) = delete;
    TUDPBlockSocket& operator=(const TUDPBlockSocket&) = delete;

    // Family: AF_INET, or AF_INET6 for a socket that takes IPv6 alone.
    void OpenSocket(int Family = AF_INET);
    // Port is a UDP service name or a decimal number; "0" lets the system choose.
    void BindLocal(const std::string& Address, const std::string& Port);
    // Takes the trap port bound on all local IPv4 addresses from the port
    // helper, for a program refused the right to bind it (Linux), and into
    // Six, when given, the one bound on all IPv6 addresses; keeps the
    // refusal where there is no helper.
    void BindThroughHelper(TUDPBlockSocket* Six = nullptr);
    // Takes a datagram socket bound elsewhere, as a service manager hands
    // one over: its family and port as it is bound.
    void Adopt(platform::SocketHandle Given);
    // The address a socket is bound to (its family 0 where it is no bound
    // socket), and its family alone.
    static sockaddr_storage BoundAddress(platform::SocketHandle Given);
    static int FamilyOf(platform::SocketHandle Given) { return BoundAddress(Given).ss_family; }
    // One datagram, waiting at most TimeoutMs (negative: no limit). Empty on
    // any failure, with ErrorCode() saying which.
    std::string ReceivePacket(int32_t TimeoutMs);
    // A datagram taken among others, who sent it and where it came: the
    // local address as the system told it with the datagram (the address
    // bound where it did not) and the port bound.
    struct TTaken {
        std::string Bytes;
        sockaddr_storage From{};
        TAddress To;
    };
    // The datagrams already waiting, up to Most, appended to Into without
    // waiting: many in one system call where the system allows it; how
    // many. ErrorCode() is left as it is.
    size_t ReceiveWaiting(std::vector<TTaken>& Into, size_t Most);
    // Makes Taken the last datagram received, as if ReceivePacket had just
    // returned it: its sender the one SendToSender answers and
    // SenderAddress names, and ErrorCode() what ReceivePacket would say.
    void Took(const TTaken& Taken);

    // Binds as BindLocal does, refusing a port another program holds, yet
    // so that more sockets of this program may share the port later, the
    // system spreading datagrams over them by their senders (each sender's
    // on one, in their order). As BindLocal where the system shares no
    // port so (Windows). And a socket of its own bound into a shareable
    // First's port; false where it could not be.
    void BindShareable(const std::string& Address, const std::string& Port);
    bool JoinShare(const TUDPBlockSocket& First);

    // Readies the socket for a flood: a receive buffer as large as the
    // system gives this user, the system's count of datagrams dropped for
    // want of room, and the local address each datagram came to. The
    // buffer's bytes (0 where it cannot be told).
    int32_t PrepareForFlood();
    // Whether the system tells how many it dropped, and how many: asked
    // now where the system can be, else as last told with a datagram taken.
    bool DropsCounted() const { return Counting; }
    uint64_t Dropped() const;

    // Answers the sender of the last datagram received with Datagram; true
    // when it went whole. ErrorCode() keeps what the receive left there.
    bool SendToSender(const std::string& Datagram);
    // Sends Datagram to Address (numeric, of this socket's family) and
    // Port; true when it went whole.
    bool SendTo(const std::string& Address, uint16_t Port, const std::string& Datagram);
    int32_t ErrorCode() const;
    void CloseSocket();
    // The port actually bound, 0 before a successful bind.
    uint16_t LocalPort() const;
    // Who sent the last datagram received: its address (dotted IPv4, or
    // IPv6 text) and port; empty and 0 before one came.
    std::string SenderAddress() const;
    uint16_t SenderPort() const;
    TAddress Sender() const { return TAddress::Of(LastSender); }
    // The system's handle, for a receiver that takes batches of its own.
    platform::SocketHandle Native() const { return Handle; }
    // Where a datagram came: To as the system told it, else the address bound.
    TAddress LocalOf(const sockaddr_storage& To) const;
    // Where the last datagram received came: its local address and port.
    const TAddress& Local() const { return LastLocal; }
    int Family() const { return AddressFamily; }

    // The bound one of two sockets that becomes readable first, within
    // TimeoutMs (negative: no limit); null when the time ran out or the
    // wait failed, with First's ErrorCode() saying which.
    static TUDPBlockSocket* WaitForEither(TUDPBlockSocket& First, TUDPBlockSocket& Second, int32_t TimeoutMs);

private:
    // Takes a socket the helper bound for Family, or its bind's error.
    void TakeBound(platform::SocketHandle Bound, int32_t Error, int Family);
    void ReadBound();

    platform::SocketHandle Handle = platform::InvalidSocket;
    int AddressFamily = AF_INET;
    int32_t LastErrorCode = 0;
    uint16_t BoundPort = 0;
    bool Shareable = false;  // bound so that more sockets may share its port
    sockaddr_storage Bound{};  // the local address as bound
    sockaddr_storage LastSender{};
    TAddress LastLocal;
    bool Counting = false;
    // Room for a batch of the largest datagrams, taken when first needed,
    // and given back for the next receiver.
    struct TBatchGiveBack {
        void operator()(char* Room) const;
    };
    std::unique_ptr<char[], TBatchGiveBack> Batch;
};

// The reason behind an ErrorCode() value, for people to read.
std::string SocketErrorText(int32_t Code);

}  // namespace kerrowan
