// What the settings' files and a save share on POSIX systems: a
// descriptor closed when it goes, a write of all its bytes, and the words
// for what went wrong and for a link.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/PathText.h"

namespace kerrowan {

inline std::string Reason(const std::filesystem::path& Path, int Error) {
    return PathText(Path) + ": " + std::strerror(Error);
}

// A descriptor, closed when it goes.
class TDescriptor {
public:
    explicit TDescriptor(int Handle = -1) : Handle(Handle) {}
    ~TDescriptor() {
        if (Handle >= 0) ::close(Handle);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Handle; }
    bool Open() const { return Handle >= 0; }
    // Hands the descriptor on, no longer closed here.
    int Release() {
        const int Handed = Handle;
        Handle = -1;
        return Handed;
    }

private:
    int Handle;
};

// Writes all of Contents to an open descriptor.
inline bool WriteAll(int File, std::string_view Contents) {
    for (size_t Done = 0; Done < Contents.size();) {
        const ssize_t Written = ::write(File, Contents.data() + Done, Contents.size() - Done);
        if (Written < 0 && errno == EINTR) continue;
        if (Written <= 0) return false;
        Done += static_cast<size_t>(Written);
    }
    return true;
}

// What a symbolic link at Path points to, as the words that name it.
inline std::string LinkWords(const std::filesystem::path& Path) {
    std::error_code Error;
    const std::filesystem::path Target = std::filesystem::read_symlink(Path, Error);
    return Error ? std::string("a symbolic link") : "a symbolic link to " + PathText(Target);
}

}  // namespace kerrowan
