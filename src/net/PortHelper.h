// The port helper: a small program, the only one that may be given the
// right to listen on the trap port, which binds that port for a program
// without the right and hands the bound socket over a Unix socket.
#pragma once

#include <cstdint>

namespace kerrowan {

// The one port the helper binds, on all local IPv4 addresses.
inline constexpr uint16_t HelperPort = 162;

// Where the helper program is, fixed when the program is built: under
// libexec when installed, beside the program in a build tree.
const char* PortHelperPath();

// The helper's side: sends Error, and the bound socket when Error is 0,
// over Channel. False when the message could not be sent.
bool SendBoundSocket(int Channel, int Bound, int32_t Error);

// The asking side: starts the helper afresh, waits for its answer and
// returns the bound socket, or -1 with Error saying why: the bind's own
// error code, or one of TUDPBlockSocket's helper codes.
int ReceiveBoundSocket(int32_t& Error);

}  // namespace kerrowan
