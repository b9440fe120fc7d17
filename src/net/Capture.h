// Received datagrams as a capture file (pcap, raw IP) that tshark and
// Wireshark open: each an IPv4 or IPv6 packet from its true sender to the
// port it came to, at the time it came, its UDP and IP headers made from
// what the receiver knew. The address it was sent to is not known to a
// socket bound to every address, and stands as the unspecified one
// (0.0.0.0 or ::).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kerrowan {

struct TCapturedDatagram {
    std::string Datagram;
    std::string SenderAddress;  // dotted IPv4 or IPv6 text
    uint16_t SenderPort = 0;
    uint16_t Port = 162;  // where it came to
    std::chrono::system_clock::time_point When;
};

// The capture file; a datagram whose sender is no address is left out.
std::string CaptureFile(const std::vector<TCapturedDatagram>& Datagrams);

// The same a piece at a time, for files too large to make whole first: the
// file's header, then each datagram's record (empty when its sender is no
// address).
std::string CaptureHeader();
std::string CapturePacket(const TCapturedDatagram& Datagram);

}  // namespace kerrowan
