// An SNMP version 1 Trap: the message decoded field by field in the fixed
// order of the trap message layout, the receiver that waits once for one on
// UDP port 162, and FetchTrap, one whole attempt behind a single call.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "net/BlockSocket.h"
#include "net/ReplyLimit.h"
#include "snmp/SNMPSend.h"
#include "snmp/Security.h"

namespace kerrowan {

class TTrapPDU {
public:
    static constexpr const char* DefaultPort = "162";
    static constexpr const char* DefaultCommunity = "public";
    static constexpr int32_t DefaultPduType = 0xA4;

    std::string Packet;
    std::string Port{std::string_view(DefaultPort)};
    int32_t Version = 0;
    int32_t PduType = DefaultPduType;
    std::string Community{std::string_view(DefaultCommunity)};
    std::string Enterprise;
    std::string AgentAddress;
    int32_t GenericTrap = 0;
    int32_t SpecificTrap = 0;
    int32_t TimeStamp = 0;
    std::vector<TSNMPMib> Bindings;

    // Drops the bindings and restores Port, Version, PduType and Community;
    // the other decoded fields keep their values until the next decode.
    void Reset();
    void AddBinding(const std::string& ObjectId, const std::string& Value, int32_t ValueTag);
    // False only when Packet is shorter than two bytes or does not start with
    // a constructed identifier; otherwise every field takes what stands in
    // its place, and what cannot be read stays empty or at its default.
    bool Parse();
};

// A rendered value read back as a number: optional leading spaces, an
// optional sign, then decimal or hexadecimal ("$", "x" or "0x"); Default for
// anything else or anything outside 32 bits.
int32_t ParseIntDef(const std::string& Text, int32_t Default);

// Datagrams of one kind that a receive answered and went on listening past,
// counted with their last sender, never listed: a flood of them costs a
// count, not memory.
struct TPassedOverCount {
    uint64_t Count = 0;
    uint64_t Answered = 0;  // their answer went
    uint64_t Limited = 0;   // not answered: more came than are answered a second (see ReplyLimit.h)
    std::string LastAddress;
    uint16_t LastPort = 0;

    void Add(const std::string& Address, uint16_t Port, bool Sent, bool WasLimited);
    // Those of a later receive added to these.
    void Add(const TPassedOverCount& Later);
};

// What a receive passed over: SNMPv3 engine-discovery probes, and messages
// outside this program's time window.
struct TPassedOver {
    TPassedOverCount Discovery;
    TPassedOverCount TimeWindow;
    // This program's engine boots are at their most: nothing can come in its time window.
    bool BootsAtMost = false;

    uint64_t Count() const { return Discovery.Count + TimeWindow.Count; }
    bool Empty() const { return Count() == 0; }
    void Add(const TPassedOver& Later);
};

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
    bool DropsCounted() const { return Socket.DropsCounted(); }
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
    // Answers the datagram just received as it asks; true when the wait goes on.
    bool Answer();
    // Takes the next datagram already waiting, many at a time from the
    // system; false when none is.
    bool TakeWaiting();

    // Datagrams taken from the system and not yet handed on.
    std::deque<std::pair<TUDPBlockSocket*, TUDPBlockSocket::TTaken>> Queued;
    std::vector<TUDPBlockSocket::TTaken> Batch;
};

// What one attempt saw besides the trap's fields, so that a window can say
// what came, or why nothing did.
struct TFetchDetails {
    int32_t BindError = 0;     // the bind's error code, 0 when the port was bound
    int32_t Bind6Error = 0;    // the IPv6 bind's
    int32_t ReceiveError = 0;  // the receive's, ErrTimedOut when nothing came
    std::string Packet;        // the datagram as it came, empty when none did
    std::string SenderAddress;  // who sent it: dotted IPv4 or IPv6 text, and port
    uint16_t SenderPort = 0;
    TAddress Local;  // where it came: the local address as the system told it, and the port
    // Datagrams that came right after it, taken and handed on as it was,
    // and what was passed over among them.
    uint32_t MoreDatagrams = 0;
    TPassedOver MorePassedOver;
    bool Acknowledged = false;  // it was an InformRequest, and its Response went back
    bool AnswerLimited = false;  // its answer was held back, as more came than are answered a second
    TSecurityOutcome Security;  // an SNMPv3 message: what its security said of it
    TPassedOver PassedOver;
};

// What the receiver saw, into Details; the datagram is moved, not copied.
void DescribeReceive(TTrapSNMP& Receiver, TFetchDetails& Details);

// A parsed message's fields and bindings into FetchTrap's output arguments.
void CopyTrap(const TTrapPDU& Message, std::string& Source, std::string& Enterprise, std::string& Community,
              int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names, TStringList& Values);

// One attempt: waits up to 5 s on UDP port 162 and, when a trap came,
// fills every output argument and both lists and returns 1. Returns 0 and
// touches nothing else when none came. Details, when given, are filled
// either way; Security, when given, checks and answers SNMPv3 messages.
int32_t FetchTrap(std::string& Dest, std::string& Source, std::string& Enterprise, std::string& Community,
                  int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names,
                  TStringList& Values, TFetchDetails* Details = nullptr, TSecurity* Security = nullptr);

}  // namespace kerrowan
