// An SNMPv2 notification read as an SNMPv1 trap, the way RFC 3584 (3.2)
// translates one: enterprise, agent address, generic and specific trap
// numbers and time-stamp from its leading bindings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "snmp/SnmpMessage.h"

namespace kerrowan {

struct TV1Reading {
    std::vector<uint32_t> TrapOid;  // snmpTrapOID.0's value
    std::vector<uint32_t> Enterprise;
    std::string AgentAddress;  // four octets: snmpTrapAddress.0's, or 0.0.0.0
    int64_t Generic = 0;
    int64_t Specific = 0;
    uint64_t TimeStamp = 0;
    // The first binding after sysUpTime.0 and snmpTrapOID.0; null when none.
    const TBinding* First = nullptr;
};

// Reads Message as RFC 3584 does, when it is a whole (see ReadWhole) SNMPv2c or
// readable SNMPv3 Trap or InformRequest whose first two bindings are
// sysUpTime.0 and snmpTrapOID.0, as every notification's are; false
// otherwise. Reading points into Message.
bool ReadAsV1(const TSnmpMessage& Message, TV1Reading& Reading);

// The snmpTrapOID RFC 3584 gives an SNMPv1 trap by its generic and specific
// numbers and enterprise; empty when they give none.
std::vector<uint32_t> TrapOidOfV1(const TSnmpMessage& Message);

}  // namespace kerrowan
