// The Windows window's common file dialogs: where the record is saved, the
// capture file to open, and the folder of the user's MIB files.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <filesystem>

namespace kerrowan {

// The path the user chose to save the record to, starting in StartIn (the
// user's documents folder when empty), and whether the capture file's kind
// was chosen; false when the user cancelled.
bool AskSavePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen);

// The capture file the user chose to open, starting in StartIn as Save's
// dialog does; false when the user cancelled.
bool AskCapturePath(HWND Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path);

// A folder, chosen by any file in it (the common dialogs choose files);
// false when the user cancelled.
bool ChooseFolder(HWND Owner, std::filesystem::path& Folder);

}  // namespace kerrowan
