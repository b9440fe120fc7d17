// Linux: the kernel's UDP tables in /proc/net, and each process's open
// sockets in /proc/PID/fd, which root sees for every process and a plain
// user for its own; where the process cannot be seen, the socket's creator
// can. The port helper's group says who may start it.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "net/BlockSocket.h"
#include "net/PortHelper.h"
#include "net/PortOwner.h"

namespace kerrowan {
namespace {

namespace fs = std::filesystem;

// The work this thread has done, user and system time together: the search
// is bounded by what it costs, so that a loaded machine, which stretches
// every wait, does not cut it short.
struct Clock {
    using time_point = std::chrono::nanoseconds;
    static time_point now() {
        timespec Spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Spent);
        return std::chrono::seconds(Spent.tv_sec) + std::chrono::nanoseconds(Spent.tv_nsec);
    }
};

// However many sockets and processes there are, the search takes no more
// work than this (on an idle machine, no more time). The kernel walks a port's sockets from the start again for
// every page of its table it writes, so thousands of sockets on one port
// cost time that grows with the square of their number: past this, the
// holder is left unnamed and the line gives the command that names it.
constexpr auto SearchTime = std::chrono::milliseconds(100);

struct TPortSockets {
    std::unordered_set<unsigned long> Inodes;
    unsigned long FirstCreator = 0;
};

std::string ReadWhole(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The sockets bound to Port in one of /proc/net/udp and /proc/net/udp6:
// each line is "sl local_address rem_address st tx_queue:rx_queue tr:tm->when
// retrnsmt uid timeout inode ...", the local address ending in ":PORT" in hex.
TPortSockets BoundSockets(const char* Table, uint16_t Port, Clock::time_point Deadline) {
    TPortSockets Found;
    std::ifstream In(Table);
    std::string Line;
    std::getline(In, Line);  // the column names
    while (std::getline(In, Line) && Clock::now() < Deadline) {
        char Local[64] = {};
        unsigned long Uid = 0, Inode = 0;
        if (std::sscanf(Line.c_str(), " %*s %63s %*s %*s %*s %*s %*s %lu %*s %lu", Local, &Uid, &Inode) != 3)
            continue;
        const char* Colon = std::strrchr(Local, ':');
        if (Colon == nullptr || std::strtoul(Colon + 1, nullptr, 16) != Port) continue;
        if (Found.Inodes.empty()) Found.FirstCreator = Uid;
        Found.Inodes.insert(Inode);
    }
    return Found;
}

// The socket's inode number in a descriptor link "socket:[N]", 0 for anything else.
unsigned long SocketInode(const std::string& Link) {
    constexpr std::string_view Prefix = "socket:[";
    if (Link.compare(0, Prefix.size(), Prefix) != 0) return 0;
    return std::strtoul(Link.c_str() + Prefix.size(), nullptr, 10);
}

// A user's or group's name from the system's database (getpwuid_r or
// getgrgid_r), or Unknown when it has none.
template <typename TEntry, typename TId>
std::string NameOf(int (*Lookup)(TId, TEntry*, char*, size_t, TEntry**), char* TEntry::*Name, unsigned long Id,
                   const std::string& Unknown) {
    std::vector<char> Buffer(4096);
    TEntry Entry{};
    TEntry* Found = nullptr;
    if (Lookup(static_cast<TId>(Id), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found != nullptr)
        return Found->*Name;
    return Unknown;
}

std::string UserName(unsigned long Uid) {
    return NameOf(getpwuid_r, &passwd::pw_name, Uid, "with id " + std::to_string(Uid));
}

std::string GroupName(unsigned long Gid) {
    return NameOf(getgrgid_r, &group::gr_name, Gid, std::to_string(Gid));
}

// Every process, those of the socket's creator first: the holder is most
// likely among them, and another user's thousands of descriptors cannot
// use up the search's time before they are looked at.
std::vector<fs::path> Processes(unsigned long Creator) {
    std::vector<fs::path> Mine, Others;
    std::error_code Ignored;
    for (const fs::directory_entry& Process : fs::directory_iterator("/proc", Ignored)) {
        const std::string Pid = Process.path().filename();
        if (Pid.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat Owner {};
        const bool Creators = stat(Process.path().c_str(), &Owner) == 0 && Owner.st_uid == Creator;
        (Creators ? Mine : Others).push_back(Process.path());
    }
    Mine.insert(Mine.end(), Others.begin(), Others.end());
    return Mine;
}

// The first process found with one of the sockets open: its name (the
// whole of it: a name may hold a line break), id and user.
bool FindHolder(const TPortSockets& Sockets, Clock::time_point Deadline, TBindFailure& Failure) {
    std::error_code Ignored;
    for (const fs::path& Process : Processes(Sockets.FirstCreator)) {
        for (const fs::directory_entry& Descriptor : fs::directory_iterator(Process / "fd", Ignored)) {
            if (Clock::now() >= Deadline) return false;
            if (Sockets.Inodes.count(SocketInode(fs::read_symlink(Descriptor.path(), Ignored).string())) == 0)
                continue;
            std::string Name = ReadWhole(Process / "comm");
            if (!Name.empty() && Name.back() == '\n') Name.pop_back();
            struct stat Owner {};
            Failure.HolderName = Name;
            Failure.HolderProcess = static_cast<uint32_t>(std::stoul(Process.filename().string()));
            if (stat(Process.c_str(), &Owner) == 0) Failure.HolderUser = UserName(Owner.st_uid);
            return true;
        }
    }
    return false;
}

// Only sockets that stop an IPv4 bind of the port count: IPv4 ones, and
// IPv6 ones (which may take IPv4 too) only when there is no IPv4 one.
void ExplainHeldPort(uint16_t Port, TBindFailure& Failure) {
    const Clock::time_point Deadline = Clock::now() + SearchTime;
    Failure.LookCommand = "sudo ss -ulpn 'sport = :" + std::to_string(Port) + "'";
    TPortSockets Sockets = BoundSockets("/proc/net/udp", Port, Deadline);
    if (Sockets.Inodes.empty()) Sockets = BoundSockets("/proc/net/udp6", Port, Deadline);
    if (Sockets.Inodes.empty() || FindHolder(Sockets, Deadline, Failure)) return;
    if (Clock::now() < Deadline) Failure.SocketCreator = UserName(Sockets.FirstCreator);
}

// Whether the group database puts User (whose own group is Own) in Group.
bool InGroupDatabase(const std::string& User, gid_t Own, gid_t Group) {
    int Count = 64;
    std::vector<gid_t> Groups(static_cast<size_t>(Count));
    if (getgrouplist(User.c_str(), Own, Groups.data(), &Count) < 0) {
        Groups.resize(static_cast<size_t>(Count));
        if (getgrouplist(User.c_str(), Own, Groups.data(), &Count) < 0) return false;
    }
    Groups.resize(static_cast<size_t>(Count));
    return std::find(Groups.begin(), Groups.end(), Group) != Groups.end();
}

// Whether this process, and so its login session, has Group.
bool InSession(gid_t Group) {
    if (getegid() == Group) return true;
    const int Count = getgroups(0, nullptr);
    std::vector<gid_t> Groups(static_cast<size_t>(std::max(Count, 0)));
    return Count > 0 && getgroups(Count, Groups.data()) == Count &&
           std::find(Groups.begin(), Groups.end(), Group) != Groups.end();
}

// The helper's group, when this user may not start it; the helper itself,
// when it is missing or lacks the right.
void ExplainHelper(int32_t Code, TBindFailure& Failure) {
    Failure.HelperPath = PortHelperPath();
    if (Code != TUDPBlockSocket::ErrHelperNotAllowed) return;
    struct stat Helper {};
    if (stat(Failure.HelperPath.c_str(), &Helper) != 0) return;
    Failure.HelperGroup = GroupName(Helper.st_gid);
    Failure.UserName = UserName(getuid());
    Failure.JoinedSince = InGroupDatabase(Failure.UserName, getgid(), Helper.st_gid) && !InSession(Helper.st_gid);
}

}  // namespace

TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port) {
    TBindFailure Failure;
    switch (Code) {
        case TUDPBlockSocket::ErrAddressInUse: ExplainHeldPort(Port, Failure); break;
        case TUDPBlockSocket::ErrAccessDenied:
            // The helper binds the trap port alone: any other privileged
            // port is the system's to allow.
            if (Port != HelperPort) {
                Failure.PrivilegedPort = Port;
                break;
            }
            ExplainHelper(Code, Failure);
            break;
        case TUDPBlockSocket::ErrHelperMissing:
        case TUDPBlockSocket::ErrHelperNotAllowed: ExplainHelper(Code, Failure); break;
        default: break;
    }
    return Failure;
}

}  // namespace kerrowan
