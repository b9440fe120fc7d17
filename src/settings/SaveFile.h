// A file the user chose, saved so that nothing is lost or exposed: written
// whole through a temporary, readable by this user alone, never through a
// link; what a killed save left behind removed by the next.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kerrowan {

// Writes at Path, a file the user chose, what Produce writes a chunk at a
// time (false from Produce: it could not), through a temporary file renamed
// over it; created readable by this user only, as what is saved may hold
// decrypted messages. A path that is a symbolic link (on Windows, any
// reparse point) is refused, with Why naming what it points to: its target
// is never changed through it. False with Why when it could not be written.
using TChunkWriter = std::function<bool(std::string_view)>;
using TProduce = std::function<bool(const TChunkWriter& Write)>;
bool SaveFile(const std::filesystem::path& Path, const TProduce& Produce, std::string& Why);
inline bool SaveFile(const std::filesystem::path& Path, const std::string& Contents, std::string& Why) {
    return SaveFile(Path, [&Contents](const TChunkWriter& Write) { return Write(Contents); }, Why);
}

}  // namespace kerrowan
