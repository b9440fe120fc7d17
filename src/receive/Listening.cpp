#include "receive/Listening.h"

#include <algorithm>
#include <utility>

#include "snmp/Answer.h"

namespace kerrowan {
namespace {

// How many datagrams one call takes at most, and the room each may fill.
constexpr int MostAtOnce = 64;
constexpr int32_t Room = 65536;
// How long the taker waits at a time, so that Stop is heard soon.
constexpr int32_t PollMs = 100;

// How many threads take from the port under a storm: one in three of the
// cores, up to four; and how many read beside them: the cores left, within
// reason.
// Asked of the system once: the count is read from a file each time.
size_t Cores() {
    static const size_t Count = std::max(1u, std::thread::hardware_concurrency());
    return Count;
}
size_t TakerCount() { return std::clamp<size_t>(Cores() / 3, 1, 4); }
size_t ReaderCount() { return std::clamp<size_t>(Cores() > TakerCount() + 1 ? Cores() - TakerCount() - 1 : 1, 1, 8); }
// Whole batches in a row from one socket before more share the port.
constexpr int FullBeforeWidening = 8;
// How many batches may be taken and not yet handed on.
size_t MostAhead() { return 4 * ReaderCount() + 4; }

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
    Receiver->Shareable = true;
    Receiver->Handed = std::exchange(Handed, {});
    if (!Receiver->Listen()) {
        Failure = TakeAttempt(*Receiver, 0, Place);
        Receiver.reset();
        return false;
    }
    // Sockets handed over say the port they were bound to.
    for (const TUDPBlockSocket* Bound : {&Receiver->Socket6, &Receiver->Socket})
        if (Bound->LocalPort() != 0) Place.Port = Bound->LocalPort();
    Stopping = false;
    HandedOn = PassedCount = AnswerCount = 0;
    DroppedAtStop = 0;
    Sequence = 0;
    TakerDone = false;
    NextToHand = 0;
    Counting = Receiver->DropsCounted();
    Buffer = Receiver->BufferBytes;
    Six = Receiver->Bind6Error == 0;
    Started = std::chrono::system_clock::now();
    Twins.reserve(TakerCount());
    Taker = std::thread([this] { Take({&Receiver->Socket, &Receiver->Socket6}, true); });
    for (size_t Index = ReaderCount(); Index > 0; --Index) Readers.emplace_back([this] { Read(); });
    return true;
}

void TListening::Stop() {
    if (!Running()) return;
    Stopping = true;
    // The system's count, while the sockets are still there to ask.
    DroppedAtStop = Receiver->Dropped();
    FreeCame.notify_all();
    // The first taker first: it is the one that starts the others.
    Taker.join();
    for (std::thread& Other : Others) Other.join();
    Others.clear();
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        TakerDone = true;
    }
    FilledCame.notify_all();
    for (std::thread& Reader : Readers) Reader.join();
    Readers.clear();
    for (const std::unique_ptr<TUDPBlockSocket>& Twin : Twins) DroppedAtStop += Twin->Dropped();
    TwinsMade = 0;
    Twins.clear();
    Receiver.reset();
    Spare.clear();
    Made = 0;
}

uint64_t TListening::Dropped() const {
    if (Receiver == nullptr || Stopping) return DroppedAtStop.load();
    uint64_t Count = Receiver->Dropped();
    // No lock: the twins are made in room kept for them, and counted here
    // only once made.
    const size_t Made = TwinsMade.load(std::memory_order_acquire);
    for (size_t Index = 0; Index < Made; ++Index) Count += Twins[Index]->Dropped();
    return Count;
}

std::unique_ptr<TListening::TRaw> TListening::Free() {
    std::unique_lock<std::mutex> Hold(Lock);
    // Room for the readers to be a few batches behind each; past that the
    // taker waits, and the system's buffer holds what comes meanwhile.
    FreeCame.wait(Hold, [&] { return Stopping || !Spare.empty() || Made < MostAhead(); });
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

void TListening::Take(std::vector<TUDPBlockSocket*> Sockets, bool First) {
    if (Sockets.size() == 1) Sockets.push_back(Sockets.front());
    std::unique_ptr<TRaw> Raw;
    // A socket is read again at once while it fills whole batches; only when
    // neither does is the system asked which is readable, and only that one
    // read: no call comes back empty under a flood.
    bool Ready[2] = {false, false};
    // Whole batches in a row from the first socket: a storm one taker may
    // not keep up with. Once widened, the first taker empties what came
    // before the others joined before they start.
    int Full = 0;
    bool Tried = false, Widened = false, OthersStarted = false;
    while (!Stopping) {
        if (Raw == nullptr && (Raw = Free()) == nullptr) break;
        if (!Ready[0] && !Ready[1]) {
            const TUDPBlockSocket* Readable = TUDPBlockSocket::WaitForEither(*Sockets[0], *Sockets[1], PollMs);
            if (Readable == nullptr) continue;
            Ready[Readable == Sockets[0] ? 0 : 1] = true;
        }
        for (int Which = 0; Which < 2; ++Which) {
            TUDPBlockSocket* Socket = Sockets[Which];
            if (!Ready[Which] || Socket->LocalPort() == 0) continue;
            const int Got = platform::ReceiveWaiting(Socket->Native(), Raw->Bytes.get(), Room, Raw->From, Raw->To,
                                                     Raw->Lengths, MostAtOnce);
            Ready[Which] = Got == MostAtOnce;
            bool StartThem = false;
            if (First && Which == 0) {
                Full = Got == MostAtOnce ? Full + 1 : 0;
                if (!Tried && Full >= FullBeforeWidening) {
                    Tried = true;
                    Widened = Widen();
                }
                // Each sender's datagrams that came before the others joined
                // are all taken now: the others start once this last batch
                // of them is numbered, before any of their later ones.
                StartThem = Widened && !OthersStarted && Got < MostAtOnce;
            }
            if (Got > 0) {
                Raw->Count = Got;
                Raw->Socket = Socket;
                Raw->At = std::chrono::system_clock::now();
                {
                    // Numbered in the order taken, whichever taker took it.
                    const std::lock_guard<std::mutex> Hold(Lock);
                    Raw->Sequence = Sequence++;
                    Filled.push_back(std::move(Raw));
                }
                FilledCame.notify_one();
            }
            if (StartThem) {
                StartOthers();
                OthersStarted = true;
            }
            if (Got > 0 && (Raw = Free()) == nullptr) break;
        }
    }
    if (Raw != nullptr) Recycle(std::move(Raw));
    // Started only now, the others are stopped as they would have been.
    if (Widened && !OthersStarted) StartOthers();
}

bool TListening::Widen() {
    // Everything to the first socket while the others join, then spread
    // once, by sender: a sender's datagrams that came before are all in the
    // first socket, taken before any taker of the others starts.
    const platform::SocketHandle First = Receiver->Socket.Native();
    if (TakerCount() < 2 || !platform::SteerShared(First, 1)) return false;
    for (size_t Index = 1; Index < TakerCount(); ++Index) {
        auto Twin = std::make_unique<TUDPBlockSocket>();
        if (!Twin->JoinShare(Receiver->Socket)) break;
        Twin->PrepareForFlood();
        Twins.push_back(std::move(Twin));
        TwinsMade.store(Twins.size(), std::memory_order_release);
    }
    return !Twins.empty() && platform::SteerShared(First, static_cast<uint32_t>(1 + Twins.size()));
}

void TListening::StartOthers() {
    // Only the first taker changes these, and Stop looks at them only once
    // it has ended.
    for (const std::unique_ptr<TUDPBlockSocket>& Twin : Twins)
        Others.emplace_back([this, Socket = Twin.get()] { Take({Socket}, false); });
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
            TTaken Taken = TakenDatagram(Bytes, TAddress::Of(Raw->From[Index]), Raw->Socket->LocalOf(Raw->To[Index]), Raw->At);
            Taken.Bind6Error = SmallCode(Receiver->Bind6Error);
            TSnmpMessage Message = DecodeMessage(Taken.Datagram);
            TSecurityOutcome Outcome;
            if (AsksAnAnswer(Message)) {
                const sockaddr_storage& From = Raw->From[Index];
                TAnswered Answered =
                    AnswerDatagram(Taken.Datagram, Message, &Security, &TReplyLimit::Shared(), [&] { return Taken.Sender.Text(); },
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
            SummarizeAs(Taken, Message, std::move(Outcome));
            Batch.Datagrams.push_back(std::move(Taken));
        }
        const uint64_t Sequence = Raw->Sequence;
        Recycle(std::move(Raw));
        Hand(Sequence, std::move(Batch));
        DropSpent();
    }
}

void TListening::Hand(uint64_t Sequence, TTakenBatch Batch) {
    std::unique_lock<std::mutex> Hold(Handing);
    // A reader never far ahead of what is handed on: what waits here is
    // bounded as the batches being read are.
    HandedCame.wait(Hold, [&] { return Sequence < NextToHand + MostAhead(); });
    ReadAhead.emplace(Sequence, std::move(Batch));
    // One reader hands on at a time, in the order taken, whichever reader
    // read them; the others go back to reading meanwhile.
    if (HandingOn) return;
    HandingOn = true;
    for (auto Next = ReadAhead.find(NextToHand); Next != ReadAhead.end(); Next = ReadAhead.find(NextToHand)) {
        TTakenBatch Ready = std::move(Next->second);
        ReadAhead.erase(Next);
        Hold.unlock();
        for (TOutlet* Outlet : Outlets) Outlet->Take(Ready);
        // Counted once every outlet has it: what Received says is there.
        HandedOn += Ready.Datagrams.size();
        Hold.lock();
        // Dropped by a reader, beside the others, not here one at a time.
        Spent.push_back(std::move(Ready));
        ++NextToHand;
        HandedCame.notify_all();
    }
    HandingOn = false;
}

void TListening::DropSpent() {
    std::vector<TTakenBatch> Dropping;
    {
        const std::lock_guard<std::mutex> Hold(Handing);
        Dropping.swap(Spent);
    }
}

}  // namespace kerrowan
