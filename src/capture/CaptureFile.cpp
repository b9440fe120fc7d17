#include "capture/CaptureFile.h"

#include <algorithm>
#include <cstring>

#include "base/Counted.h"

namespace kerrowan {
namespace {

constexpr uint32_t PcapMicro = 0xA1B2C3D4;
constexpr uint32_t PcapNano = 0xA1B23C4D;
constexpr uint32_t SectionHeaderType = 0x0A0D0D0A;
constexpr uint32_t ByteOrderMagic = 0x1A2B3C4D;

// pcapng's blocks that carry packets, and the interfaces they come on.
constexpr uint32_t InterfaceBlock = 1;
constexpr uint32_t OldPacketBlock = 2;
constexpr uint32_t SimplePacketBlock = 3;
constexpr uint32_t EnhancedPacketBlock = 6;

// Link types, as pcap and pcapng number them.
constexpr uint32_t LinkNull = 0;       // BSD loopback: the family in the capturing host's order
constexpr uint32_t LinkEthernet = 1;
constexpr uint32_t LinkRawOld = 12;    // raw IP, as some systems number it
constexpr uint32_t LinkRawOld2 = 14;
constexpr uint32_t LinkRaw = 101;
constexpr uint32_t LinkLoop = 108;     // OpenBSD loopback: the family in network order
constexpr uint32_t LinkCooked = 113;   // Linux cooked capture
constexpr uint32_t LinkIpv4 = 228;
constexpr uint32_t LinkIpv6 = 229;
constexpr uint32_t LinkCooked2 = 276;  // Linux cooked capture v2

constexpr uint16_t EtherIpv4 = 0x0800;
constexpr uint16_t EtherIpv6 = 0x86DD;
constexpr uint8_t Udp = 17;

uint16_t Big16(std::string_view Bytes, size_t Offset) {
    return static_cast<uint16_t>((static_cast<uint8_t>(Bytes[Offset]) << 8) | static_cast<uint8_t>(Bytes[Offset + 1]));
}

uint32_t Little32(std::string_view Bytes, size_t Offset) {
    uint32_t Value = 0;
    for (int Index = 3; Index >= 0; --Index) Value = (Value << 8) | static_cast<uint8_t>(Bytes[Offset + static_cast<size_t>(Index)]);
    return Value;
}

uint32_t Swap32(uint32_t Value) {
    return (Value >> 24) | ((Value >> 8) & 0xFF00) | ((Value << 8) & 0xFF0000) | (Value << 24);
}

// What a frame turned out to be.
enum class TFrame : uint8_t { Taken, OtherPort, NotUdp, CutShort, Fragment, Broken };

// Where a frame's IP packet starts, and which version it is.
struct TNetwork {
    std::string_view Packet;
    int Version = 0;  // 4, 6, or 0 for no IP
};

TNetwork ByEtherType(uint16_t Type, std::string_view Rest) {
    if (Type == EtherIpv4) return {Rest, 4};
    if (Type == EtherIpv6) return {Rest, 6};
    return {Rest, 0};
}

TNetwork ByVersion(std::string_view Packet) {
    if (Packet.empty()) return {Packet, 0};
    const int Version = static_cast<uint8_t>(Packet[0]) >> 4;
    return {Packet, Version == 4 || Version == 6 ? Version : 0};
}

// BSD's address families for IPv6 differ by system; IPv4 is 2 on all.
TNetwork ByFamily(uint32_t Family, std::string_view Rest) {
    if (Family == 2) return {Rest, 4};
    if (Family == 24 || Family == 28 || Family == 30 || Family == 10) return {Rest, 6};
    return {Rest, 0};
}

// Ethernet, past its 802.1Q, 802.1ad and QinQ tags (as many as the frame holds).
TNetwork Ethernet(std::string_view Frame, bool& Short) {
    size_t At = 12;
    for (;;) {
        if (Frame.size() < At + 2) {
            Short = true;
            return {};
        }
        const uint16_t Type = Big16(Frame, At);
        if (Type == 0x8100 || Type == 0x88A8 || Type == 0x9100) {
            At += 4;
            continue;
        }
        return ByEtherType(Type, Frame.substr(At + 2));
    }
}

void SetAddress(TAddress& Address, int Family, std::string_view Bytes, uint16_t Port) {
    Address.Family = static_cast<uint8_t>(Family == 4 ? AF_INET : AF_INET6);
    std::memcpy(Address.Bytes, Bytes.data(), Bytes.size());
    Address.Port = Port;
}

// The UDP datagram in an IP packet's payload. Short: the capture cut it.
TFrame UdpIn(std::string_view Payload, uint32_t Claimed, bool Cut, uint16_t Port, TCapturedPacket& Packet) {
    if (Payload.size() < 8) return Cut ? TFrame::CutShort : TFrame::Broken;
    const uint16_t Length = Big16(Payload, 4);
    if (Length < 8 || Length > Claimed) return TFrame::Broken;
    Packet.From.Port = Big16(Payload, 0);
    Packet.To.Port = Big16(Payload, 2);
    if (Port != 0 && Packet.To.Port != Port) return TFrame::OtherPort;
    if (Payload.size() < Length) return Cut ? TFrame::CutShort : TFrame::Broken;
    Packet.Datagram = Payload.substr(8, Length - 8u);
    return TFrame::Taken;
}

TFrame Ipv4(std::string_view Ip, bool Cut, uint16_t Port, TCapturedPacket& Packet) {
    if (Ip.size() < 20) return Cut ? TFrame::CutShort : TFrame::Broken;
    const size_t HeaderLength = (static_cast<uint8_t>(Ip[0]) & 0x0F) * 4u;
    const uint16_t Total = Big16(Ip, 2);
    if (HeaderLength < 20 || Total < HeaderLength) return TFrame::Broken;
    if (Ip.size() < HeaderLength) return Cut ? TFrame::CutShort : TFrame::Broken;
    // Ethernet pads a short packet: its own length says where it ends.
    if (Ip.size() > Total) Ip = Ip.substr(0, Total);
    else if (Ip.size() < Total && !Cut) return TFrame::Broken;
    if (static_cast<uint8_t>(Ip[9]) != Udp) return TFrame::NotUdp;
    const uint16_t Flags = Big16(Ip, 6);
    if ((Flags & 0x3FFF) != 0) return TFrame::Fragment;  // more fragments, or an offset
    SetAddress(Packet.From, 4, Ip.substr(12, 4), 0);
    SetAddress(Packet.To, 4, Ip.substr(16, 4), 0);
    return UdpIn(Ip.substr(HeaderLength), Total - static_cast<uint32_t>(HeaderLength), Cut, Port, Packet);
}

TFrame Ipv6(std::string_view Ip, bool Cut, uint16_t Port, TCapturedPacket& Packet) {
    if (Ip.size() < 40) return Cut ? TFrame::CutShort : TFrame::Broken;
    const uint32_t PayloadLength = Big16(Ip, 4);
    uint8_t Next = static_cast<uint8_t>(Ip[6]);
    SetAddress(Packet.From, 6, Ip.substr(8, 16), 0);
    SetAddress(Packet.To, 6, Ip.substr(24, 16), 0);
    std::string_view Rest = Ip.substr(40);
    if (Rest.size() > PayloadLength) Rest = Rest.substr(0, PayloadLength);
    else if (Rest.size() < PayloadLength && !Cut) return TFrame::Broken;
    uint32_t Claimed = PayloadLength;
    // Each extension header is at least 8 bytes, so the walk ends within
    // the packet's length.
    for (;;) {
        if (Next == Udp) return UdpIn(Rest, Claimed, Cut, Port, Packet);
        size_t Length = 0;
        if (Next == 0 || Next == 43 || Next == 60) {  // hop-by-hop, routing, destination options
            if (Rest.size() < 2) return Cut ? TFrame::CutShort : TFrame::Broken;
            Length = (static_cast<uint8_t>(Rest[1]) + 1u) * 8u;
        } else if (Next == 44) {  // a fragment: only an atomic one is whole
            if (Rest.size() < 8) return Cut ? TFrame::CutShort : TFrame::Broken;
            if ((Big16(Rest, 2) & 0xFFF9) != 0) return TFrame::Fragment;
            Length = 8;
        } else if (Next == 51) {  // authentication header
            if (Rest.size() < 2) return Cut ? TFrame::CutShort : TFrame::Broken;
            Length = (static_cast<uint8_t>(Rest[1]) + 2u) * 4u;
        } else {
            return TFrame::NotUdp;
        }
        if (Length > Claimed) return TFrame::Broken;
        if (Length > Rest.size()) return Cut ? TFrame::CutShort : TFrame::Broken;
        Next = static_cast<uint8_t>(Rest[0]);
        Rest = Rest.substr(Length);
        Claimed -= static_cast<uint32_t>(Length);
    }
}

}  // namespace

std::chrono::system_clock::time_point CaptureTime(uint64_t Seconds, uint64_t Fraction, uint64_t UnitsPerSecond) {
    using namespace std::chrono;
    const uint64_t Most = static_cast<uint64_t>(duration_cast<seconds>(system_clock::time_point::max().time_since_epoch()).count()) - 1;
    if (UnitsPerSecond == 0) UnitsPerSecond = 1;
    Seconds += Fraction / UnitsPerSecond;
    Fraction %= UnitsPerSecond;
    if (Seconds >= Most) return system_clock::time_point(duration_cast<system_clock::duration>(seconds(Most)));
    uint64_t Nanos = 0;
    if (1000000000u % UnitsPerSecond == 0) Nanos = Fraction * (1000000000u / UnitsPerSecond);
    else if (UnitsPerSecond % 1000000000u == 0) Nanos = Fraction / (UnitsPerSecond / 1000000000u);
    else Nanos = static_cast<uint64_t>(static_cast<long double>(Fraction) * 1e9L / static_cast<long double>(UnitsPerSecond));
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(static_cast<int64_t>(Seconds)) + nanoseconds(static_cast<int64_t>(Nanos))));
}

TCaptureReader::TCaptureReader(TRead Read, uint16_t Port) : Read(std::move(Read)), Port(Port) {}

bool TCaptureReader::Fail(uint64_t Offset, std::string Why) {
    Counts.Fault = std::move(Why);
    Counts.FaultAt = Offset;
    Format = TFormat::Ended;
    return false;
}

uint32_t TCaptureReader::Get32(std::string_view Bytes, size_t Offset) const {
    const uint32_t Value = Little32(Bytes, Offset);
    return Swapped ? Swap32(Value) : Value;
}

uint16_t TCaptureReader::Get16(std::string_view Bytes, size_t Offset) const {
    const uint16_t Little =
        static_cast<uint16_t>(static_cast<uint8_t>(Bytes[Offset]) | (static_cast<uint8_t>(Bytes[Offset + 1]) << 8));
    return Swapped ? static_cast<uint16_t>((Little >> 8) | (Little << 8)) : Little;
}

size_t TCaptureReader::Pull(char* Into, size_t Size) {
    constexpr size_t Piece = 262144;
    size_t Got = 0;
    while (Got < Size) {
        if (AheadAt == AheadEnd) {
            if (Ahead.empty()) Ahead.resize(Piece);
            AheadAt = 0;
            AheadEnd = Read(Ahead.data(), Ahead.size());
            if (AheadEnd == 0) break;
        }
        const size_t Now = std::min(Size - Got, AheadEnd - AheadAt);
        if (Into != nullptr) std::memcpy(Into + Got, Ahead.data() + AheadAt, Now);
        AheadAt += Now;
        Got += Now;
    }
    At += Got;
    return Got;
}

bool TCaptureReader::Fill(size_t Size, bool& Ended) {
    Block.resize(Size);
    const size_t Got = Pull(Block.data(), Size);
    Ended = Got == 0;
    Block.resize(Got);
    return Got == Size;
}

bool TCaptureReader::Skip(uint64_t Size) {
    // Through what is read ahead, never into a room of the size the file says.
    while (Size > 0) {
        const size_t Now = Pull(nullptr, static_cast<size_t>(std::min<uint64_t>(Size, 1u << 20)));
        if (Now == 0) return false;
        Size -= Now;
    }
    return true;
}

bool TCaptureReader::Start() {
    bool Ended = false;
    if (!Fill(4, Ended)) return Fail(0, "the file is too short to be a capture");
    const uint32_t Magic = Little32(Block, 0);
    if (Magic == SectionHeaderType) {
        Format = TFormat::PcapNg;
        return SectionHeader(0);
    }
    if (Magic == PcapMicro || Magic == PcapNano) Swapped = false;
    else if (Swap32(Magic) == PcapMicro || Swap32(Magic) == PcapNano) Swapped = true;
    else return Fail(0, "it is neither a pcap nor a pcapng capture (it starts with no capture's magic number)");
    Nanoseconds = (Swapped ? Swap32(Magic) : Magic) == PcapNano;
    if (!Fill(20, Ended)) return Fail(0, "the file header is cut short");
    PcapLink = Get32(Block, 16) & 0xFFFF;
    Format = TFormat::Pcap;
    return true;
}

bool TCaptureReader::SectionHeader(uint64_t BlockAt) {
    // Its type is the same either way round; its byte order comes after its length.
    bool Ended = false;
    if (!Fill(8, Ended)) return Fail(BlockAt, "a section header block is cut short");
    const uint32_t Order = Little32(Block, 4);
    if (Order == ByteOrderMagic) Swapped = false;
    else if (Swap32(Order) == ByteOrderMagic) Swapped = true;
    else return Fail(BlockAt, "a section header block has no byte-order magic");
    const uint32_t Length = Get32(Block, 0);
    if (Length < 28 || Length % 4 != 0) return Fail(BlockAt, "a section header block gives a length of " + std::to_string(Length));
    Interfaces.clear();
    // Its version, section length and options tell nothing needed here.
    if (!Skip(Length - 12u)) return Fail(BlockAt, "a section header block is cut short");
    return true;
}

bool TCaptureReader::InterfaceDescription(std::string_view Body, uint64_t BlockAt) {
    if (Body.size() < 8) return Fail(BlockAt, "an interface description block is too short");
    if (Interfaces.size() >= MostInterfaces)
        return Fail(BlockAt, "a section describes more than " + Counted(MostInterfaces) + " interfaces");
    TInterface Interface;
    Interface.LinkType = Get16(Body, 0);
    // Its options, each a code, a length and a value padded to 4 bytes.
    for (size_t At = 8; At + 4 <= Body.size();) {
        const uint16_t Code = Get16(Body, At), Length = Get16(Body, At + 2);
        if (Code == 0) break;
        if (Body.size() - At - 4 < Length) return Fail(BlockAt, "an interface description's option runs past its block");
        const std::string_view Value = Body.substr(At + 4, Length);
        if (Code == 9 && Length >= 1) {
            const uint8_t Resolution = static_cast<uint8_t>(Value[0]);
            const unsigned Power = Resolution & 0x7F;
            if ((Resolution & 0x80) ? Power > 63 : Power > 19)
                return Fail(BlockAt, "an interface's time resolution (" + std::to_string(Resolution) + ") is past any clock's");
            uint64_t Units = 1;
            for (unsigned Step = 0; Step < Power; ++Step) Units *= (Resolution & 0x80) ? 2 : 10;
            Interface.UnitsPerSecond = Units;
            Interface.Resolution = Resolution;
        } else if (Code == 14 && Length >= 8) {
            const uint64_t Low = Get32(Value, Swapped ? 4 : 0), High = Get32(Value, Swapped ? 0 : 4);
            Interface.OffsetSeconds = static_cast<int64_t>(((High << 32) | Low) & 0x7FFFFFFFFFFFFFFFu);
            if ((High >> 31) != 0) Interface.OffsetSeconds = -Interface.OffsetSeconds;
        }
        At += 4 + ((Length + 3u) & ~3u);
    }
    Interfaces.push_back(Interface);
    return true;
}

bool TCaptureReader::NextPcap(TCapturedPacket& Packet) {
    for (;;) {
        const uint64_t RecordAt = At;
        bool Ended = false;
        if (!Fill(16, Ended)) return Ended ? (Format = TFormat::Ended, false) : Fail(RecordAt, "the last packet record is cut short");
        const uint32_t Seconds = Get32(Block, 0), Fraction = Get32(Block, 4), Captured = Get32(Block, 8),
                       Original = Get32(Block, 12);
        if (Captured > MostPacket)
            return Fail(RecordAt, "a packet record says it holds " + Counted(Captured) + " bytes, more than any capture's packet (" +
                                      Counted(MostPacket) + ")");
        if (!Fill(Captured, Ended)) return Fail(RecordAt, "the last packet is cut short");
        ++Counts.Packets;
        if (Frame(PcapLink, Block, Original, Packet)) {
            Packet.When = CaptureTime(Seconds, Fraction, Nanoseconds ? 1000000000u : 1000000u);
            return true;
        }
    }
}

bool TCaptureReader::NextPcapNg(TCapturedPacket& Packet) {
    for (;;) {
        const uint64_t BlockAt = At;
        bool Ended = false;
        if (!Fill(4, Ended)) return Ended ? (Format = TFormat::Ended, false) : Fail(BlockAt, "the last block is cut short");
        if (Little32(Block, 0) == SectionHeaderType) {
            if (!SectionHeader(BlockAt)) return false;
            continue;
        }
        const uint32_t Type = Get32(Block, 0);
        if (!Fill(4, Ended)) return Fail(BlockAt, "the last block is cut short");
        const uint32_t Length = Get32(Block, 0);
        if (Length < 12 || Length % 4 != 0) return Fail(BlockAt, "a block gives a length of " + std::to_string(Length));
        const bool Kept = Type == InterfaceBlock || Type == EnhancedPacketBlock || Type == SimplePacketBlock ||
                          Type == OldPacketBlock;
        if (!Kept) {
            if (!Skip(Length - 8u)) return Fail(BlockAt, "the last block is cut short");
            continue;
        }
        if (Length > MostBlock)
            return Fail(BlockAt, "a block says it takes " + Counted(Length) + " bytes, more than any packet's (" +
                                     Counted(MostBlock) + ")");
        if (!Fill(Length - 8u, Ended)) return Fail(BlockAt, "the last block is cut short");
        if (Get32(Block, Block.size() - 4) != Length)
            return Fail(BlockAt, "a block's length at its end is not the one at its start");
        const std::string_view Body = std::string_view(Block).substr(0, Block.size() - 4);
        if (Type == InterfaceBlock) {
            if (!InterfaceDescription(Body, BlockAt)) return false;
            continue;
        }
        // The packet: its interface, time and lengths, as each kind gives them.
        uint32_t Interface = 0, High = 0, Low = 0, Captured = 0, Original = 0;
        size_t DataAt = 0;
        if (Type == EnhancedPacketBlock || Type == OldPacketBlock) {
            if (Body.size() < 20) return Fail(BlockAt, "a packet block is too short");
            Interface = Type == EnhancedPacketBlock ? Get32(Body, 0) : Get16(Body, 0);
            High = Get32(Body, 4);
            Low = Get32(Body, 8);
            Captured = Get32(Body, 12);
            Original = Get32(Body, 16);
            DataAt = 20;
        } else {
            if (Body.size() < 4) return Fail(BlockAt, "a simple packet block is too short");
            Original = Get32(Body, 0);
            Captured = static_cast<uint32_t>(std::min<size_t>(Original, Body.size() - 4));
            DataAt = 4;
        }
        if (Interface >= Interfaces.size())
            return Fail(BlockAt, "a packet names interface " + std::to_string(Interface) + ", which no block described");
        if (Captured > Body.size() - DataAt) return Fail(BlockAt, "a packet says it holds more bytes than its block");
        ++Counts.Packets;
        const TInterface& On = Interfaces[Interface];
        if (Frame(On.LinkType, Body.substr(DataAt, Captured), Original, Packet)) {
            const uint64_t Units = (uint64_t{High} << 32) | Low;
            uint64_t Seconds = Units / On.UnitsPerSecond;
            if (On.OffsetSeconds >= 0) Seconds += static_cast<uint64_t>(On.OffsetSeconds);
            else Seconds -= std::min(Seconds, static_cast<uint64_t>(-On.OffsetSeconds));
            Packet.When = CaptureTime(Seconds, Units % On.UnitsPerSecond, On.UnitsPerSecond);
            return true;
        }
    }
}

bool TCaptureReader::Frame(uint32_t Link, std::string_view Bytes, uint32_t OriginalLength, TCapturedPacket& Packet) {
    const bool Cut = Bytes.size() < OriginalLength;
    bool Short = false;
    TNetwork Network;
    switch (Link) {
        case LinkEthernet: Network = Ethernet(Bytes, Short); break;
        case LinkCooked:
            if (Bytes.size() < 16) Short = true;
            else Network = ByEtherType(Big16(Bytes, 14), Bytes.substr(16));
            break;
        case LinkCooked2:
            if (Bytes.size() < 20) Short = true;
            else Network = ByEtherType(Big16(Bytes, 0), Bytes.substr(20));
            break;
        case LinkRaw:
        case LinkRawOld:
        case LinkRawOld2: Network = ByVersion(Bytes); break;
        case LinkIpv4: Network = {Bytes, 4}; break;
        case LinkIpv6: Network = {Bytes, 6}; break;
        case LinkNull:
        case LinkLoop:
            if (Bytes.size() < 4) {
                Short = true;
            } else {
                // Null's family is in the capturing host's order, which may not be the file's.
                uint32_t Family = Link == LinkLoop ? Swap32(Little32(Bytes, 0)) : Little32(Bytes, 0);
                if (Link == LinkNull && (Family & 0xFFFF) == 0) Family = Swap32(Family);
                Network = ByFamily(Family, Bytes.substr(4));
            }
            break;
        default:
            ++Counts.OtherLinks;
            if (Counts.OtherLinkTypes.size() < 8 &&
                std::find(Counts.OtherLinkTypes.begin(), Counts.OtherLinkTypes.end(), Link) == Counts.OtherLinkTypes.end())
                Counts.OtherLinkTypes.push_back(Link);
            return false;
    }
    TFrame Kind = TFrame::NotUdp;
    if (Short) Kind = Cut ? TFrame::CutShort : TFrame::Broken;
    else if (Network.Version == 4) Kind = Ipv4(Network.Packet, Cut, Port, Packet);
    else if (Network.Version == 6) Kind = Ipv6(Network.Packet, Cut, Port, Packet);
    switch (Kind) {
        case TFrame::Taken: ++Counts.Taken; return true;
        case TFrame::OtherPort: ++Counts.OtherPorts; break;
        case TFrame::NotUdp: ++Counts.NotUdp; break;
        case TFrame::CutShort: ++Counts.CutShort; break;
        case TFrame::Fragment: ++Counts.Fragments; break;
        case TFrame::Broken: ++Counts.Broken; break;
    }
    return false;
}

bool TCaptureReader::Next(TCapturedPacket& Packet) {
    if (Format == TFormat::Unknown && !Start()) return false;
    if (Format == TFormat::Pcap) return NextPcap(Packet);
    if (Format == TFormat::PcapNg) return NextPcapNg(Packet);
    return false;
}

}  // namespace kerrowan
