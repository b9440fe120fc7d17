// Keep listening: every datagram that reaches the listening place, over
// IPv4 and IPv6, until stopped. One thread does nothing but empty the
// sockets, many datagrams a call, into batches it reuses; beside it, as
// many threads as help read each datagram once for its summary, answer
// what asks an answer (informs, SNMPv3 discovery, each through the answers'
// limit) and hand the batches on to the outlets in the order they came.
// What the system dropped for want of room is asked of the system now and
// then, never told with every datagram.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "receive/Outlet.h"
#include "snmp/Place.h"
#include "snmp/Security.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

class TListening {
public:
    // Outlets are handed every batch, in order; Security checks and
    // answers SNMPv3 messages.
    TListening(TSecurity& Security, TListeningPlace Place, std::vector<TOutlet*> Outlets);
    ~TListening();
    TListening(const TListening&) = delete;
    TListening& operator=(const TListening&) = delete;

    // Binds the place and starts; false when it could not be bound, with
    // Failure, the attempt that says why.
    bool Start(TTrapAttempt& Failure);
    // Stops once what was taken is handed on.
    void Stop();
    bool Running() const { return Taker.joinable(); }

    // Since Start: datagrams taken and handed on, those answered and passed
    // over, those the system dropped for want of room (where it tells; asked
    // from the thread that stops it), and answers that went back.
    uint64_t Received() const { return HandedOn.load(); }
    uint64_t PassedOver() const { return PassedCount.load(); }
    uint64_t Dropped() const;
    bool DropsCounted() const { return Counting; }
    uint64_t Answered() const { return AnswerCount.load(); }
    std::chrono::system_clock::time_point Since() const { return Started; }
    // The receive buffer the system gave, in bytes (0 where it cannot
    // tell), and whether IPv6 is listened on too.
    int32_t BufferBytes() const { return Buffer; }
    bool Ipv6() const { return Six; }
    const TListeningPlace& Where() const { return Place; }
    // Listens at Place from the next start on (while stopped).
    void MoveTo(const TListeningPlace& Where) {
        if (!Running()) Place = Where;
    }
    // Listens, from the next start on, on Sockets bound already (handed
    // over by a service manager) in place of binding the place: its port
    // then theirs. Once: they are closed when it stops.
    void UseHanded(std::vector<platform::SocketHandle> Sockets) {
        if (!Running()) Handed = std::move(Sockets);
    }
    // How many sockets share the port now: one until a storm comes that one
    // taker may not keep up with.
    size_t Sharing() const { return 1 + TwinsMade.load(); }

private:
    // What one call of the system gave: up to MostAtOnce datagrams in room
    // made once, their senders and where they came.
    struct TRaw;
    // Empties Sockets, one after another as each has datagrams waiting;
    // the First taker, of the sockets bound first, widens the port's
    // sharing when a storm comes that one taker may not keep up with.
    void Take(std::vector<TUDPBlockSocket*> Sockets, bool First);
    bool Widen();
    void StartOthers();
    void Read();
    void Hand(uint64_t Sequence, TTakenBatch Batch);
    void DropSpent();
    std::unique_ptr<TRaw> Free();
    void Recycle(std::unique_ptr<TRaw> Raw);

    TSecurity& Security;
    TListeningPlace Place;
    const std::vector<TOutlet*> Outlets;
    std::vector<platform::SocketHandle> Handed;
    std::unique_ptr<TTrapSNMP> Receiver;  // the bound sockets, from Start to Stop
    // One socket and its taker while one keeps up, so that datagrams are
    // taken in the very order they came; under a storm more IPv4 sockets
    // share the port (where the system shares a port so), each emptied by
    // a taker of its own, each sender's datagrams still in their order.
    std::thread Taker;
    std::vector<std::unique_ptr<TUDPBlockSocket>> Twins;  // room for all made at Start
    std::atomic<size_t> TwinsMade{0};
    std::vector<std::thread> Others;
    std::vector<std::thread> Readers;
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> HandedOn{0};
    std::atomic<uint64_t> PassedCount{0};
    std::atomic<uint64_t> AnswerCount{0};
    std::atomic<uint64_t> DroppedAtStop{0};
    bool Counting = false;
    int32_t Buffer = 0;
    bool Six = false;
    std::chrono::system_clock::time_point Started;

    // Batches between the taker and the readers: free ones, filled ones in
    // the order taken, and those read, waiting for their turn to go on.
    std::mutex Lock;
    std::condition_variable FreeCame, FilledCame;
    std::vector<std::unique_ptr<TRaw>> Spare;
    size_t Made = 0;
    uint64_t Sequence = 0;  // the next batch's, as taken
    std::deque<std::unique_ptr<TRaw>> Filled;
    bool TakerDone = false;
    std::mutex Handing;
    std::condition_variable HandedCame;
    std::map<uint64_t, TTakenBatch> ReadAhead;
    uint64_t NextToHand = 0;
    bool HandingOn = false;  // a reader is handing batches on
    std::vector<TTakenBatch> Spent;  // handed on, to be dropped
};

}  // namespace kerrowan
