#include "snmp/SNMPTrap.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "asn1/ASN1Util.h"
#include "base/Hex.h"
#include "snmp/Answer.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {
namespace {

constexpr size_t TypicalBindings = 4;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads an item whose value is taken as a number: straight from the item
// when it is a number anyway, otherwise by reading its text back.
int32_t ReadIntItem(int32_t& ReadPos, std::string_view Data, int32_t Default, std::string& Scratch) {
    const TBerItem Item = ReadBerItemView(ReadPos, Data);
    int32_t Value = 0;
    if (BerItemNumber(Item, Value)) return Value;
    RenderBerItem(Item, Scratch);
    return ParseIntDef(Scratch, Default);
}

void ReadTextItem(int32_t& ReadPos, std::string_view Data, std::string& Value) {
    RenderBerItem(ReadBerItemView(ReadPos, Data), Value);
}

}  // namespace

void TTrapPDU::Reset() {
    Bindings.clear();
    // Their lengths known as the program is built, not counted each time.
    Port.assign(std::string_view(DefaultPort));
    Version = 0;
    PduType = DefaultPduType;
    Community.assign(std::string_view(DefaultCommunity));
}

void TTrapPDU::AddBinding(const std::string& ObjectId, const std::string& Value, int32_t ValueTag) {
    Bindings.push_back(TSNMPMib{ObjectId, Value, ValueTag});
}

bool TTrapPDU::Parse() {
    Reset();
    if (Packet.size() < 2 || !(static_cast<uint8_t>(Packet[0]) & 0x20)) return false;
    const std::string_view Data = Packet;
    std::string Scratch;
    int32_t ReadPos = 2;
    const int32_t OuterLength = ReadBerLength(ReadPos, Packet);
    Version = ReadIntItem(ReadPos, Data, 0, Scratch);
    ReadTextItem(ReadPos, Data, Community);
    PduType = ReadIntItem(ReadPos, Data, DefaultPduType, Scratch);
    // The enterprise and the binding names mostly share their first arcs.
    TOidTextCache Oids;
    Oids.Render(ReadBerItemView(ReadPos, Data), Enterprise, {});
    ReadTextItem(ReadPos, Data, AgentAddress);
    GenericTrap = ReadIntItem(ReadPos, Data, 0, Scratch);
    SpecificTrap = ReadIntItem(ReadPos, Data, 0, Scratch);
    TimeStamp = ReadIntItem(ReadPos, Data, 0, Scratch);
    ReadBerItemView(ReadPos, Data);  // the variable-bindings header
    // Room for the handful of bindings most traps carry, grown only beyond that.
    if (OuterLength > ReadPos) Bindings.reserve(TypicalBindings);
    // The bound is the outer length itself, compared with a position counted
    // from the start of the datagram. A truncated datagram stops moving the
    // read position before reaching it, so a pass that does not move ends
    // the loop and adds nothing.
    while (OuterLength > ReadPos) {
        const int32_t PassStart = ReadPos;
        ReadBerItemView(ReadPos, Data);  // the binding's header
        TSNMPMib& Binding = Bindings.emplace_back();
        Oids.Render(ReadBerItemView(ReadPos, Data), Binding.ObjectId,
                    Bindings.size() > 1 ? std::string_view(Bindings[Bindings.size() - 2].ObjectId) : Enterprise);
        const TBerItem Value = ReadBerItemView(ReadPos, Data);
        Binding.ValueTag = Value.Tag;
        RenderBerItem(Value, Binding.Value);
        if (ReadPos == PassStart) {
            Bindings.pop_back();
            break;
        }
    }
    return true;
}

int32_t ParseIntDef(const std::string& Text, int32_t Default) {
    size_t Pos = 0;
    const size_t Size = Text.size();
    while (Pos < Size && Text[Pos] == ' ') ++Pos;
    bool Negative = false;
    if (Pos < Size && (Text[Pos] == '+' || Text[Pos] == '-')) Negative = Text[Pos++] == '-';
    const auto At = [&](size_t Index) { return Index < Size ? Text[Index] : '\0'; };
    bool Hex = false;
    if (At(Pos) == '$' || At(Pos) == 'x' || At(Pos) == 'X') {
        Hex = true;
        Pos += 1;
    } else if (At(Pos) == '0' && (At(Pos + 1) == 'x' || At(Pos + 1) == 'X')) {
        Hex = true;
        Pos += 2;
    }
    if (Pos >= Size) return Default;
    uint32_t Magnitude = 0;
    if (Hex) {
        for (; Pos < Size; ++Pos) {
            const int Digit = HexDigitValue(Text[Pos]);
            if (Digit < 0 || Magnitude > 0x0FFFFFFFu) return Default;
            Magnitude = (Magnitude << 4) | static_cast<uint32_t>(Digit);
        }
    } else {
        // 2147483648 is allowed through here only to become -2147483648.
        const uint32_t Limit = Negative ? 0x80000000u : 0x7FFFFFFFu;
        for (; Pos < Size; ++Pos) {
            if (!IsDigit(Text[Pos])) return Default;
            const uint32_t Digit = static_cast<uint32_t>(Text[Pos] - '0');
            if (Magnitude > (Limit - Digit) / 10) return Default;
            Magnitude = Magnitude * 10 + Digit;
        }
    }
    return static_cast<int32_t>(Negative ? 0u - Magnitude : Magnitude);
}

TTrapSNMP::TTrapSNMP() {
    Socket.OpenSocket();
    Socket6.OpenSocket(AF_INET6);
}

int32_t TTrapSNMP::WaitForTrap() {
    if (!Listen() || !ReceiveNext(TimeoutMs)) return 0;
    return Message.Parse() ? 1 : 0;
}

bool TTrapSNMP::Listen() {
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

void DescribeReceive(TTrapSNMP& Receiver, TFetchDetails& Details) {
    Details.BindError = Receiver.BindError;
    Details.Bind6Error = Receiver.Bind6Error;
    Details.ReceiveError = Receiver.BindError != 0 ? 0 : Receiver.ReceiveError;
    Details.Packet = std::move(Receiver.Message.Packet);
    Details.SenderAddress = Receiver.From->SenderAddress();
    Details.SenderPort = Receiver.From->SenderPort();
    Details.Local = Receiver.From->Local();
    Details.Acknowledged = Receiver.Acknowledged;
    Details.AnswerLimited = Receiver.AnswerLimited;
    Details.Security = std::move(Receiver.SecurityOutcome);
    Details.PassedOver = std::move(Receiver.PassedOver);
}

void CopyTrap(const TTrapPDU& Message, std::string& Source, std::string& Enterprise, std::string& Community,
              int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names, TStringList& Values) {
    Source = Message.AgentAddress;
    Enterprise = Message.Enterprise;
    Community = Message.Community;
    Generic = Message.GenericTrap;
    Specific = Message.SpecificTrap;
    Seconds = Message.TimeStamp;
    Names.Clear();
    Values.Clear();
    for (const TSNMPMib& Binding : Message.Bindings) {
        Names.Add(Binding.ObjectId);
        Values.Add(Binding.Value);
    }
}

int32_t FetchTrap(std::string& Dest, std::string& Source, std::string& Enterprise, std::string& Community,
                  int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names,
                  TStringList& Values, TFetchDetails* Details, TSecurity* Security) {
    TTrapSNMP Receiver;
    Receiver.Host = Dest;
    Receiver.Security = Security;
    const int32_t Result = Receiver.WaitForTrap();
    if (Result != 0) {
        Dest = Receiver.Host;
        CopyTrap(Receiver.Message, Source, Enterprise, Community, Generic, Specific, Seconds, Names, Values);
    }
    // The receiver goes with this call; its datagram is handed on, not copied.
    if (Details != nullptr) DescribeReceive(Receiver, *Details);
    return Result;
}

}  // namespace kerrowan
