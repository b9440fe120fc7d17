#include "record/DatagramRow.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/Counted.h"
#include "show/Heading.h"
#include "show/HonestText.h"
#include "show/ValueText.h"
#include "snmp/Rfc3584.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

namespace kerrowan {
namespace {

// Local time of day, to the millisecond.
std::string TimeOfDay(std::chrono::system_clock::time_point When) {
    const std::string Whole = LocalTime(When);
    const auto Millis = std::chrono::duration_cast<std::chrono::milliseconds>(When.time_since_epoch()).count() % 1000;
    char Part[8];
    std::snprintf(Part, sizeof Part, ".%03d", static_cast<int>(Millis < 0 ? Millis + 1000 : Millis));
    return Whole.substr(11, 8) + Part;
}

}  // namespace

std::vector<std::string> TDatagramRow::Cells() const {
    return {Time, Sender, Count > 1 ? Counted(Count) : "", Count > 1 ? Rate : "", What, Name, Security, Bindings, Size};
}

namespace {

// Appends a field to a fold key, its length first, so that no two keys run together.
void KeyField(std::string& Key, std::string_view Field) {
    const uint32_t Size = static_cast<uint32_t>(Field.size());
    Key.append(reinterpret_cast<const char*>(&Size), sizeof Size).append(Field);
}

// A datagram's row and, when Key is given, its fold key, from one reading.
TDatagramRow RowAndKey(const TTaken& Kept, std::string* Key) {
    const TSummary& Summary = Kept.Summary;
    const TSecurityOutcome& Security = Kept.Security();
    TDatagramRow Row;
    Row.Number = Kept.Number;
    Row.Time = TimeOfDay(Kept.At);
    Row.Sender = AddressAndPort(Kept.Sender.Text(), Kept.Sender.Port);
    Row.Size = Counted(Kept.Datagram.size()) + " bytes";
    Row.Mark = Summary.Mark;
    if (!Summary.Snmp) {
        Row.What = "not SNMP";
    } else {
        Row.What = VersionName(Summary.Version) + (Summary.HasPdu ? " " + PduName(Summary.Pdu) : std::string(" message"));
        Row.Name = SummaryName(Summary, Kept.Datagram, Security);
        if (Summary.HasPdu) Row.Bindings = Counted(Summary.Bindings);
        const std::string Named = ShowBytes(std::string(Summary.Community.In(Kept.Datagram)));
        Row.Security = Summary.Version == 3 ? "user " + Named + ", " + VerdictWords(Summary.Verdict, Summary.SecurityModel, Summary.NotRead)
                                            : "community " + Named;
    }
    if (Key != nullptr) {
        // An SNMPv1 trap is its enterprise and numbers, from its agent's address.
        Key->clear();
        KeyField(*Key, std::string_view(reinterpret_cast<const char*>(Kept.Sender.Bytes), Kept.Sender.Size()));
        for (const std::string* Field : {&Row.What, &Row.Security}) KeyField(*Key, *Field);
        KeyField(*Key, Summary.Trap.In(Summary.TrapSource(Kept.Datagram, &Security)));
        KeyField(*Key, Summary.V1Trap ? Summary.Agent.In(Kept.Datagram) : std::string_view());
        KeyField(*Key, Summary.V1Trap ? std::to_string(Summary.Generic) + " " + std::to_string(Summary.Specific) : "");
        KeyField(*Key, std::string(1, static_cast<char>(Row.Mark)));
    }
    return Row;
}

int64_t EpochMs(std::chrono::system_clock::time_point At) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(At.time_since_epoch()).count();
}

// A second's place among a rate's, whatever its sign.
size_t SecondSlot(int64_t Second) {
    const int64_t Slots = TRate::RateSeconds + 1;
    return static_cast<size_t>(((Second % Slots) + Slots) % Slots);
}

int64_t SecondOf(int64_t Ms) { return Ms >= 0 ? Ms / 1000 : (Ms - 999) / 1000; }

}  // namespace

TDatagramRow RowOf(const TTaken& Kept) { return RowAndKey(Kept, nullptr); }

std::string FoldKeyOf(const TTaken& Kept) {
    std::string Key;
    RowAndKey(Kept, &Key);
    return Key;
}

void TRate::Add(std::chrono::system_clock::time_point At) {
    const int64_t Ms = EpochMs(At);
    if (Total++ == 0) {
        FirstMs = LastMs = Ms;
    } else if (SecondOf(Ms) > SecondOf(LastMs)) {
        // The seconds since the latest, none of them come yet.
        const int64_t From = std::max(SecondOf(LastMs) + 1, SecondOf(Ms) - RateSeconds);
        for (int64_t Second = From; Second <= SecondOf(Ms); ++Second) Seconds[SecondSlot(Second)] = 0;
    }
    FirstMs = std::min(FirstMs, Ms);
    LastMs = std::max(LastMs, Ms);
    // One that came late, in a second still counted, is counted there.
    if (SecondOf(Ms) > SecondOf(LastMs) - RateSeconds - 1) {
        uint32_t& In = Seconds[SecondSlot(SecondOf(Ms))];
        In += In < UINT32_MAX ? 1 : 0;
        Peak = std::max(Peak, In);
    }
}

std::string TRate::Words() const {
    const uint64_t Count = Total;
    if (Count < 2) return {};
    const auto Rate = [](double PerSecond) {
        if (PerSecond >= 100) return Counted(static_cast<uint64_t>(PerSecond + 0.5));
        char Text[32];
        std::snprintf(Text, sizeof Text, "%.1f", PerSecond);
        return std::string(Text);
    };
    const std::string Most = ", peak " + Counted(Peak);
    const int64_t Span = LastMs - FirstMs;
    // Younger than its window: over its whole span; all at once: no rate, its most in a second alone.
    if (Span < RateSeconds * 1000) {
        if (Span <= 0) return Counted(Count) + " at once";
        return Rate(static_cast<double>(Count - 1) * 1000.0 / static_cast<double>(Span)) + "/s" + Most;
    }
    uint64_t Lately = 0;
    for (int64_t Second = SecondOf(LastMs) - RateSeconds; Second < SecondOf(LastMs); ++Second)
        Lately += Seconds[SecondSlot(Second)];
    return Rate(static_cast<double>(Lately) / RateSeconds) + "/s" + Most;
}

TDatagramDetail DetailOf(const TTaken& Kept) {
    return {Kept.Number, KeptLines(Kept), HexDump(Kept.Datagram), LayOutBytes(Kept.Datagram)};
}

}  // namespace kerrowan
