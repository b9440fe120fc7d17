#include "net/Capture.h"

#include "net/SocketPlatform.h"

namespace kerrowan {
namespace {

// Raw IP packets, their version in their first octet (pcap's LINKTYPE_RAW).
constexpr uint32_t RawIp = 101;
constexpr uint8_t Udp = 17;

void Little32(std::string& Out, uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8) Out += static_cast<char>((Value >> Shift) & 0xFF);
}

std::string Big16(uint32_t Value) { return {static_cast<char>((Value >> 8) & 0xFF), static_cast<char>(Value & 0xFF)}; }

// The Internet checksum (RFC 1071) of Bytes.
uint16_t Checksum(const std::string& Bytes) {
    uint32_t Sum = 0;
    for (size_t At = 0; At < Bytes.size(); At += 2) {
        const uint32_t High = static_cast<uint8_t>(Bytes[At]);
        const uint32_t Low = At + 1 < Bytes.size() ? static_cast<uint8_t>(Bytes[At + 1]) : 0;
        Sum += (High << 8) | Low;
    }
    while (Sum >> 16) Sum = (Sum & 0xFFFF) + (Sum >> 16);
    return static_cast<uint16_t>(~Sum & 0xFFFF);
}

// The UDP header, its checksum over the pseudo-header of the addresses.
std::string UdpHeader(const TCapturedDatagram& Sent, const std::string& Pseudo) {
    const uint32_t Length = 8 + static_cast<uint32_t>(Sent.Datagram.size());
    const std::string Header = Big16(Sent.From.Port) + Big16(Sent.To.Port) + Big16(Length);
    const uint16_t Sum = Checksum(Pseudo + Header + std::string(2, '\0') + std::string(Sent.Datagram));
    // A sum of zero is sent as all ones: zero means none was made.
    return Header + Big16(Sum == 0 ? 0xFFFF : Sum);
}

// The packet of one datagram, or empty when its sender is no address.
std::string Packet(const TCapturedDatagram& Sent) {
    const uint32_t UdpLength = 8 + static_cast<uint32_t>(Sent.Datagram.size());
    const size_t Size = Sent.From.Size();
    if (Size == 0) return {};
    const std::string Source(reinterpret_cast<const char*>(Sent.From.Bytes), Size);
    // Where it came: the unspecified address of the sender's family where not told.
    const std::string Destination = Sent.To.Family == Sent.From.Family
                                        ? std::string(reinterpret_cast<const char*>(Sent.To.Bytes), Size)
                                        : std::string(Size, '\0');
    if (Sent.From.Family == AF_INET) {
        std::string Ip = "\x45" + std::string(1, '\0') + Big16(20 + UdpLength) + std::string(4, '\0') + "\x40" +
                         std::string(1, static_cast<char>(Udp)) + std::string(2, '\0') + Source + Destination;
        Ip.replace(10, 2, Big16(Checksum(Ip)));
        const std::string Pseudo = Source + Destination + std::string(1, '\0') + std::string(1, static_cast<char>(Udp)) +
                                   Big16(UdpLength);
        return Ip + UdpHeader(Sent, Pseudo) + std::string(Sent.Datagram);
    }
    const std::string Ip = "\x60" + std::string(3, '\0') + Big16(UdpLength) + std::string(1, static_cast<char>(Udp)) +
                           "\x40" + Source + Destination;
    const std::string Pseudo = Source + Destination + std::string(2, '\0') + Big16(UdpLength) +
                               std::string(3, '\0') + std::string(1, static_cast<char>(Udp));
    return Ip + UdpHeader(Sent, Pseudo) + std::string(Sent.Datagram);
}

}  // namespace

std::string CaptureHeader() {
    std::string File;
    Little32(File, 0xA1B2C3D4);
    File += std::string("\x02\x00\x04\x00", 4);  // version 2.4
    // The largest datagram with its IPv6 and UDP headers fits the snapshot length.
    Little32(File, 0), Little32(File, 0), Little32(File, 262144), Little32(File, RawIp);
    return File;
}

std::string CapturePacket(const TCapturedDatagram& Sent) {
    const std::string Made = Packet(Sent);
    if (Made.empty()) return {};
    std::string Record;
    const auto Since = std::chrono::duration_cast<std::chrono::microseconds>(Sent.When.time_since_epoch()).count();
    Little32(Record, static_cast<uint32_t>(Since / 1000000));
    Little32(Record, static_cast<uint32_t>(Since % 1000000));
    Little32(Record, static_cast<uint32_t>(Made.size()));
    Little32(Record, static_cast<uint32_t>(Made.size()));
    return Record + Made;
}

std::string CaptureFile(const std::vector<TCapturedDatagram>& Datagrams) {
    std::string File = CaptureHeader();
    for (const TCapturedDatagram& Sent : Datagrams) File += CapturePacket(Sent);
    return File;
}

}  // namespace kerrowan
