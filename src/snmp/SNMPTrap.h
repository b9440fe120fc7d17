// The receiver that waits on UDP port 162 (on all local IPv4 and IPv6
// addresses, through the port helper where this program may not bind it)
// for a datagram, answers what asks an answer, and reads what came as an
// SNMP version 1 Trap.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/BlockSocket.h"
#include "net/ReplyLimit.h"
#include "snmp/PassedOver.h"
#include "snmp/Security.h"
#include "snmp/TrapPDU.h"

namespace kerrowan {

class TTrapSNMP {
public:
    static constexpr const char* BindAddress = "0.0.0.0";
    static constexpr const char* DefaultHost = "127.0.0.1";
    static constexpr int32_t DefaultTimeoutMs = 5000;

    TUDPBlockSocket Socket;
    TTrapPDU Message;
    std::string Host = DefaultHost;
    int32_t TimeoutMs = DefaultTimeoutMs;
    // The IPv6 twin of Socket: the same port on all local IPv6 addresses.
    TUDPBlockSocket Socket6;
    // The bind's error code from the last WaitForTrap, 0 when it was bound;
    // the IPv6 bind's beside it (platform::FamilyUnsupported: no IPv6 here).
    int32_t BindError = 0;
    int32_t Bind6Error = 0;
    // The receive's: 0 when a datagram came, ErrTimedOut when none did.
    int32_t ReceiveError = 0;
    // The socket the last datagram came on.
    TUDPBlockSocket* From = &Socket;
    // Whether the last WaitForTrap received an InformRequest and answered it.
    bool Acknowledged = false;
    // Whether the answer the last datagram asked for was held back, as more
    // came than Replies lets go.
    bool AnswerLimited = false;
    // SNMPv3 security, when there is any to ask; and what it said of the
    // datagram, and of those passed over before it.
    TSecurity* Security = nullptr;
    TSecurityOutcome SecurityOutcome;
    TPassedOver PassedOver;
    // What every answer goes through, so that no sender can make this
    // program flood another.
    TReplyLimit* Replies = &TReplyLimit::Shared();
    // Answers that went, since construction.
    uint64_t Replied = 0;
    // The receive buffer of each socket, as Listen readied them for a flood
    // (0 where the system cannot tell), and the datagrams the system
    // dropped on them for want of room, as last told.
    int32_t BufferBytes = 0;
    bool DropsCounted() const { return Socket.DropsCounted() || Socket6.DropsCounted(); }
    uint64_t Dropped() const { return Socket.Dropped() + Socket6.Dropped(); }

    TTrapSNMP();

    // 1 when a datagram arrived within TimeoutMs and parsed as a trap,
    // otherwise 0 (at once when the port could not be bound): Listen, then
    // ReceiveNext.
    int32_t WaitForTrap();

    // Binds the port on all local IPv4 and IPv6 addresses (through the port
    // helper when this program may not); false when IPv4 could not be
    // bound, with BindError saying why. IPv6 that cannot be bound is left
    // out, with Bind6Error saying why.
    bool Listen();
    // Listen binds IPv4 so that more sockets may share the port under a
    // storm (Keep listening's).
    bool Shareable = false;
    // Sockets bound already and handed over (by a service manager): Listen
    // takes them, an IPv4 one as Socket and an IPv6 one (which may take
    // IPv4 too) as Socket6, in place of binding any.
    std::vector<platform::SocketHandle> Handed;
    // The next datagram on either socket within WaitMs into Message.Packet;
    // false when none came (ReceiveError). A community-based InformRequest
    // is answered with its Response from the port it came to, as its sender
    // waits for one; an SNMPv3 message gets what Security answers, and when
    // that is a discovery probe's Report (or a time-window one), the wait
    // goes on for the rest of WaitMs, the probe counted in PassedOver.
    // Answers go only as fast as Replies lets them.
    bool ReceiveNext(int32_t WaitMs);
    // Takes the datagrams that come until Deadline, and those already read
    // from the system by then, each received as ReceiveNext receives it
    // (answered as it asks, what it passed over before it in PassedOver)
    // and handed to Each; how many. What was passed over after the last is
    // added to Passed.
    uint32_t TakeUntil(std::chrono::steady_clock::time_point Deadline, const std::function<void(TTrapSNMP&)>& Each,
                       TPassedOver& Passed);

private:
    bool TakeHanded();
    // Answers the datagram just received as it asks; true when the wait goes on.
    bool Answer();
    // Takes the next datagram already waiting, many at a time from the
    // system; false when none is.
    bool TakeWaiting();

    // Datagrams taken from the system and not yet handed on.
    std::deque<std::pair<TUDPBlockSocket*, TUDPBlockSocket::TTaken>> Queued;
    std::vector<TUDPBlockSocket::TTaken> Batch;
};

}  // namespace kerrowan
