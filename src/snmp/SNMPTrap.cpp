#include "snmp/SNMPTrap.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "snmp/Answer.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

TTrapSNMP::TTrapSNMP() {
    Socket.OpenSocket();
    Socket6.OpenSocket(AF_INET6);
}

int32_t TTrapSNMP::WaitForTrap() {
    if (!Listen() || !ReceiveNext(TimeoutMs)) return 0;
    return Message.Parse() ? 1 : 0;
}

bool TTrapSNMP::Listen() {
    if (!Handed.empty()) return TakeHanded();
    if (Shareable) Socket.BindShareable(BindAddress, Message.Port);
    else Socket.BindLocal(BindAddress, Message.Port);
    // Without the right to listen on the trap port, the port helper binds it.
    if (Socket.ErrorCode() == TUDPBlockSocket::ErrAccessDenied && Message.Port == TTrapPDU::DefaultPort) {
        Socket.BindThroughHelper(&Socket6);
    } else if (Socket.ErrorCode() == 0) {
        Socket6.BindLocal("::", Message.Port);
    }
    BindError = Socket.ErrorCode();
    Bind6Error = Socket6.ErrorCode();
    if (BindError == 0) {
        BufferBytes = Socket.PrepareForFlood();
        if (Bind6Error == 0) Socket6.PrepareForFlood();
    }
    return BindError == 0;
}

bool TTrapSNMP::TakeHanded() {
    for (const platform::SocketHandle Given : Handed)
        (TUDPBlockSocket::FamilyOf(Given) == AF_INET6 ? Socket6 : Socket).Adopt(Given);
    Handed.clear();
    // Either socket alone will do; the one missing is said as IPv6's is.
    const bool Four = Socket.LocalPort() != 0, Six = Socket6.LocalPort() != 0;
    BindError = Four || Six ? 0 : TUDPBlockSocket::ErrAddressNotFound;
    Bind6Error = Six ? 0 : platform::FamilyUnsupported;
    if (Four) BufferBytes = Socket.PrepareForFlood();
    if (Six) BufferBytes = std::max(BufferBytes, Socket6.PrepareForFlood());
    return BindError == 0;
}

bool TTrapSNMP::TakeWaiting() {
    if (Queued.empty()) {
        for (TUDPBlockSocket* Ready : {&Socket, &Socket6}) {
            Batch.clear();
            Ready->ReceiveWaiting(Batch, 64);
            for (TUDPBlockSocket::TTaken& Taken : Batch) Queued.emplace_back(Ready, std::move(Taken));
        }
    }
    if (Queued.empty()) return false;
    From = Queued.front().first;
    From->Took(Queued.front().second);
    Message.Packet = std::move(Queued.front().second.Bytes);
    Queued.pop_front();
    ReceiveError = From->ErrorCode();
    return true;
}

bool TTrapSNMP::ReceiveNext(int32_t WaitMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(WaitMs);
    Acknowledged = false;
    AnswerLimited = false;
    PassedOver = {};
    for (int32_t Left = WaitMs;;) {
        if (!TakeWaiting()) {
            From = TUDPBlockSocket::WaitForEither(Socket, Socket6, Left);
            if (From == nullptr) {
                From = &Socket;
                ReceiveError = TUDPBlockSocket::ErrTimedOut;
                Message.Packet.clear();
                return false;
            }
            // Readable, yet nothing taken (a datagram the system let go
            // meanwhile): taken the plain way, which says why.
            if (!TakeWaiting()) {
                Message.Packet = From->ReceivePacket(0);
                ReceiveError = From->ErrorCode();
            }
        }
        if (ReceiveError != 0 || !Answer()) return ReceiveError == 0;
        const auto Rest = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        Left = static_cast<int32_t>(std::max<decltype(Rest)>(Rest, 0));
    }
}

uint32_t TTrapSNMP::TakeUntil(std::chrono::steady_clock::time_point Deadline, const std::function<void(TTrapSNMP&)>& Each,
                              TPassedOver& Passed) {
    uint32_t Count = 0;
    for (;;) {
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
        // Past the deadline, only what was already read from the system.
        if (Left <= 0 && Queued.empty()) return Count;
        const bool Came = ReceiveNext(static_cast<int32_t>(std::max<decltype(Left)>(Left, 0))) ||
                          ReceiveError != TUDPBlockSocket::ErrTimedOut;
        // What was passed over before a datagram goes with it; after the last, here.
        if (!Came) {
            Passed.Add(PassedOver);
            return Count;
        }
        ++Count;
        Each(*this);
    }
}

bool TTrapSNMP::Answer() {
    SecurityOutcome = {};
    // Most datagrams ask nothing, and are not decoded here.
    if (!MayAskAnAnswer(Message.Packet)) return false;
    TSnmpMessage Decoded = DecodeMessage(Message.Packet);
    TAnswered Answered = AnswerDatagram(
        Message.Packet, Decoded, Security, Replies, [this] { return From->SenderAddress(); },
        [this](const std::string& Reply) { return From->SendToSender(Reply); });
    Replied += Answered.Sent ? 1 : 0;
    SecurityOutcome = std::move(Answered.Security);
    AnswerLimited = Answered.Limited;
    if (!Answered.PassedOver) {
        Acknowledged = Answered.Acknowledged;
        return false;
    }
    TPassedOverCount& Tally =
        SecurityOutcome.Kind == TSecurityOutcome::TReply::TimeWindow ? PassedOver.TimeWindow : PassedOver.Discovery;
    Tally.Add(From->SenderAddress(), From->SenderPort(), Answered.Sent, AnswerLimited);
    PassedOver.BootsAtMost = PassedOver.BootsAtMost || SecurityOutcome.BootsAtMost;
    AnswerLimited = false;
    return true;
}

}  // namespace kerrowan
