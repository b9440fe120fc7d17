/*
 * Turns the facts of a listening session into finished English sentences: its opening, a change of
 * port, the system's drops and the closing account. The functions keep no state and work from
 * their arguments alone. Times are cut out of LocalTime's text, and numbers go through Counted, by
 * way of Many where the noun has to agree with the count.
 */
#include "show/SessionLines.h"

#include "show/ValueText.h"
#include "snmp/SNMPTrap.h"

namespace kerrowan {
namespace {

// The local time of day out of the whole date and time.
std::string TimeOfDay(std::chrono::system_clock::time_point When) { return LocalTime(When).substr(11, 8); }

// One is used for a count of exactly 1, so 0 takes the plural. The verb can be part of the words
// passed in, as in "datagram was" and "datagrams were".
std::string Many(uint64_t Count, const char* One, const char* More) { return Counted(Count) + " " + (Count == 1 ? One : More); }

}  // namespace

std::string SessionOpening(const TListeningPlace& Place, std::chrono::system_clock::time_point Since, int32_t BufferBytes, bool Ipv6,
                           bool DropsCounted) {
    std::string Line = "Keep listening on " + Place.PortWords() + " since " + TimeOfDay(Since) +
                       ", over IPv4" + (Ipv6 ? " and IPv6" : "");
    // A size of 0 or less leaves the buffer out, which also keeps a negative number from the
    // unsigned cast. The division rounds down: 212992 bytes are 208 KiB.
    if (BufferBytes > 0) Line += ", with a receive buffer of " + Counted(static_cast<uint64_t>(BufferBytes) / 1024) +
                                 " KiB, as large as this system gives";
    return Line + (DropsCounted ? "; the datagrams the system drops for want of room are counted."
                                : "; this system does not tell how many datagrams it drops for want of room, so those "
                                  "cannot be counted here.");
}

std::string PortChosenLine(const TListeningPlace& Place, const std::string& NotRemembered) {
    return "From now on Kerrowan listens on " + Place.PortWords() +
           (NotRemembered.empty() ? "; remembered for its next start (kerrowan --port N chooses for one run)."
                                  : "; it could not be remembered for its next start: " + NotRemembered + ".");
}

std::string DroppedBySystemLine(uint64_t Count) {
    return Many(Count, "datagram was", "datagrams were") +
           " dropped by the system before Kerrowan could read them: they came faster than its receive buffer could hold.";
}

std::string SessionClosing(const TSessionAccount& Account) {
    // Let go and cleared are named only when above 0; the other counts stand even at 0. Where
    // drops could not be counted, words replace the number, so that an unknown count does not read
    // as none.
    return "Kept listening from " + TimeOfDay(Account.Since) + " to " + TimeOfDay(Account.Until) + ": " +
           Many(Account.Taken, "datagram", "datagrams") + " taken, " + Counted(Account.Shown) + " shown, " +
           Counted(Account.Kept) + " still kept, " +
           (Account.LetGo > 0 ? Counted(Account.LetGo) + " let go for room (the oldest, past what Kerrowan keeps), " : "") +
           (Account.Cleared > 0 ? Counted(Account.Cleared) + " cleared, " : "") +
           (Account.DropsCounted ? Counted(Account.Dropped) + " dropped by the system before Kerrowan could read them"
                                 : std::string("those the system dropped not told")) +
           ", " + Counted(Account.PassedOver) + " passed over, " + Counted(Account.Answered) + " answered.";
}

}  // namespace kerrowan
