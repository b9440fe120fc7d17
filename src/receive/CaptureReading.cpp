/*
 * Start opens the file and launches one worker, which pulls packets from the reader, passes each
 * through TakenOf and calls the outlets from its own thread. The atomics Busy, Stopping and Read
 * carry state between the worker and its owner. Result is filled under Lock before Busy falls, and
 * Finish collects it.
 */
#include "receive/CaptureReading.h"

#include <memory>

#include "capture/CaptureInput.h"
#include "snmp/Answer.h"
#include "snmp/SnmpMessage.h"
#include "snmp/Summary.h"

namespace kerrowan {
namespace {

// A captured datagram as a taken one: decoded, its security checked as a
// received one's is, and whatever that would have answered left unsent.
TTaken TakenOf(const TCapturedPacket& Packet, TSecurity& Security) {
    TTaken Taken = TakenDatagram(Packet.Datagram, Packet.From, Packet.To, Packet.When);
    TSnmpMessage Message = DecodeMessage(Taken.Datagram);
    TSecurityOutcome Outcome;
    if (Message.HasVersion && Message.Version == 3) {
        Outcome = Security.Process(Taken.Datagram, Message);
        Outcome.Kind = TSecurityOutcome::TReply::None;
        Outcome.Reply.clear();
        Outcome.ReplyWords.clear();
        Outcome.KeepListening = false;
    }
    SummarizeAs(Taken, Message, std::move(Outcome));
    return Taken;
}

}  // namespace

TCaptureReading::TCaptureReading(TSecurity& Security, std::vector<TOutlet*> Outlets)
    : Security(Security), Outlets(std::move(Outlets)) {}

TCaptureReading::~TCaptureReading() { Stop(); }

bool TCaptureReading::Start(const std::filesystem::path& Path, uint16_t Port, std::string& Why) {
    if (Busy.load()) {
        Why = "another capture is being read";
        return false;
    }
    // A worker that has ended stays joinable until joined, and assigning a new thread over it
    // would terminate the program.
    if (Worker.joinable()) Worker.join();
    // Opened here, so that what cannot be read is said at once.
    auto Input = std::make_shared<TCaptureInput>();
    if (!Input->Open(Path, Why)) return false;
    Bytes = Input->Size();
    ForPort = Port;
    Read = 0;
    Stopping = false;
    Result = {};
    Started = true;
    // Set before the thread exists, so that it can't overwrite the worker's own clearing at the
    // end.
    Busy = true;
    Worker = std::thread([this, Input] {
        TCaptureReader Reader([&](char* Into, size_t Most) { return Input->Read(Into, Most); }, ForPort);
        TCapturedPacket Packet;
        TTakenBatch Batch;
        const auto HandOn = [&] {
            for (TOutlet* Outlet : Outlets) Outlet->Take(Batch);
            Batch = {};
        };
        bool More = true;
        while (More && !Stopping.load()) {
            More = Reader.Next(Packet);
            if (More) Batch.Datagrams.push_back(TakenOf(Packet, Security));
            // Read to the end, 600 datagrams go out as 256, 256 and 88, the last once Next finds
            // no more.
            if (Batch.Datagrams.size() >= BatchSize || (!More && !Batch.Datagrams.empty())) HandOn();
            Read = Reader.Offset();
        }
        // Something is left here only when Stopping ended the loop with a batch part filled.
        if (!Batch.Datagrams.empty()) HandOn();
        {
            const std::lock_guard<std::mutex> Hold(Lock);
            Result.Account = Reader.Account();
            Result.Stopped = More;
            Result.ReadError = Input->Error();
        }
        Busy = false;
    });
    return true;
}

void TCaptureReading::Stop() {
    // Checked before each packet, so the worker finishes the current one first. Started stays set,
    // so Finish can still collect the Result.
    Stopping = true;
    if (Worker.joinable()) Worker.join();
}

TCaptureReading::TResult TCaptureReading::Finish() {
    // Stopping is not set here: called early, this waits for the reading to end by itself.
    if (Worker.joinable()) Worker.join();
    Started = false;
    const std::lock_guard<std::mutex> Hold(Lock);
    return Result;
}

}  // namespace kerrowan
