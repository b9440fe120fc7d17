/*
 * Builds the sentences shown about reading a capture file: one as it opens, one with the tally
 * when it ends and one when it could not be opened. The functions keep no state, and file names
 * pass through ShowBytes on their way into a line. The closing line grows piece by piece, leaves
 * out the parts that count zero and gives at most one reason for an early end.
 */
#include "show/CaptureLines.h"

#include <cstdio>

#include "base/Counted.h"
#include "show/HonestText.h"

namespace kerrowan {
namespace {

// Decimal megabytes: 999,999 is still given in bytes, 2,340,000 as "2.3 MB".
std::string Megabytes(uint64_t Bytes) {
    if (Bytes < 1000000) return Counted(Bytes) + (Bytes == 1 ? " byte" : " bytes");
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f MB", static_cast<double>(Bytes) / 1e6);
    return Text;
}

std::string Where(uint16_t Port) { return Port == 0 ? "any UDP port" : "UDP port " + std::to_string(Port); }

std::string Some(uint64_t Count, const char* One, const char* Many) { return Counted(Count) + " " + (Count == 1 ? One : Many); }

}  // namespace

std::string CaptureOpening(const std::string& Name, uint64_t Bytes, uint16_t Port) {
    return "Reading " + ShowBytes(Name) + " (" + Megabytes(Bytes) + ") for the datagrams to " + Where(Port) +
           "; nothing is answered or sent.";
}

std::string CaptureClosing(const std::string& Name, uint16_t Port, const TCaptureEnd& End) {
    const TCaptureAccount& A = End.Account;
    std::string Line = "Read " + ShowBytes(Name) + ": " + Some(A.Packets, "packet", "packets") + ", " +
                       Some(A.Taken, "SNMP datagram", "SNMP datagrams") + " to " + Where(Port);
    if (A.PassedOver() > 0) {
        Line += ", " + Counted(A.PassedOver()) + " passed over:";
        const struct {
            uint64_t Count;
            const char* Words;
        } Parts[] = {
            {A.OtherPorts, "to other ports"},
            {A.NotUdp, "not UDP"},
            {A.CutShort, "cut short by the capture's snap length"},
            {A.Fragments, "fragments, not put together"},
            {A.Broken, "with broken IP or UDP headers"},
            {A.OtherLinks, "on a link type Kerrowan does not read"},
        };
        // A space before the first part written and a comma before the later ones, whichever parts
        // are zero: "5 passed over: 3 to other ports, 2 not UDP".
        const char* Between = " ";
        for (const auto& Part : Parts) {
            if (Part.Count == 0) continue;
            Line += Between + Counted(Part.Count) + " " + Part.Words;
            Between = ", ";
        }
        if (!A.OtherLinkTypes.empty()) {
            Line += " (link type";
            for (size_t Index = 0; Index < A.OtherLinkTypes.size(); ++Index)
                Line += (Index == 0 ? " " : ", ") + std::to_string(A.OtherLinkTypes[Index]);
            Line += ")";
        }
    }
    Line += ".";
    // A stop that was asked for comes before a fault in the capture, and that before a read error;
    // only the first that holds is told.
    if (End.Stopped) {
        // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 150
        // of 400 bytes is 37. An empty file counts as 100, which also avoids dividing by zero.
        const uint64_t Percent = End.Bytes == 0 ? 100 : End.BytesRead * 100 / End.Bytes;
        Line += " Stopped at " + std::to_string(Percent) + " % of the file, as asked.";
    } else if (!A.Fault.empty()) {
        Line += " Reading stopped at byte " + Counted(A.FaultAt) + ": " + A.Fault + ".";
    } else if (!End.ReadError.empty()) {
        Line += " Reading stopped at byte " + Counted(End.BytesRead) + ": " + End.ReadError + ".";
    }
    if (End.LetGo > 0)
        Line += " " + Counted(End.Kept) + " of its datagrams are kept; the " + Counted(End.LetGo) +
                " oldest were let go for room (past what Kerrowan keeps).";
    return Line;
}

std::string CaptureNotOpened(const std::string& Name, const std::string& Why) {
    return "Not read: " + ShowBytes(Name) + ": " + Why + ".";
}

}  // namespace kerrowan
