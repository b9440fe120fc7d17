// What the system can tell a person about a UDP port that could not be
// bound: which program holds it, and what would let this user listen on it.
#pragma once

#include <cstdint>
#include <string>

namespace kerrowan {

struct TBindFailure {
    // The process holding the port, when one was found: its name as the
    // system gives it (any bytes), its id and, where known, its user.
    std::string HolderName;
    uint32_t HolderProcess = 0;
    std::string HolderUser;
    // Windows: the holder is the SNMP Trap service, as its service manager says.
    bool HolderIsTrapService = false;
    // A socket holds the port but its process cannot be seen by this user:
    // the user who made the socket.
    std::string SocketCreator;
    // The command that shows the holder to a person with more rights (Linux).
    std::string LookCommand;
    // Linux: the port helper, when it lacks the right to listen on the port
    // or is missing; and, when this user may not start it, the group whose
    // members may, with this user's name.
    std::string HelperPath;
    std::string HelperGroup;
    std::string UserName;
    // The group database has this user in that group, but this login
    // session began before: a new session would have it.
    bool JoinedSince = false;
    // Linux: a port below the system's first unprivileged one, other than
    // the one the helper binds, that this user may not listen on.
    uint16_t PrivilegedPort = 0;
};

// Asks the system about a bind of UDP Port that failed with Code, taking
// no more than about a tenth of a second however many sockets there are.
TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port);

}  // namespace kerrowan
