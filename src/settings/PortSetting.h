// Which UDP port the window listens on when the command line names none:
// the one chosen in the window, remembered beside the SNMPv3 users and the
// MIB folder under the same rules, or the trap port.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kerrowan {

// The port this user chose, or 0 when none is chosen (or the setting cannot
// be read, with Problem saying why).
uint16_t ReadListenPort(const std::filesystem::path& Settings, std::string& Problem);

// Chooses Port (0 goes back to the trap port); false with Why when it could
// not be stored.
bool WriteListenPort(const std::filesystem::path& Settings, uint16_t Port, std::string& Why, int WaitMs = 3000);

}  // namespace kerrowan
