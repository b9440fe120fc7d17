// The headless program's work, toolkit-free: every datagram taken (from the
// port, from sockets a service manager hands over, or from a capture file)
// written to standard output as text or as JSON lines, behind a bounded
// queue so that a slow reader never slows receiving; the session said
// first, the account now and then and at the end, where every datagram
// taken is written or counted as not written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ListenCommandLine.h"
#include "net/SocketPlatform.h"
#include "receive/Outlet.h"
#include "show/JsonLines.h"

namespace kerrowan {

// Where every record goes: one output, each record numbered as written.
// Datagrams are written a batch at a time, each batch in one flush; once
// the output fails, nothing more is written and what comes is counted.
class THeadlessWriter : public TOutlet {
public:
    THeadlessWriter(std::FILE* Out, bool Json, TJsonChoices Choices);

    // Datagrams wait until the session's first record is written.
    void Take(TTakenBatch& Batch) override;
    // Writes the session's first record, as Make makes it for its number,
    // and lets the datagrams follow it.
    void Open(const std::function<std::string(uint64_t Seq)>& Make);
    // Writes a record of its own (the session, the account) as Make makes it
    // for its number, waiting at most Ms for the output to be free; false
    // when it was not, or the output failed.
    bool Say(const std::function<std::string(uint64_t Seq)>& Make, int Ms);

    uint64_t Written() const { return WrittenCount.load(); }
    // Datagrams not written as the output had failed.
    uint64_t Failed() const { return FailedCount.load(); }
    bool Broken() const { return Failure.load(); }
    bool Json() const { return AsJson; }

private:
    bool Flush();

    std::FILE* const Out;
    const bool AsJson;
    const TJsonChoices Choices;
    std::mutex GateLock;
    std::condition_variable GateOpened;
    bool Opened = false;
    std::timed_mutex Lock;
    uint64_t Seq = 0;
    std::string Pending;
    std::atomic<uint64_t> WrittenCount{0};
    std::atomic<uint64_t> FailedCount{0};
    std::atomic<bool> Failure{false};
};

// The first outlet: counts every datagram taken and the answers held back
// by the limit, whatever becomes of them after.
class THeadlessTally : public TOutlet {
public:
    void Take(TTakenBatch& Batch) override;
    uint64_t Taken() const { return TakenCount.load(); }
    uint64_t HeldBack() const { return HeldCount.load(); }

private:
    std::atomic<uint64_t> TakenCount{0};
    std::atomic<uint64_t> HeldCount{0};
};

// One run: listens (or reads the capture) until StopAsked says so, the
// output fails, or the capture ends; writes the closing record (or, when
// it cannot, the account on Err); the exit code: 0 when stopped or the
// capture read, 1 when it could not start or the output failed.
struct THeadlessRun {
    TListenCommandLine Line;
    std::FILE* Out = stdout;
    std::ostream* Err = nullptr;
    std::function<bool()> StopAsked;
    // Sockets a service manager handed over, listened on in place of the port.
    std::vector<platform::SocketHandle> Handed;
    // How long the queue holds datagrams for a slow output.
    size_t MostWaiting = TQueuedOutlet::DefaultMostWaiting;
};
int RunHeadless(THeadlessRun Run);

// The sockets systemd hands this process (LISTEN_PID, LISTEN_FDS: from
// descriptor 3 on), taken once and the variables cleared so that nothing
// started later takes them too; none when there are none. False, with Why,
// when one handed over is not a datagram socket.
bool SocketsHandedOver(std::vector<platform::SocketHandle>& Sockets, std::string& Why);

}  // namespace kerrowan
