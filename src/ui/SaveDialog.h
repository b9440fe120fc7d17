// Save's dialog in the Qt window: where the record goes, as text or as a
// capture file; and Open capture's, which capture file to read.
#pragma once

#include <filesystem>

class QWidget;

namespace kerrowan {

// The path the user chose, the dialog starting in StartIn (the user's
// documents folder when empty), and whether the capture file's kind was
// chosen; false when the user cancelled.
bool AskSavePath(QWidget* Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path, bool& CaptureChosen);
// The capture file the user chose to open, the dialog starting in StartIn
// (as Save's does); false when the user cancelled.
bool AskCapturePath(QWidget* Owner, const std::filesystem::path& StartIn, std::filesystem::path& Path);

}  // namespace kerrowan
