// What reading a capture file says of itself: that it began, and at its
// end its account of the file's packets, where it stopped short and why,
// and how many of its datagrams are still kept.
#pragma once

#include <cstdint>
#include <string>

#include "capture/CaptureFile.h"
#include "snmp/Place.h"

namespace kerrowan {

// "Reading site-7.pcapng (12.3 MB) for the datagrams to UDP port 162."
std::string CaptureOpening(const std::string& Name, uint64_t Bytes, uint16_t Port);

struct TCaptureEnd {
    TCaptureAccount Account;
    bool Stopped = false;  // stopped by the user before its end
    uint64_t BytesRead = 0;
    uint64_t Bytes = 0;
    std::string ReadError;
    uint64_t Kept = 0;   // of those taken, still kept
    uint64_t LetGo = 0;  // let go for room as the oldest
};
// "Read site-7.pcapng: 12,345 packets, 12,001 SNMP datagrams to UDP port
// 162, 344 passed over: 300 to other ports, 40 not UDP, 4 cut short by the
// capture's snap length." and what stopped it.
std::string CaptureClosing(const std::string& Name, uint16_t Port, const TCaptureEnd& End);

// "a capture could not be opened" line.
std::string CaptureNotOpened(const std::string& Name, const std::string& Why);

}  // namespace kerrowan
