#include "snmp/PassedOver.h"

namespace kerrowan {

void TPassedOverCount::Add(const std::string& Address, uint16_t Port, bool Sent, bool WasLimited) {
    ++Count;
    Answered += Sent ? 1 : 0;
    Limited += WasLimited ? 1 : 0;
    LastAddress = Address;
    LastPort = Port;
}

void TPassedOverCount::Add(const TPassedOverCount& Later) {
    if (Later.Count == 0) return;
    Count += Later.Count;
    Answered += Later.Answered;
    Limited += Later.Limited;
    LastAddress = Later.LastAddress;
    LastPort = Later.LastPort;
}

void TPassedOver::Add(const TPassedOver& Later) {
    Discovery.Add(Later.Discovery);
    TimeWindow.Add(Later.TimeWindow);
    BootsAtMost = BootsAtMost || Later.BootsAtMost;
}

}  // namespace kerrowan
