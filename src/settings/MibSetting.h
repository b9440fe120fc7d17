// Where this user's MIB files are read from: the folder chosen in the
// window, remembered beside the SNMPv3 users, or by default the mibs folder
// in the settings folder; and the system's folders after it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kerrowan {

// The folder this user chose, or empty when none is chosen (or the setting
// cannot be read, with Problem saying why).
std::filesystem::path ReadMibFolder(const std::filesystem::path& Settings, std::string& Problem);

// Chooses Folder in place of the default (an empty Folder goes back to the
// default); false with Why when it could not be stored.
bool WriteMibFolder(const std::filesystem::path& Settings, const std::filesystem::path& Folder, std::string& Why,
                    int WaitMs = 3000);

// The user's folder (the chosen one, or Settings/mibs), then the system's.
std::vector<std::filesystem::path> MibFoldersToRead(const std::filesystem::path& Settings);

}  // namespace kerrowan
