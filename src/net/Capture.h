// Received datagrams as a capture file (pcap, raw IP) that tshark and
// Wireshark open: each an IPv4 or IPv6 packet from its true sender to the
// address and port it came to, at the time it came, its UDP and IP headers
// made from what the receiver knew. Where the system did not tell the
// address it came to, it stands as the unspecified one (0.0.0.0 or ::).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/Address.h"

namespace kerrowan {

struct TCapturedDatagram {
    std::string_view Datagram;
    TAddress From;
    TAddress To;  // its port, and its address where known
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
