// A strict look at a datagram's structure, beside the lenient decoder: is
// it a well-formed SNMPv1 Trap message, and if not, what is it? A view of
// the strict decoder's model; the lenient decoder's results stay as they are.
#pragma once

#include <string>

namespace kerrowan {

struct TTrapCheck {
    enum class TKind {
        WellFormedTrap,  // an SNMPv1 Trap-PDU exactly as the trap message layout has it
        BrokenTrap,      // an SNMPv1 Trap-PDU with something wrong in it
        OtherMessage,    // an SNMP message that is no SNMPv1 trap, or no SNMP message at all
    };
    TKind Kind = TKind::WellFormedTrap;
    // What it is, or what is broken, in plain words ("an SNMPv2c Trap (PDU
    // 0xA7)", "truncated after 2 bindings"); empty for a well-formed trap.
    std::string What;
};

struct TSnmpMessage;

TTrapCheck CheckTrap(const std::string& Datagram);
// The same look at a message already decoded.
TTrapCheck CheckMessage(const TSnmpMessage& Message);

}  // namespace kerrowan
