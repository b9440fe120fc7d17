// An SNMP version 1 Trap as the trap message layout has it: the message
// decoded field by field in its fixed order, leniently, every field taking
// what stands in its place; and the reading of a rendered value as a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/Binding.h"

namespace kerrowan {

class TTrapPDU {
public:
    static constexpr const char* DefaultPort = "162";
    static constexpr const char* DefaultCommunity = "public";
    static constexpr int32_t DefaultPduType = 0xA4;

    std::string Packet;
    std::string Port{std::string_view(DefaultPort)};
    int32_t Version = 0;
    int32_t PduType = DefaultPduType;
    std::string Community{std::string_view(DefaultCommunity)};
    std::string Enterprise;
    std::string AgentAddress;
    int32_t GenericTrap = 0;
    int32_t SpecificTrap = 0;
    int32_t TimeStamp = 0;
    std::vector<TSNMPMib> Bindings;

    // Drops the bindings and restores Port, Version, PduType and Community;
    // the other decoded fields keep their values until the next decode.
    void Reset();
    void AddBinding(const std::string& ObjectId, const std::string& Value, int32_t ValueTag);
    // False only when Packet is shorter than two bytes or does not start with
    // a constructed identifier; otherwise every field takes what stands in
    // its place, and what cannot be read stays empty or at its default.
    bool Parse();
};

// A rendered value read back as a number: optional leading spaces, an
// optional sign, then decimal or hexadecimal ("$", "x" or "0x"); Default for
// anything else or anything outside 32 bits.
int32_t ParseIntDef(const std::string& Text, int32_t Default);

}  // namespace kerrowan
