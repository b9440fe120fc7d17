// The heading line that begins each attempt's lines in the record: when,
// what came (its version, kind and name), and from where, so that every
// attempt, copied or saved, starts alike and stands apart from the next.
#pragma once

#include <string>

#include "snmp/Rfc3584.h"
#include "snmp/Security.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

// What a decoded datagram is, in a few words: "SNMPv2c Trap linkDown",
// "SNMPv1 Trap enterprise-specific 3 (…)", "SNMPv2c GetRequest", "not
// SNMP"; for SNMPv3 with what its security said, as plainly when it failed
// as when it passed: "SNMPv3 InformRequest linkUp, verified and decrypted",
// "SNMPv3 Trap linkDown, authentication failed", "SNMPv3 message,
// authentication failed, not decrypted". Reading: how RFC 3584 read it, or
// null.
std::string WhatCame(const TSnmpMessage& Message, const TV1Reading* Reading, const TSecurityOutcome& Security);

// What an SNMPv3 message's security said, in a few words: "verified and
// decrypted", "authentication failed, not decrypted", "user not set up",
// "not checked", "noAuthNoPriv".
std::string SecurityVerdict(const TSnmpMessage& Message, const TSecurityOutcome& Security);

// Whether a message's security failed it: its authentication, or what it
// could not decrypt.
bool AuthenticationFailed(const TSecurityOutcome& Security);
bool NotDecrypted(const TSnmpMessage& Message, const TSecurityOutcome& Security);

// A notification's name for its snmpTrapOID: the name alone when the table
// names it whole, otherwise the number with what is known of it; one too
// long for a heading by its first arcs.
std::string NotificationName(const std::vector<uint32_t>& TrapOid);

// The snmpTrapOID that RFC 3584 (3.1) gives an SNMPv1 trap, and its name.
std::string V1TrapName(const TSnmpMessage& Message);

}  // namespace kerrowan
