// An address and port of a datagram, a sender's or where it came, compact
// as the system gave it: the text is made only when it is shown.
#pragma once

#include <cstdint>
#include <string>

#include "net/SocketPlatform.h"

namespace kerrowan {

struct TAddress {
    uint8_t Family = 0;  // AF_INET or AF_INET6; 0 for none
    uint8_t Bytes[16] = {};
    uint16_t Port = 0;

    static TAddress Of(const sockaddr_storage& Address);
    // From dotted IPv4 or IPv6 text; none when it is neither.
    static TAddress FromText(const std::string& Text, uint16_t Port);
    // Dotted IPv4 or IPv6 text; empty for none.
    std::string Text() const;
    // The bytes of the address alone: 4 or 16 of them, none for none.
    size_t Size() const { return Family == AF_INET ? 4 : Family == AF_INET6 ? 16 : 0; }
};

}  // namespace kerrowan
