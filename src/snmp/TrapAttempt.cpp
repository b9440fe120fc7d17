#include "snmp/TrapAttempt.h"

#include <algorithm>

namespace kerrowan {

TTrapAttempt TakeAttempt(TTrapSNMP& Receiver, int32_t Result) {
    TTrapAttempt Attempt;
    Attempt.Result = Result;
    if (Result != 0) {
        Attempt.Dest = Receiver.Host;
        CopyTrap(Receiver.Message, Attempt.Source, Attempt.Enterprise, Attempt.Community, Attempt.Generic,
                 Attempt.Specific, Attempt.Seconds, Attempt.Names, Attempt.Values);
    }
    DescribeReceive(Receiver, Attempt.Details);
    Attempt.ReceivedAt = std::chrono::system_clock::now();
    if (Attempt.Details.BindError != 0)
        Attempt.BindFailure = ExplainBindFailure(Attempt.Details.BindError,
                                                 static_cast<uint16_t>(std::stoi(Receiver.Message.Port)));
    return Attempt;
}

TTrapAttempt FetchAttempt(TSecurity* Security, const std::function<void(const TTrapAttempt&)>& OnFirst,
                          const std::function<void(TTrapSNMP&)>& OnMore, const std::string& Port, int32_t WaitMs) {
    const auto Started = std::chrono::steady_clock::now();
    TTrapSNMP Receiver;
    // An empty destination, as every window's button passes it.
    Receiver.Host.clear();
    Receiver.Security = Security;
    Receiver.Message.Port = Port;
    Receiver.TimeoutMs = WaitMs;
    const int32_t Result = Receiver.WaitForTrap();
    const bool Came = Receiver.BindError == 0 && Receiver.ReceiveError == 0;
    TTrapAttempt Attempt = TakeAttempt(Receiver, Result);
    if (Came && OnFirst) {
        OnFirst(Attempt);
        Attempt.Details.MoreDatagrams = Receiver.TakeUntil(
            std::min(Started + std::chrono::milliseconds(WaitMs),
                     std::chrono::steady_clock::now() + std::chrono::milliseconds(AfterFirstMs)),
            [&OnMore](TTrapSNMP& Taken) {
                if (OnMore) OnMore(Taken);
            },
            Attempt.Details.MorePassedOver);
    }
    return Attempt;
}

}  // namespace kerrowan
