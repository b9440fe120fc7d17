/*
 * Gathers what a receiver holds after one wait into a self-contained attempt, stamped with the
 * current time.
 */
#include "snmp/TrapAttempt.h"


namespace kerrowan {

TTrapAttempt TakeAttempt(TTrapSNMP& Receiver, int32_t Result, const TListeningPlace& Place) {
    TTrapAttempt Attempt;
    Attempt.Result = Result;
    // With a Result of 0 the destination, trap fields and lists keep their defaults; details, time
    // and place are filled in regardless.
    if (Result != 0) {
        Attempt.Dest = Receiver.Host;
        CopyTrap(Receiver.Message, Attempt.Source, Attempt.Enterprise, Attempt.Community, Attempt.Generic,
                 Attempt.Specific, Attempt.Seconds, Attempt.Names, Attempt.Values);
    }
    DescribeReceive(Receiver, Attempt.Details);
    Attempt.ReceivedAt = std::chrono::system_clock::now();
    Attempt.Place = Place;
    if (Attempt.Details.BindError != 0) Attempt.BindFailure = ExplainBindFailure(Attempt.Details.BindError, Place.Port);
    return Attempt;
}

}  // namespace kerrowan
