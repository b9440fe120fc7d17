// One variable binding of an SNMP message, as the decoder renders it.
#pragma once

#include <cstdint>
#include <string>

namespace kerrowan {

struct TSNMPMib {
    std::string ObjectId;  // the binding's name, dotted decimal when well formed
    std::string Value;     // the value as the BER reader renders it
    int32_t ValueTag = 0;  // the value's identifier octet

    bool operator==(const TSNMPMib&) const = default;
};

}  // namespace kerrowan
