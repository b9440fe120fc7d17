#include "receive/Listening.h"

#include <algorithm>

#include "snmp/Answer.h"

namespace kerrowan {
namespace {

// How many datagrams one call takes at most, and the room each may fill.
constexpr int MostAtOnce = 64;
constexpr int32_t Room = 65536;
// How long the taker waits at a time, so that Stop is heard soon.
constexpr int32_t PollMs = 100;

// How many threads read beside the taker: the cores left, within reason.
size_t ReaderCount() {
    const unsigned Cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(Cores > 2 ? Cores - 2 : 1, 1, 8);
}

}  // namespace

struct TListening::TRaw {
    std::unique_ptr<char[]> Bytes{new char[static_cast<size_t>(Room) * MostAtOnce]};  // never cleared: written, then read
    sockaddr_storage From[MostAtOnce];
    sockaddr_storage To[MostAtOnce];
    int32_t Lengths[MostAtOnce];
    int Count = 0;
    TUDPBlockSocket* Socket = nullptr;
    std::chrono::system_clock::time_point At;
    uint64_t Sequence = 0;
};

TListening::TListening(TSecurity& Security, TListeningPlace Place, std::vector<TOutlet*> Outlets)
    : Security(Security), Place(Place), Outlets(std::move(Outlets)) {}

TListening::~TListening() { Stop(); }

bool TListening::Start(TTrapAttempt& Failure) {
    if (Running()) return true;
    Receiver = std::make_unique<TTrapSNMP>();
    Receiver->Message.Port = Place.PortText();
    // An empty destination, as a press's.
    Receiver->Host.clear();
    Receiver->Security = &Security;
    if (!Receiver->Listen()) {
        Failure = TakeAttempt(*Receiver, 0, Place);
        Receiver.reset();
        return false;
    }
    Stopping = false;
    HandedOn = PassedCount = AnswerCount = 0;
    TakerDone = false;
    NextToHand = 0;
    Counting = Receiver->DropsCounted();
    Buffer = Receiver->BufferBytes;
    Six = Receiver->Bind6Error == 0;
    Started = std::chrono::system_clock::now();
    Taker = std::thread([this] { Take(); });
    for (size_t Index = ReaderCount(); Index > 0; --Index) Readers.emplace_back([this] { Read(); });
    return true;
}

void TListening::Stop() {
    if (!Running()) return;
    Stopping = true;
    FreeCame.notify_all();
    Taker.join();
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        TakerDone = true;
    }
    FilledCame.notify_all();
    for (std::thread& Reader : Readers) Reader.join();
    Readers.clear();
    Receiver.reset();
    Spare.clear();
    Made = 0;
}

uint64_t TListening::Dropped() const {
    return Receiver != nullptr ? Receiver->Dropped() : 0;
}

std::unique_ptr<TListening::TRaw> TListening::Free() {
    std::unique_lock<std::mutex> Hold(Lock);
    // Room for the readers to be a few batches behind each; past that the
    // taker waits, and the system's buffer holds what comes meanwhile.
    const size_t Most = 4 * ReaderCount() + 4;
    FreeCame.wait(Hold, [&] { return Stopping || !Spare.empty() || Made < Most; });
    if (Stopping) return nullptr;
    if (!Spare.empty()) {
        std::unique_ptr<TRaw> Raw = std::move(Spare.back());
        Spare.pop_back();
        return Raw;
    }
    ++Made;
    return std::make_unique<TRaw>();
}

void TListening::Recycle(std::unique_ptr<TRaw> Raw) {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Spare.push_back(std::move(Raw));
    }
    FreeCame.notify_one();
}

void TListening::Take() {
    TUDPBlockSocket* const Sockets[2] = {&Receiver->Socket, &Receiver->Socket6};
    uint64_t Sequence = 0;
    std::unique_ptr<TRaw> Raw;
    bool Quiet = true;
    while (!Stopping) {
        if (Raw == nullptr && (Raw = Free()) == nullptr) break;
        // Only when both sockets had nothing is there a wait.
        if (Quiet && TUDPBlockSocket::WaitForEither(*Sockets[0], *Sockets[1], PollMs) == nullptr) continue;
        Quiet = true;
        for (TUDPBlockSocket* Socket : Sockets) {
            if (Socket->LocalPort() == 0) continue;
            uint32_t Ignored = 0;
            const int Got = platform::ReceiveWaiting(Socket->Native(), Raw->Bytes.get(), Room, Raw->From, Raw->To,
                                                     Raw->Lengths, MostAtOnce, Ignored);
            if (Got <= 0) continue;
            Quiet = false;
            Raw->Count = Got;
            Raw->Socket = Socket;
            Raw->At = std::chrono::system_clock::now();
            Raw->Sequence = Sequence++;
            {
                const std::lock_guard<std::mutex> Hold(Lock);
                Filled.push_back(std::move(Raw));
            }
            FilledCame.notify_one();
            if ((Raw = Free()) == nullptr) break;
        }
    }
    if (Raw != nullptr) Recycle(std::move(Raw));
}

void TListening::Read() {
    for (;;) {
        std::unique_ptr<TRaw> Raw;
        {
            std::unique_lock<std::mutex> Hold(Lock);
            FilledCame.wait(Hold, [this] { return !Filled.empty() || TakerDone; });
            if (Filled.empty()) return;
            Raw = std::move(Filled.front());
            Filled.pop_front();
        }
        TTakenBatch Batch;
        Batch.Datagrams.reserve(static_cast<size_t>(Raw->Count));
        const platform::SocketHandle Handle = Raw->Socket->Native();
        for (int Index = 0; Index < Raw->Count; ++Index) {
            const std::string_view Bytes(Raw->Bytes.get() + static_cast<ptrdiff_t>(Index) * Room,
                                         static_cast<size_t>(std::max(Raw->Lengths[Index], 0)));
            TTaken Taken;
            Taken.At = Raw->At;
            Taken.Datagram.assign(Bytes);
            Taken.Sender = TAddress::Of(Raw->From[Index]);
            Taken.Local = Raw->Socket->LocalOf(Raw->To[Index]);
            Taken.ReceiveError = Bytes.empty() ? SmallCode(TUDPBlockSocket::ErrEmptyDatagram) : 0;
            Taken.Bind6Error = SmallCode(Receiver->Bind6Error);
            TSnmpMessage Message = DecodeMessage(Taken.Datagram);
            TSecurityOutcome Outcome;
            if (AsksAnAnswer(Message)) {
                const sockaddr_storage& From = Raw->From[Index];
                TAnswered Answered =
                    AnswerDatagram(Taken.Datagram, Message, &Security, &TReplyLimit::Shared(), Taken.Sender.Text(),
                                   [&](const std::string& Reply) {
                                       return platform::SendTo(Handle, Reply, From) == static_cast<int>(Reply.size());
                                   });
                AnswerCount += Answered.Sent ? 1 : 0;
                if (Answered.PassedOver) {
                    const bool TimeWindow = Answered.Security.Kind == TSecurityOutcome::TReply::TimeWindow;
                    (TimeWindow ? Batch.PassedOver.TimeWindow : Batch.PassedOver.Discovery)
                        .Add(Taken.Sender.Text(), Taken.Sender.Port, Answered.Sent, Answered.Limited);
                    Batch.PassedOver.BootsAtMost = Batch.PassedOver.BootsAtMost || Answered.Security.BootsAtMost;
                    ++PassedCount;
                    continue;
                }
                Taken.Acknowledged = Answered.Acknowledged;
                Taken.AnswerLimited = Answered.Limited;
                Outcome = std::move(Answered.Security);
            }
            Taken.Summary = SummaryOf(Message, Outcome);
            Taken.Rare = RareOf(std::move(Outcome), {});
            Batch.Datagrams.push_back(std::move(Taken));
        }
        const uint64_t Sequence = Raw->Sequence;
        Recycle(std::move(Raw));
        Hand(Sequence, std::move(Batch));
    }
}

void TListening::Hand(uint64_t Sequence, TTakenBatch Batch) {
    const std::lock_guard<std::mutex> Hold(Handing);
    ReadAhead.emplace(Sequence, std::move(Batch));
    // In the order taken, whichever reader read them.
    for (auto Next = ReadAhead.find(NextToHand); Next != ReadAhead.end(); Next = ReadAhead.find(NextToHand)) {
        HandedOn += Next->second.Datagrams.size();
        for (TOutlet* Outlet : Outlets) Outlet->Take(Next->second);
        ReadAhead.erase(Next);
        ++NextToHand;
    }
}

}  // namespace kerrowan
