// Capture files read back: pcap (either byte order, micro- and nanosecond
// times) and pcapng (sections in either byte order, interfaces of their own
// link types and time resolutions, enhanced, simple and old packet blocks,
// every other block passed by), their frames unwrapped down to the UDP
// datagrams to one port, each with its true sender, destination and time.
// Every length a file gives is checked before it is used, no room is sized
// by one past a fixed bound, and a fault ends the reading where it stands,
// its offset and reason kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Address.h"

namespace kerrowan {

struct TCapturedPacket {
    std::string_view Datagram;  // valid until the next packet is read
    TAddress From;
    TAddress To;
    std::chrono::system_clock::time_point When;
};

// What a capture held, counted as it is read.
struct TCaptureAccount {
    uint64_t Packets = 0;     // every packet record
    uint64_t Taken = 0;       // UDP datagrams to the port
    uint64_t OtherPorts = 0;  // UDP datagrams to another port
    uint64_t NotUdp = 0;      // IP packets of another protocol, and frames of no IP
    uint64_t CutShort = 0;    // cut by the capture's snap length before their datagram's end
    uint64_t Fragments = 0;   // IPv4 or IPv6 fragments, not put together
    uint64_t Broken = 0;      // IP or UDP headers that contradict themselves
    uint64_t OtherLinks = 0;  // on a link type this reader does not know
    std::vector<uint32_t> OtherLinkTypes;  // which, the first few
    // Where reading stopped short of the end, and why; empty when it read
    // the whole file.
    std::string Fault;
    uint64_t FaultAt = 0;

    uint64_t PassedOver() const { return OtherPorts + NotUdp + CutShort + Fragments + Broken + OtherLinks; }
};

class TCaptureReader {
public:
    // Fills Into with up to Most bytes of the file, in order; fewer only at
    // its end (0 there).
    using TRead = std::function<size_t(char* Into, size_t Most)>;
    // The longest packet a capture may hold (tcpdump's and dumpcap's largest
    // snap length), and the most a block this reader keeps may take.
    static constexpr uint32_t MostPacket = 262144;
    static constexpr uint32_t MostBlock = MostPacket + 4096;
    // The most interfaces a section may describe.
    static constexpr size_t MostInterfaces = 65536;

    // Port 0 takes every UDP datagram, to any port.
    TCaptureReader(TRead Read, uint16_t Port);

    // The next datagram to the port; false at the end of the file or at a
    // fault (Account says which).
    bool Next(TCapturedPacket& Packet);
    const TCaptureAccount& Account() const { return Counts; }
    // How many of the file's bytes have been read.
    uint64_t Offset() const { return At; }

private:
    struct TInterface {
        uint32_t LinkType = 0;
        uint64_t UnitsPerSecond = 1000000;
        uint8_t Resolution = 6;  // the if_tsresol byte: a power of ten, or of two with its high bit
        int64_t OffsetSeconds = 0;
    };
    enum class TFormat : uint8_t { Unknown, Pcap, PcapNg, Ended };

    bool Fail(uint64_t Offset, std::string Why);
    // Up to Size bytes into Into from what was read ahead, reading on as
    // needed: how many (fewer only at the file's end).
    size_t Pull(char* Into, size_t Size);
    // Reads exactly Size bytes into Block (false at the end: Ended, when none came).
    bool Fill(size_t Size, bool& Ended);
    bool Skip(uint64_t Size);
    bool Start();
    bool NextPcap(TCapturedPacket& Packet);
    bool NextPcapNg(TCapturedPacket& Packet);
    bool SectionHeader(uint64_t BlockAt);
    bool InterfaceDescription(std::string_view Body, uint64_t BlockAt);
    // A frame of Link, CapturedLength of OriginalLength bytes: true when it
    // holds a datagram to the port, Packet filled but for its time.
    bool Frame(uint32_t Link, std::string_view Bytes, uint32_t OriginalLength, TCapturedPacket& Packet);
    uint32_t Get32(std::string_view Bytes, size_t Offset) const;
    uint16_t Get16(std::string_view Bytes, size_t Offset) const;

    TRead Read;
    uint16_t Port;
    TFormat Format = TFormat::Unknown;
    bool Swapped = false;  // the file's numbers in the other byte order than little-endian
    bool Nanoseconds = false;
    uint32_t PcapLink = 0;
    std::vector<TInterface> Interfaces;
    std::string Block;
    // Read ahead a piece at a time, so that a small record costs no call.
    std::vector<char> Ahead;
    size_t AheadAt = 0, AheadEnd = 0;
    uint64_t At = 0;
    TCaptureAccount Counts;
};

// The time a capture gives, in units of UnitsPerSecond since 1970, as a
// time point (past what a time point holds, the last it holds).
std::chrono::system_clock::time_point CaptureTime(uint64_t Seconds, uint64_t Fraction, uint64_t UnitsPerSecond);

}  // namespace kerrowan
