#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "net/SocketPlatform.h"

namespace kerrowan::test {

std::string Hex(std::string_view Pairs) {
    std::string Bytes;
    int High = -1;
    for (const char C : Pairs) {
        if (C == ' ' || C == '\n') continue;
        const int Digit = C >= '0' && C <= '9' ? C - '0'
                        : C >= 'a' && C <= 'f' ? C - 'a' + 10
                        : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                               : -1;
        if (Digit < 0) throw std::invalid_argument("not a hex digit in test data");
        if (High < 0) {
            High = Digit;
        } else {
            Bytes += static_cast<char>(High * 16 + Digit);
            High = -1;
        }
    }
    if (High >= 0) throw std::invalid_argument("odd number of hex digits in test data");
    return Bytes;
}

std::string Repeat(const std::string& Text, size_t Count) {
    std::string Out;
    for (size_t Index = 0; Index < Count; ++Index) Out += Text;
    return Out;
}

std::string BerItem(uint8_t Tag, const std::string& Content) {
    std::string Item(1, static_cast<char>(Tag));
    const size_t Size = Content.size();
    if (Size < 0x80) {
        Item += static_cast<char>(Size);
    } else {
        std::string Octets;
        for (size_t Rest = Size; Rest != 0; Rest >>= 8) Octets.insert(Octets.begin(), static_cast<char>(Rest & 0xFF));
        Item += static_cast<char>(0x80 | Octets.size());
        Item += Octets;
    }
    return Item + Content;
}

std::string BerInteger(int32_t Value) {
    std::string Content;
    uint32_t Bits = static_cast<uint32_t>(Value);
    for (int Byte = 3; Byte >= 0; --Byte) Content += static_cast<char>((Bits >> (8 * Byte)) & 0xFF);
    // Drop leading bytes that only repeat the sign of the next one.
    while (Content.size() > 1 && ((Content[0] == 0 && !(Content[1] & 0x80)) ||
                                  (Content[0] == '\xFF' && (Content[1] & 0x80))))
        Content.erase(0, 1);
    return BerItem(0x02, Content);
}

std::string BerUnsigned(uint8_t Tag, uint64_t Value) {
    std::string Content;
    for (uint64_t Rest = Value; Rest != 0; Rest >>= 8) Content.insert(Content.begin(), static_cast<char>(Rest & 0xFF));
    if (Content.empty() || (Content[0] & 0x80)) Content.insert(Content.begin(), '\0');
    return BerItem(Tag, Content);
}

std::string BerOid(std::string_view Dotted) {
    std::vector<uint32_t> Arcs;
    uint32_t Arc = 0;
    for (size_t Index = 0; Index <= Dotted.size(); ++Index) {
        if (Index == Dotted.size() || Dotted[Index] == '.') {
            Arcs.push_back(Arc);
            Arc = 0;
        } else {
            Arc = Arc * 10 + static_cast<uint32_t>(Dotted[Index] - '0');
        }
    }
    if (Arcs.size() < 2) throw std::invalid_argument("an OID needs two arcs");
    std::vector<uint32_t> Encoded{Arcs[0] * 40 + Arcs[1]};
    Encoded.insert(Encoded.end(), Arcs.begin() + 2, Arcs.end());
    std::string Content;
    for (const uint32_t Value : Encoded) {
        std::string Septets(1, static_cast<char>(Value & 0x7F));
        for (uint32_t Rest = Value >> 7; Rest != 0; Rest >>= 7)
            Septets.insert(Septets.begin(), static_cast<char>(0x80 | (Rest & 0x7F)));
        Content += Septets;
    }
    return BerItem(0x06, Content);
}

std::string TrapDatagram(const TrapFields& Fields) {
    std::string Bindings;
    for (const auto& [Name, Value] : Fields.Bindings) Bindings += BerItem(0x30, BerOid(Name) + Value);
    const std::string Pdu = BerOid(Fields.Enterprise) + BerItem(0x40, Fields.AgentAddress) +
                            BerInteger(Fields.Generic) + BerInteger(Fields.Specific) +
                            BerUnsigned(0x43, Fields.TimeStamp) + BerItem(0x30, Bindings);
    return BerItem(0x30, BerInteger(0) + BerItem(0x04, Fields.Community) + BerItem(0xA4, Pdu));
}

std::string DiscoveryProbe(int32_t Id) {
    const std::string Header = BerItem(0x30, BerInteger(Id) + BerInteger(65507) + BerItem(0x04, "\x04") + BerInteger(3));
    const std::string Security = BerItem(0x30, BerItem(0x04, "") + BerInteger(0) + BerInteger(0) + BerItem(0x04, "") +
                                                   BerItem(0x04, "") + BerItem(0x04, ""));
    const std::string Scoped =
        BerItem(0x30, BerItem(0x04, "") + BerItem(0x04, "") +
                          BerItem(0xA0, BerInteger(Id) + BerInteger(0) + BerInteger(0) + BerItem(0x30, "")));
    return BerItem(0x30, BerInteger(3) + Header + BerItem(0x04, Security) + Scoped);
}

std::string V3Message(uint8_t Flags, const std::string& User, const std::string& Scoped, const std::string& Digest) {
    const std::string Engine = Hex("80 00 1F 88 04");
    const std::string Security = BerItem(0x30, BerItem(0x04, Engine) + BerInteger(7) + BerInteger(1234) +
                                                   BerItem(0x04, User) + BerItem(0x04, Digest) +
                                                   BerItem(0x04, (Flags & 2) != 0 ? std::string(8, 's') : ""));
    return BerItem(0x30, BerInteger(3) +
                             BerItem(0x30, BerInteger(1) + BerInteger(65507) + BerItem(0x04, std::string(1, static_cast<char>(Flags))) +
                                               BerInteger(3)) +
                             BerItem(0x04, Security) + Scoped);
}

TSecurityOutcome CheckedOutcome(TSecurityOutcome::TUser User, TSecurityOutcome::TCheck Auth,
                                TSecurityOutcome::TCheck Priv) {
    TSecurityOutcome Made;
    Made.Checked = true;
    Made.User = User;
    Made.Auth = Auth;
    Made.Priv = Priv;
    return Made;
}

TTrapAttempt DecodedAttempt(const std::string& Datagram) {
    TTrapPDU Message;
    Message.Packet = Datagram;
    TTrapAttempt Attempt;
    Attempt.Result = Message.Parse() ? 1 : 0;
    CopyTrap(Message, Attempt.Source, Attempt.Enterprise, Attempt.Community, Attempt.Generic, Attempt.Specific,
             Attempt.Seconds, Attempt.Names, Attempt.Values);
    Attempt.Details.Packet = Datagram;
    Attempt.Details.SenderAddress = "127.0.0.1";
    Attempt.Details.SenderPort = 40000;
    return Attempt;
}

void OpenAndBind(TUDPBlockSocket& Socket, const std::string& Address, const std::string& Port) {
    Socket.OpenSocket();
    Socket.BindLocal(Address, Port);
    if (Socket.ErrorCode() != 0)
        throw std::runtime_error("cannot bind " + Address + ":" + Port + ": " + SocketErrorText(Socket.ErrorCode()));
}

uint16_t FreeUdpPort() {
    TUDPBlockSocket Probe;
    OpenAndBind(Probe, "127.0.0.1", "0");
    return Probe.LocalPort();
}

void SendUdp(uint16_t Port, const std::string& Payload) {
    platform::StartSockets();
    const platform::SocketHandle Handle = platform::CreateUdpSocket();
    if (Handle == platform::InvalidSocket) throw std::runtime_error("cannot open a sending socket");
    sockaddr_in To{};
    To.sin_family = AF_INET;
    To.sin_port = htons(Port);
    To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(Handle, Payload.data(), static_cast<int>(Payload.size()), 0, reinterpret_cast<sockaddr*>(&To), sizeof To);
    platform::Close(Handle);
}

int RunSnmpTrap(const std::vector<std::string>& Args) {
    PrepareSnmpEnvironment();
    return ChildProgram("snmptrap", Args).Wait();
}

std::string ProgramOutput(const std::string& Program, const std::vector<std::string>& Args, int* Status) {
    static std::atomic<int> Made{0};
    const std::string Path = "/tmp/kerrowan-output-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                             "-" + std::to_string(Made++);
    const int Exit = ChildProgram(Program, Args, Path).Wait();
    if (Status != nullptr) *Status = Exit;
    std::string Text = ReadLinuxFile(Path);
    RemoveLinuxFile(Path);
    return Text;
}

namespace {

// Waits up to 5 s for Port to be taken or given up.
bool AwaitPortInUse(uint16_t Port, bool InUse) {
    for (int Tick = 0; Tick < 500; ++Tick) {
        if (UdpPortInUse(Port) == InUse) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

PortHolder::PortHolder(uint16_t Port)
    : Port(Port),
      Holder("python3", {"-c", "import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('0.0.0.0', " +
                                   std::to_string(Port) + ")); s.settimeout(60); s.recv(1)"}) {
    if (!AwaitPortInUse(Port, true)) throw std::runtime_error("python3 did not take the port");
}

PortHolder::~PortHolder() {
    // Any datagram to the port ends the holder.
    SendUdp(Port, "stop");
    Holder.Wait();
    AwaitPortInUse(Port, false);
}

RepeatingSender::RepeatingSender(std::function<void()> Send)
    : Worker([this, Send = std::move(Send)] {
          while (!Stopping.load()) {
              Send();
              ++Count;
              for (int Tick = 0; Tick < 10 && !Stopping.load(); ++Tick)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
      }) {}

RepeatingSender::~RepeatingSender() { Stop(); }

void RepeatingSender::Stop() {
    Stopping.store(true);
    if (Worker.joinable()) Worker.join();
}

}  // namespace kerrowan::test
