// What the system can tell a person about a UDP port that could not be
// bound: which program holds it, and where this program lies when a right
// granted to it would let it bind.
#pragma once

#include <cstdint>
#include <string>

namespace kerrowan {

struct TBindFailure {
    // The program holding the port, in words ("snmptrapd, process 812");
    // empty when none was found, or the failure was not that the port is held.
    std::string Holder;
    // This program's own path, when the failure was a missing right that
    // can be granted to the program file (Linux); empty otherwise.
    std::string ProgramPath;
};

// Asks the system about a bind of UDP Port that failed with Code.
TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port);

}  // namespace kerrowan
