#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "settings/PosixFiles.h"
#include "settings/PrivateFile.h"

namespace kerrowan {
namespace {

std::string UserName(uid_t Uid) {
    const passwd* Entry = getpwuid(Uid);
    return Entry != nullptr ? std::string(Entry->pw_name) : "with id " + std::to_string(Uid);
}

// What stands at Path, when it is not what was looked for.
std::string KindWords(const struct stat& Status) {
    if (S_ISDIR(Status.st_mode)) return "a folder";
    if (S_ISFIFO(Status.st_mode)) return "a named pipe";
    if (S_ISSOCK(Status.st_mode)) return "a socket";
    if (S_ISCHR(Status.st_mode) || S_ISBLK(Status.st_mode)) return "a device";
    return "not a plain file";
}

// Opens Folder, this user's settings folder, when it is a directory of this
// user's own that no other user may write to; narrows it to 0700 on the
// open descriptor. With Create, makes it first when it is missing.
// Missing: not there (and not made).
int OpenFolder(const std::filesystem::path& Folder, bool Create, bool& Missing, std::string& Why) {
    Missing = false;
    if (Create) {
        std::error_code Ignored;
        std::filesystem::create_directories(Folder.parent_path(), Ignored);
        if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) {
            Why = Reason(Folder, errno);
            return -1;
        }
    }
    const std::string Shown = PathText(Folder);
    TDescriptor Opened(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!Opened.Open()) {
        const int Error = errno;
        struct stat Status {};
        if (Error == ENOENT) {
            Missing = true;
        } else if (::lstat(Folder.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode)) {
            Why = Shown + " is " + LinkWords(Folder) + ", not a folder: Kerrowan keeps its settings only in a folder "
                  "of this user's own, and neither reads nor writes them through a link; remove the link, and "
                  "Kerrowan makes the folder";
        } else if (Error == ENOTDIR) {
            Why = Shown + " is not a folder: Kerrowan neither reads nor writes its settings there; move it aside, and "
                  "Kerrowan makes the folder";
        } else {
            Why = Reason(Folder, Error);
        }
        return -1;
    }
    struct stat Status {};
    if (::fstat(Opened.Get(), &Status) != 0) {
        Why = Reason(Folder, errno);
        return -1;
    }
    if (Status.st_uid != ::geteuid()) {
        Why = Shown + " belongs to user " + UserName(Status.st_uid) + ", not to this user: Kerrowan neither reads "
              "nor writes its settings there; move it aside, and Kerrowan makes a folder of this user's own";
        return -1;
    }
    if ((Status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char Mode[8];
        std::snprintf(Mode, sizeof Mode, "%04o", static_cast<unsigned>(Status.st_mode & 07777));
        Why = Shown + " may be written by other users (mode " + Mode + "), who could have put files there: "
              "Kerrowan reads none of them; look at what is in it, then make it this user's alone with: chmod 700 " +
              Shown;
        return -1;
    }
    // Made earlier with wider rights to read: narrowed.
    if ((Status.st_mode & 077) != 0 && ::fchmod(Opened.Get(), 0700) != 0) {
        Why = Reason(Folder, errno);
        return -1;
    }
    return Opened.Release();
}

// Whether the entry Name of the open folder, described by Status, is a
// setting Kerrowan may read or replace: a plain file of this user's own.
bool IsOurs(const std::filesystem::path& Path, const struct stat& Status, std::string& Why) {
    const std::string Shown = PathText(Path);
    if (S_ISLNK(Status.st_mode)) {
        Why = Shown + " is " + LinkWords(Path) + ": Kerrowan neither reads nor writes a setting through a link; "
              "remove it";
    } else if (!S_ISREG(Status.st_mode)) {
        Why = Shown + " is " + KindWords(Status) + ", not a file Kerrowan writes: it is neither read nor written "
              "over; remove it";
    } else if (Status.st_uid != ::geteuid()) {
        Why = Shown + " belongs to user " + UserName(Status.st_uid) + ", not to this user: it is neither read nor "
              "written over; remove it";
    } else {
        return true;
    }
    return false;
}

}  // namespace

void ForbidCoreDumps() {
    // The hard limit too, so that nothing started from here raises it again.
    const rlimit None{0, 0};
    setrlimit(RLIMIT_CORE, &None);
}

std::filesystem::path SettingsFolder() {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    // XDG's base directories are absolute: a relative one is ignored.
    if (Config != nullptr && Config[0] == '/') return std::filesystem::path(Config) / "kerrowan";
    const char* Home = std::getenv("HOME");
    if (Home == nullptr || Home[0] != '/') {
        const passwd* Entry = getpwuid(getuid());
        Home = Entry != nullptr ? Entry->pw_dir : "/";
    }
    return std::filesystem::path(Home) / ".config" / "kerrowan";
}

bool ReadSetting(const std::filesystem::path& Folder, const std::string& Name, size_t MostBytes,
                 std::string& Contents, bool& Missing, std::string& Why) {
    Contents.clear();
    const TDescriptor Opened(OpenFolder(Folder, false, Missing, Why));
    if (!Opened.Open()) return Missing;
    const std::filesystem::path Path = Folder / Name;
    // Not blocking: a named pipe planted there is opened at once, then refused.
    const TDescriptor File(::openat(Opened.Get(), Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat Status {};
    if (!File.Open()) {
        const int Error = errno;
        Missing = Error == ENOENT;
        if (Missing) return true;
        if (::fstatat(Opened.Get(), Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0 || IsOurs(Path, Status, Why))
            Why = Reason(Path, Error);
        return false;
    }
    if (::fstat(File.Get(), &Status) != 0) {
        Why = Reason(Path, errno);
        return false;
    }
    if (!IsOurs(Path, Status, Why)) return false;
    const auto TooLong = [&] {
        Why = PathText(Path) + " is longer than any Kerrowan writes there (at most " + std::to_string(MostBytes) +
              " bytes): it is neither read nor written over; remove it";
        return false;
    };
    if (static_cast<uintmax_t>(Status.st_size) > MostBytes) return TooLong();
    char Buffer[4096];
    for (;;) {
        const ssize_t Read = ::read(File.Get(), Buffer, sizeof Buffer);
        if (Read < 0 && errno == EINTR) continue;
        if (Read < 0) {
            Why = Reason(Path, errno);
            return false;
        }
        if (Read == 0) return true;
        // A file that grows while it is read is cut off as well.
        if (Contents.size() + static_cast<size_t>(Read) > MostBytes) return TooLong();
        Contents.append(Buffer, static_cast<size_t>(Read));
    }
}

bool SettingsFolderUsable(const std::filesystem::path& Folder, std::string& Why) {
    bool Missing = false;
    const TDescriptor Opened(OpenFolder(Folder, false, Missing, Why));
    return Opened.Open() || Missing;
}

bool WriteSetting(const std::filesystem::path& Folder, const std::string& Name, const std::string& Contents,
                  std::string& Why) {
    bool Missing = false;
    const TDescriptor Opened(OpenFolder(Folder, true, Missing, Why));
    if (!Opened.Open()) {
        if (Missing) Why = Reason(Folder, ENOENT);
        return false;
    }
    const std::filesystem::path Path = Folder / Name;
    struct stat Status {};
    if (::fstatat(Opened.Get(), Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0 && !IsOurs(Path, Status, Why))
        return false;
    // The folder is this user's alone: no one else can put a temporary there.
    const std::string Temporary = Name + ".new";
    ::unlinkat(Opened.Get(), Temporary.c_str(), 0);
    const TDescriptor File(
        ::openat(Opened.Get(), Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!File.Open()) {
        Why = Reason(Folder / Temporary, errno);
        return false;
    }
    if (!WriteAll(File.Get(), Contents) || ::fsync(File.Get()) != 0) {
        Why = Reason(Folder / Temporary, errno);
        ::unlinkat(Opened.Get(), Temporary.c_str(), 0);
        return false;
    }
    if (::renameat(Opened.Get(), Temporary.c_str(), Opened.Get(), Name.c_str()) != 0) {
        Why = Reason(Path, errno);
        ::unlinkat(Opened.Get(), Temporary.c_str(), 0);
        return false;
    }
    return true;
}

std::string SettingStamp(const std::filesystem::path& Folder, const std::string& Name) {
    struct stat Status {};
    if (::fstatat(AT_FDCWD, (Folder / Name).c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return std::to_string(Status.st_ino) + " " + std::to_string(Status.st_size) + " " +
           std::to_string(Status.st_mtim.tv_sec) + "." + std::to_string(Status.st_mtim.tv_nsec) + " " +
           std::to_string(Status.st_ctim.tv_sec) + "." + std::to_string(Status.st_ctim.tv_nsec);
}

TSettingsLock::TSettingsLock(const std::filesystem::path& Folder, int WaitMs) {
    bool Missing = false;
    const TDescriptor Opened(OpenFolder(Folder, true, Missing, Problem));
    if (!Opened.Open()) {
        if (Problem.empty()) Problem = Reason(Folder, ENOENT);
        return;
    }
    TDescriptor Lock(::openat(Opened.Get(), "settings.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat Status {};
    if (!Lock.Open() || ::fstat(Lock.Get(), &Status) != 0) {
        Problem = Reason(Folder / "settings.lock", errno);
        return;
    }
    if (!IsOurs(Folder / "settings.lock", Status, Problem)) return;
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    while (::flock(Lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            Problem = Reason(Folder / "settings.lock", errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= Until) {
            HeldElsewhere = true;
            Problem = BusyWords(Folder);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Handle = Lock.Release();
}

TSettingsLock::~TSettingsLock() {
    if (Handle >= 0) ::close(static_cast<int>(Handle));  // which lets the lock go
}

std::string ProtectKey(const std::string& Key) { return Key; }

bool UnprotectKey(const std::string& Stored, std::string& Key) {
    Key = Stored;
    return true;
}

}  // namespace kerrowan
