// The heading line that begins each attempt's lines in the record: when,
// what came (its version, kind and name), and from where, so that every
// attempt, copied or saved, starts alike and stands apart from the next.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "snmp/Rfc3584.h"
#include "snmp/Security.h"
#include "snmp/SnmpMessage.h"
#include "snmp/Summary.h"

namespace kerrowan {

// What a decoded datagram is, in a few words: "SNMPv2c Trap linkDown",
// "SNMPv1 Trap enterprise-specific 3 (…)", "SNMPv2c GetRequest", "not
// SNMP"; for SNMPv3 with what its security said, as plainly when it failed
// as when it passed: "SNMPv3 InformRequest linkUp, verified and decrypted",
// "SNMPv3 Trap linkDown, authentication failed", "SNMPv3 message,
// authentication failed, not decrypted". Reading: how RFC 3584 read it, or
// null.
std::string WhatCame(const TSnmpMessage& Message, const TV1Reading* Reading, const TSecurityOutcome& Security);
// The same words of a datagram's summary, kept beside its bytes.
std::string WhatCame(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security);

// What an SNMPv3 message's security said, in a few words: "verified and
// decrypted", "authentication failed, not decrypted", "user not set up",
// "not checked", "noAuthNoPriv"; of a verdict kept, the same (NotRead:
// its PDU was not decrypted).
std::string SecurityVerdict(const TSnmpMessage& Message, const TSecurityOutcome& Security);
std::string VerdictWords(TVerdict Verdict, int64_t SecurityModel, bool NotRead);

// An SNMP version by its number as messages carry it: "SNMPv1", "SNMPv2c",
// "SNMPv3", or "SNMP of version 7" for one no standard names.
std::string VersionName(int64_t Version);
inline bool NamedVersion(int64_t Version) { return Version == 0 || Version == 1 || Version == 3; }

// How a datagram failed, in words ("authentication failed", "not SNMP"):
// what makes a row of the list stand out, and a JSON line's mark; empty
// for none.
std::string MarkWords(TMark Mark);

// A notification's name for its snmpTrapOID: the name alone when the table
// names it whole, otherwise the number with what is known of it; one too
// long for a heading by its first arcs.
std::string NotificationName(const std::vector<uint32_t>& TrapOid);

// The snmpTrapOID that RFC 3584 (3.1) gives an SNMPv1 trap, and its name.
std::string V1TrapName(const TSnmpMessage& Message);
std::string V1TrapName(int64_t Generic, int64_t Specific, const std::vector<uint32_t>& Enterprise);

// A summary's trap: its snmpTrapOID's arcs, or an SNMPv1 trap's enterprise,
// read from the bytes it points to; none when it has none.
std::vector<uint32_t> TrapArcs(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security);

// The name a summary gives its trap, as a list's row shows it: the
// notification's, or an SNMPv1 trap's in an SNMPv1 message; empty else.
std::string SummaryName(const TSummary& Summary, std::string_view Datagram, const TSecurityOutcome& Security);

}  // namespace kerrowan
