// What the headless program writes with --json: one JSON object a line for
// each datagram taken, for the session's start, now and then its account
// so far, and its end; every record carrying the schema's name and version,
// its type, its number among the records written and its time. The schema
// is docs/kerrowan-listen.schema.json; what a datagram's record says is
// what its lines say, in fields.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "snmp/Taken.h"

namespace kerrowan {

inline constexpr const char* JsonSchemaName = "kerrowan-listen";
inline constexpr int JsonSchemaVersion = 1;

// "2027-01-03T12:33:20.123Z".
std::string Rfc3339(std::chrono::system_clock::time_point When);

struct TJsonChoices {
    bool Community = true;  // the community as it came (--no-community leaves it out)
    bool Bytes = false;     // the datagram's bytes in hex (--bytes)
};

std::string DatagramJson(const TTaken& Taken, uint64_t Seq, const TJsonChoices& Choices);

// Where a session takes its datagrams from, and with what.
struct THeadlessSession {
    std::string Source;  // "port", "systemd" or "capture"
    uint16_t Port = 0;
    std::vector<std::string> Addresses;  // listened on
    bool Ipv6 = false;
    int32_t BufferBytes = 0;
    bool DropsCounted = false;
    std::string Capture;  // the capture file read, for "capture"
    size_t Users = 0;
    size_t MibModules = 0;
    std::vector<std::string> Notices;  // what could not be read of the settings, the MIB files
};

// The account so far: every datagram taken is written or not written.
struct THeadlessAccount {
    uint64_t Taken = 0;
    uint64_t Written = 0;
    uint64_t NotWritten = 0;  // for want of room in the queue, or as the output failed
    uint64_t DroppedBySystem = 0;
    bool DropsCounted = false;
    uint64_t Answered = 0;
    uint64_t HeldBack = 0;
    uint64_t PassedOver = 0;
};

std::string SessionJson(const THeadlessSession& Session, uint64_t Seq, std::chrono::system_clock::time_point At);
// Type: "stats" or "closing"; Why, for closing: what ended it.
std::string AccountJson(const char* Type, const THeadlessAccount& Account, const std::string& Why, uint64_t Seq,
                        std::chrono::system_clock::time_point At);

// The same records as text, for the headless program without --json: a
// session's first line, its account, in words.
std::string SessionText(const THeadlessSession& Session, std::chrono::system_clock::time_point At);
std::string AccountText(const char* Type, const THeadlessAccount& Account, const std::string& Why,
                        std::chrono::system_clock::time_point At);

}  // namespace kerrowan
