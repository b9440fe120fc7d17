/*
 * Waits for one datagram, then gathers those that follow it closely, and gives them to the outlets
 * in batches. The first goes alone, before OnFirst is called; later ones collect in a batch that
 * is handed on when it reaches 64 and once more at the end. Both forms of TakenOf turn what was
 * received into the summarized form that outlets take.
 */
#include "receive/Press.h"

#include <algorithm>
#include <chrono>

namespace kerrowan {
namespace {

// Hands Batch on, as far as it came.
void HandOn(const std::vector<TOutlet*>& Outlets, TTakenBatch& Batch) {
    if (Batch.Datagrams.empty() && Batch.PassedOver.Empty()) return;
    // Every outlet gets the same batch in list order, so what an earlier one writes into it, the
    // later ones see.
    for (TOutlet* Outlet : Outlets) Outlet->Take(Batch);
    Batch = {};
}

}  // namespace

TTaken TakenOf(TTrapSNMP& Receiver) {
    TTaken Taken;
    Taken.At = std::chrono::system_clock::now();
    Taken.Datagram = std::move(Receiver.Message.Packet);
    Taken.Sender = Receiver.From->Sender();
    Taken.Local = Receiver.From->Local();
    Taken.ReceiveError = SmallCode(Receiver.ReceiveError);
    Taken.Bind6Error = SmallCode(Receiver.Bind6Error);
    Taken.Acknowledged = Receiver.Acknowledged;
    Taken.AnswerLimited = Receiver.AnswerLimited;
    Taken.Rare = RareOf(std::move(Receiver.SecurityOutcome), std::move(Receiver.PassedOver));
    Summarize(Taken);
    return Taken;
}

TTaken TakenOf(const TTrapAttempt& Attempt) {
    // A copy to move from: Attempt keeps its own packet, which OnFirst and the caller still get.
    TFetchDetails Details = Attempt.Details;
    TTaken Taken;
    Taken.At = Attempt.ReceivedAt;
    Taken.Datagram = std::move(Details.Packet);
    Taken.Sender = TAddress::FromText(Details.SenderAddress, Details.SenderPort);
    Taken.Local = Details.Local;
    Taken.ReceiveError = SmallCode(Details.ReceiveError);
    Taken.Bind6Error = SmallCode(Details.Bind6Error);
    Taken.Acknowledged = Details.Acknowledged;
    Taken.AnswerLimited = Details.AnswerLimited;
    Taken.Rare = RareOf(std::move(Details.Security), std::move(Details.PassedOver));
    Summarize(Taken);
    return Taken;
}

TTrapAttempt Press(const TListeningPlace& Place, TSecurity* Security, const std::vector<TOutlet*>& Outlets,
                   const std::function<void(const TTrapAttempt&)>& OnFirst) {
    // Taken before the wait, so that the whole press keeps to WaitMs: with 1000, a datagram at 900
    // ms leaves 100 ms for more, not AfterFirstMs.
    const auto Started = std::chrono::steady_clock::now();
    TTrapSNMP Receiver;
    // An empty destination, as every window's button passes it.
    Receiver.Host.clear();
    Receiver.Security = Security;
    Receiver.Message.Port = Place.PortText();
    Receiver.TimeoutMs = Place.WaitMs;
    const int32_t Result = Receiver.WaitForTrap();
    const bool Came = Receiver.BindError == 0 && Receiver.ReceiveError == 0;
    TTrapAttempt Attempt = TakeAttempt(Receiver, Result, Place);
    // Without a datagram no outlet is called, nor is OnFirst.
    if (!Came) return Attempt;
    TTakenBatch Batch;
    Batch.Datagrams.push_back(TakenOf(Attempt));
    HandOn(Outlets, Batch);
    if (OnFirst) OnFirst(Attempt);
    // What came right after it, handed on a few at a time as it comes.
    Attempt.Details.MoreDatagrams = Receiver.TakeUntil(
        std::min(Started + std::chrono::milliseconds(Place.WaitMs),
                 std::chrono::steady_clock::now() + std::chrono::milliseconds(AfterFirstMs)),
        [&](TTrapSNMP& Taken) {
            Batch.Datagrams.push_back(TakenOf(Taken));
            if (Batch.Datagrams.size() >= 64) HandOn(Outlets, Batch);
        },
        Attempt.Details.MorePassedOver);
    // The last ones, fewer than 64; HandOn does nothing when there are none.
    HandOn(Outlets, Batch);
    return Attempt;
}

}  // namespace kerrowan
