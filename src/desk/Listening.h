// Keep listening, toolkit-free so that both windows share it: a receiver on
// a thread of its own takes every datagram that reaches the port, many at a
// time from the system, until stopped, answering informs as a press does,
// and keeps each one (see Kept.h). The window takes what came in batches:
// the lines of at most MaxWaiting datagrams a batch, made on that thread,
// and the count of the rest, which are kept all the same; what the system
// dropped for want of room, and what was passed over, counted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desk/Kept.h"
#include "desk/Record.h"
#include "snmp/Security.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan {

class TListening {
public:
    // How many datagrams' lines wait for the window at most.
    static constexpr size_t MaxWaiting = 50;

    TListening(TSecurity& Security, TKept& Kept, std::string Port = TTrapPDU::DefaultPort);
    ~TListening();
    TListening(const TListening&) = delete;
    TListening& operator=(const TListening&) = delete;

    // Binds the port and starts listening; false when it could not be
    // bound, with Failure, the attempt that says why.
    bool Start(TTrapAttempt& Failure);
    void Stop();
    bool Running() const { return Worker.joinable(); }

    // What came since the last call: the entries to show (each with its
    // kept datagram's number), how many datagrams came meanwhile that there
    // was no room to show (kept all the same), how many the system dropped
    // before they could be read, and what was passed over without a
    // datagram's entry to say it.
    struct TBatch {
        std::vector<TRecordEntry> Entries;
        uint64_t NotShown = 0;
        uint64_t Dropped = 0;
        TPassedOver PassedOver;
        // What a window appends: the entries, then the lines saying what was
        // passed over, dropped and not shown, when any were.
        std::vector<TRecordEntry> ToAppend() &&;
    };
    TBatch Take();

    // Since Start: datagrams taken, those answered and passed over, those
    // the system dropped for want of room (when it tells), and answers that
    // went back.
    uint64_t Received() const { return Count.load(); }
    uint64_t PassedOver() const { return PassedCount.load(); }
    uint64_t Dropped() const { return DropCount.load(); }
    bool DropsCounted() const { return Counting; }
    uint64_t Answered() const { return AnswerCount.load(); }
    std::chrono::system_clock::time_point Since() const { return Started; }
    // The receive buffer the system gave, in bytes (0 where it cannot
    // tell), and whether IPv6 is listened on too.
    int32_t BufferBytes() const { return Buffer; }
    bool Ipv6() const { return Six; }

    // The lines of a batch's count of datagrams not shown.
    static std::string NotShownLine(uint64_t Count);

private:
    void Listen();

    TSecurity& Security;
    TKept& Kept;
    std::string Port;
    // Made at Start and gone at Stop, so that the port is held only between.
    std::unique_ptr<TTrapSNMP> Receiver;
    std::thread Worker;
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> Count{0};
    std::atomic<uint64_t> PassedCount{0};
    std::atomic<uint64_t> DropCount{0};
    std::atomic<uint64_t> AnswerCount{0};
    bool Counting = false;
    int32_t Buffer = 0;
    bool Six = false;
    std::chrono::system_clock::time_point Started;
    std::mutex Lock;
    std::deque<TRecordEntry> Waiting;
    uint64_t Uncounted = 0;
    uint64_t DroppedTaken = 0;  // of DropCount, what batches have said
    TPassedOver Passed;
};

}  // namespace kerrowan
