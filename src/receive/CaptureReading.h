// A capture file's datagrams taken as if they had been received: read on a
// thread of its own, each with the capture's time, sender and destination,
// checked under SNMPv3 security as a received one is but never answered
// (nothing is sent), and handed to the outlets a batch at a time; how far
// it has read and what it counted are told as it goes, and it stops when
// asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureFile.h"
#include "receive/Outlet.h"
#include "snmp/Security.h"

namespace kerrowan {

class TCaptureReading {
public:
    static constexpr size_t BatchSize = 256;

    TCaptureReading(TSecurity& Security, std::vector<TOutlet*> Outlets);
    ~TCaptureReading();
    TCaptureReading(const TCaptureReading&) = delete;
    TCaptureReading& operator=(const TCaptureReading&) = delete;

    // Starts reading Path for the datagrams to Port (0: to any port); false,
    // with why, when it cannot be opened or a reading is already going on.
    bool Start(const std::filesystem::path& Path, uint16_t Port, std::string& Why);
    // Asks it to stop after the batch it is reading, and waits for that.
    void Stop();
    // Started and not yet ended; ended, not yet taken in by Finish.
    bool Running() const { return Busy.load(); }
    bool Ended() const { return Started && !Busy.load(); }
    // Once ended: the thread gone, and the account as it stands.
    struct TResult {
        TCaptureAccount Account;
        bool Stopped = false;  // asked to stop before the file's end
        std::string ReadError;
    };
    TResult Finish();
    // How far it has read, of how many bytes.
    uint64_t BytesRead() const { return Read.load(); }
    uint64_t Size() const { return Bytes; }
    uint16_t Port() const { return ForPort; }

private:
    void Run(std::filesystem::path Path);

    TSecurity& Security;
    std::vector<TOutlet*> Outlets;
    std::thread Worker;
    bool Started = false;
    std::atomic<bool> Busy{false};
    std::atomic<bool> Stopping{false};
    std::atomic<uint64_t> Read{0};
    uint64_t Bytes = 0;
    uint16_t ForPort = 0;
    std::mutex Lock;
    TResult Result;
};

}  // namespace kerrowan
