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
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/ListenCommandLine.h"
#include "net/SocketPlatform.h"
#include "receive/Outlet.h"
#include "show/JsonLines.h"

namespace kerrowan {

// Where every record goes, in order, each numbered: datagrams come a batch
// at a time from receiving's outlets into a bounded queue (past its bound
// they are counted, never waited for, unless the source can wait, as a
// capture can), are made into lines by a few threads at once, and are
// written one batch at a time, each in one flush, in the order taken. Once
// the output fails nothing more is written, and what comes is counted.
class THeadlessOutput : public TOutlet {
public:
    using TMake = std::function<std::string(uint64_t Seq)>;
    struct TOptions {
        bool Json = false;
        TJsonChoices Choices;
        size_t MostWaiting = 65536;  // datagrams
        bool WaitForRoom = false;    // the source waits rather than lose any
    };
    THeadlessOutput(std::FILE* Out, TOptions Options);
    ~THeadlessOutput() override;
    THeadlessOutput(const THeadlessOutput&) = delete;
    THeadlessOutput& operator=(const THeadlessOutput&) = delete;

    void Take(TTakenBatch& Batch) override;
    // The session's record, numbered 1 and written before every datagram,
    // which wait for it.
    void Open(const TMake& Make);
    // A record of its own (the account) after everything queued before it;
    // true once written, false when the output failed or had not taken it
    // within Ms. At most MostRecords wait at a time: past them a record is
    // not queued (an account's next record says all it would have).
    static constexpr size_t MostRecords = 16;
    bool Say(const TMake& Make, int Ms);
    // Waits until everything queued is written (or lost to a failed
    // output); false when it was not within Ms.
    bool Drain(int Ms);

    uint64_t Written() const { return WrittenCount.load(); }
    // Datagrams not written: no room in the queue, or the output failed.
    uint64_t NotWritten() const { return NotWrittenCount.load(); }
    bool Broken() const { return Failure.load(); }

private:
    // A batch of datagrams to make into lines, or a record of its own made
    // already, when it was queued (nothing of its caller's is kept).
    struct TItem {
        uint64_t Seq = 0;
        std::shared_ptr<const TTakenBatch> Batch;
        std::string Text;
        bool Made = false;
    };
    void Format();
    std::string Lines(TItem& Item) const;
    // Writes what is made, in order, while this thread is the one writing.
    void WriteReady(std::unique_lock<std::mutex>& Hold);
    void Queue(uint64_t Order, TItem Item);

    std::FILE* const Out;
    const TOptions Options;
    std::mutex Lock;
    std::condition_variable Came, Went;
    std::map<uint64_t, TItem> Items;  // by order, each until written
    std::deque<uint64_t> ToMake;
    uint64_t NextOrder = 1, NextSeq = 2;  // 0 and 1: the session's
    uint64_t NextWrite = 0;
    size_t Waiting = 0;  // datagrams queued
    size_t RecordsWaiting = 0;
    bool Writing = false;
    bool Stopping = false;
    std::atomic<uint64_t> WrittenCount{0};
    std::atomic<uint64_t> NotWrittenCount{0};
    std::atomic<bool> Failure{false};
    std::vector<std::thread> Makers;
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
    size_t MostWaiting = 65536;
};
int RunHeadless(THeadlessRun Run);

// The sockets systemd hands this process (LISTEN_PID, LISTEN_FDS: from
// descriptor 3 on), taken once and the variables cleared so that nothing
// started later takes them too; none when there are none. False, with Why,
// when one handed over is not a datagram socket.
bool SocketsHandedOver(std::vector<platform::SocketHandle>& Sockets, std::string& Why);

}  // namespace kerrowan
