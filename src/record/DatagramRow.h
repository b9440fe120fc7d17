// A kept datagram as one row of the list of datagrams, as both windows show
// it: when, from whom, what it is and its name, what its security said, how
// many bindings and bytes, and a mark when it failed; what makes it the same
// as another, for folding, and how often a fold's datagrams came; and
// everything about it that a chosen row shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "record/Kept.h"
#include "show/ByteLayout.h"
#include "show/Heading.h"
#include "snmp/Summary.h"

namespace kerrowan {

struct TDatagramRow {
    uint64_t Number = 0;  // the kept datagram's (the latest, for a fold)
    std::string Time;     // local time of day, to the millisecond
    std::string Sender;
    std::string What;      // "SNMPv2c Trap", "SNMPv3 InformRequest", "not SNMP"
    std::string Name;      // the trap's name, or empty
    std::string Security;  // "community public", "user u1, verified and decrypted"
    std::string Bindings;
    std::string Size;
    TMark Mark = TMark::None;
    uint64_t Count = 1;  // the datagrams a folded row stands for
    std::string Rate;    // how often they came lately, for a fold of more than one

    // The cells in the order of RowColumns.
    std::vector<std::string> Cells() const;
};

// The count and rate of a fold stand left of the long cells, so that they
// show however narrow the list.
inline constexpr const char* RowColumns[] = {"Time", "Sender", "Count", "Rate", "What", "Name", "Security", "Bindings", "Size"};
inline constexpr size_t RowColumnCount = sizeof RowColumns / sizeof RowColumns[0];
// Each column's width at 96 pixels per inch, in RowColumns' order: room for
// what it holds ("[2001:db8::7]:51681", "SNMPv3 message, not decrypted",
// "user u1, verified and decrypted"), in both windows.
inline constexpr int RowColumnWidths[] = {85, 150, 50, 80, 175, 170, 215, 60, 50};
static_assert(sizeof RowColumnWidths / sizeof RowColumnWidths[0] == RowColumnCount);

TDatagramRow RowOf(const TTaken& Kept);

// What a datagram is the same as another in, for folding: its sender's
// address, what came (version and PDU), its trap (for SNMPv1 also its
// enterprise, numbers and agent address), its community or user and what
// its security made of it, and how it failed. Bytes, to be hashed.
std::string FoldKeyOf(const TTaken& Kept);

// How often a fold's datagrams came: over the last RateSeconds before its
// latest (or since its first, when it is younger), and at most in one
// second, from their times.
class TRate {
public:
    static constexpr int RateSeconds = 5;
    void Add(std::chrono::system_clock::time_point At);
    // Datagrams a second and the most in one second: "29,871/s, peak
    // 31,002", "0.8/s, peak 1"; "3 at once"; empty for one alone.
    std::string Words() const;

private:
    uint64_t Total = 0;
    int64_t FirstMs = 0, LastMs = 0;
    uint32_t Seconds[RateSeconds + 1] = {};  // by second, the latest's at LastMs / 1000
    uint32_t Peak = 0;
};

// Everything about one datagram: its lines, exactly as the record has them,
// and its bytes, as a hex dump and as BER items.
struct TDatagramDetail {
    uint64_t Number = 0;
    TLines Lines;
    std::string Dump;
    TByteLayout Layout;
};
TDatagramDetail DetailOf(const TTaken& Kept);

}  // namespace kerrowan
