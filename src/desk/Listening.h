// Keep listening, toolkit-free so that both windows share it: a receiver on
// a thread of its own takes every datagram that reaches the port until
// stopped, answering informs as a press does, and hands each one's record
// entry to the window, which takes them in batches. When datagrams come
// faster than the window takes them, those past MaxWaiting are counted, not
// kept: memory stays bounded, and nothing goes unseen uncounted.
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

#include "snmp/Security.h"
#include "snmp/TrapAttempt.h"
#include "desk/Record.h"

namespace kerrowan {

class TListening {
public:
    // How many datagrams' entries wait for the window at most.
    static constexpr size_t MaxWaiting = 50;

    explicit TListening(TSecurity& Security, std::string Port = TTrapPDU::DefaultPort);
    ~TListening();
    TListening(const TListening&) = delete;
    TListening& operator=(const TListening&) = delete;

    // Binds the port and starts listening; false when it could not be
    // bound, with Failure, the attempt that says why.
    bool Start(TTrapAttempt& Failure);
    void Stop();
    bool Running() const { return Worker.joinable(); }

    // What came since the last call: entries to show, how many datagrams
    // came meanwhile that there was no room to keep, and what was passed
    // over without a datagram's entry to say it.
    struct TBatch {
        std::vector<TRecordEntry> Entries;
        uint64_t NotShown = 0;
        TPassedOver PassedOver;
        // What a window appends: the entries, then the lines saying what was
        // passed over and how many were not shown, when any were.
        std::vector<TRecordEntry> ToAppend() &&;
    };
    TBatch Take();

    // Datagrams taken since Start, and those answered and passed over.
    uint64_t Received() const { return Count.load(); }
    uint64_t PassedOver() const { return PassedCount.load(); }
    std::chrono::system_clock::time_point Since() const { return Started; }

    // The lines of a batch's count of datagrams not shown.
    static std::string NotShownLine(uint64_t Count);

private:
    void Listen();

    TSecurity& Security;
    std::string Port;
    // Made at Start and gone at Stop, so that the port is held only between.
    std::unique_ptr<TTrapSNMP> Receiver;
    std::thread Worker;
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> Count{0};
    std::atomic<uint64_t> PassedCount{0};
    std::chrono::system_clock::time_point Started;
    std::mutex Lock;
    std::deque<TRecordEntry> Waiting;
    uint64_t Uncounted = 0;
    TPassedOver Passed;
};

}  // namespace kerrowan
