#include "snmp/Taken.h"

#include <cstdint>

namespace kerrowan {

const TSecurityOutcome& TTaken::Security() const {
    static const TSecurityOutcome NotChecked;
    return Rare != nullptr ? Rare->Security : NotChecked;
}

std::shared_ptr<const TTaken::TRare> RareOf(TSecurityOutcome&& Security, TPassedOver&& PassedOver) {
    if (!Security.Checked && PassedOver.Empty()) return nullptr;
    auto Rare = std::make_shared<TTaken::TRare>();
    Rare->Security = std::move(Security);
    Rare->Security.Reply.clear();  // what went back is not shown
    Rare->PassedOver = std::move(PassedOver);
    return Rare;
}

int16_t SmallCode(int32_t Code) { return Code >= INT16_MIN && Code <= INT16_MAX ? static_cast<int16_t>(Code) : INT16_MIN; }

void Summarize(TTaken& Taken) { Taken.Summary = Summarize(Taken.Datagram, Taken.Security()); }

}  // namespace kerrowan
