/*
 * Builds the record kept for each datagram: TakenDatagram fills in the bytes and addresses, then
 * Summarize or SummarizeAs adds the summary, the latter also storing the security outcome.
 */
#include "snmp/Taken.h"

#include <cstdint>

#include "net/BlockSocket.h"

namespace kerrowan {

const TSecurityOutcome& TTaken::Security() const {
    // One shared default outcome stands in when Rare is null, so callers always get a valid
    // reference.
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

// INT16_MIN marks a code that does not fit: 40000 becomes -32768 rather than wrapping to -25536.
int16_t SmallCode(int32_t Code) { return Code >= INT16_MIN && Code <= INT16_MAX ? static_cast<int16_t>(Code) : INT16_MIN; }

void Summarize(TTaken& Taken) { Taken.Summary = Summarize(Taken.Datagram, Taken.Security()); }

TTaken TakenDatagram(std::string_view Bytes, const TAddress& Sender, const TAddress& Local,
                     std::chrono::system_clock::time_point At) {
    TTaken Taken;
    Taken.At = At;
    Taken.Datagram.assign(Bytes);
    Taken.Sender = Sender;
    Taken.Local = Local;
    Taken.ReceiveError = Bytes.empty() ? SmallCode(TUDPBlockSocket::ErrEmptyDatagram) : 0;
    return Taken;
}

void SummarizeAs(TTaken& Taken, const TSnmpMessage& Message, TSecurityOutcome&& Outcome) {
    // The summary reads Outcome, so it is made before the next line moves Outcome away.
    Taken.Summary = SummaryOf(Message, Outcome);
    Taken.Rare = RareOf(std::move(Outcome), {});
}

}  // namespace kerrowan
