// Received values in words: a binding's value read by its type, object
// identifiers with their names beside them, up times, local times and
// senders, each as one line's worth of honest text.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Counted.h"

#include "show/HonestText.h"
#include "snmp/FetchTrap.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

// An address and port as one: "192.0.2.7:50123", "[2001:db8::1]:50123".
std::string AddressAndPort(const std::string& Address, uint16_t Port);

// Who sent an attempt's datagram: address and port.
std::string SenderText(const TFetchDetails& Details);

// Four octets (or however many came) in dotted decimal.
std::string DottedAddress(const std::string& Octets);

// A binding's value as the Value line shows it, read by its type.
std::string ValueText(const TBinding& Binding);

// A binding's value with its type named, read by that type, and a label
// beside an enumerated number; Others, the message's bindings, let an
// InetAddress be read by the InetAddressType beside it.
std::string TypedValue(const TBinding& Binding, const std::vector<TBinding>* Others = nullptr);

// What the MIB files or the built-in table make of a binding's value
// beyond the value itself: an enumeration's label ("up"), a display hint
// or textual convention's reading ("MacAddress: 00:1a:2b:3c:4d:5e"), as
// honest text; empty when they make nothing of it.
std::string DisplayOf(const TBinding& Binding, const std::vector<TBinding>* Others = nullptr);

// The name of Arcs by the user's MIB files ("IF-MIB::ifIndex.3"), else by
// the built-in table, else empty; text from outside, not yet made honest.
std::string KnownName(const std::vector<uint32_t>& Arcs);

// The first sentence of the DESCRIPTION the user's MIB files give the
// notification Arcs, as honest text, or empty.
std::string Description(const std::vector<uint32_t>& Arcs);

// Dotted arcs, whole arcs only up to Most bytes and the rest counted, as a
// long value is cut: "1.3.6.1.4.1.8072.120 [140 more arcs not shown]".
std::string ShownArcs(const std::vector<uint32_t>& Arcs, size_t Most = MaxShownBytes);

// Dotted arcs, cut as ShownArcs cuts them, and their name beside them when
// the MIB files or the table know one.
std::string NamedOid(const std::vector<uint32_t>& Arcs);

// Hundredths of a second as days, hours, minutes, seconds and hundredths.
std::string UpTime(uint64_t Hundredths);

// Local date and time in ISO 8601, with the offset from UTC.
std::string LocalTime(std::chrono::system_clock::time_point When);

}  // namespace kerrowan
