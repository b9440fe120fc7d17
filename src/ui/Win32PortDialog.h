// The Windows window's dialog for the UDP port to listen on.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>

namespace kerrowan {

// A port from 1 to 65535, Now first; false when the user cancelled.
bool AskPortNumber(HWND Owner, uint16_t Now, uint16_t& Chosen);

}  // namespace kerrowan
