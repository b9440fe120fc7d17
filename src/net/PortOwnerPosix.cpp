// Linux: the kernel's UDP tables in /proc/net, and each process's open
// sockets in /proc/PID/fd, which root sees for every process and a plain
// user for its own; where the process cannot be seen, its owner can.
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "net/BlockSocket.h"
#include "net/PortOwner.h"

namespace kerrowan {
namespace {

namespace fs = std::filesystem;

struct TSocketEntry {
    std::string Inode;
    unsigned long Uid = 0;
};

// The sockets bound to Port in one of /proc/net/udp and /proc/net/udp6.
void FindBoundSockets(const char* Table, uint16_t Port, std::vector<TSocketEntry>& Found) {
    std::ifstream In(Table);
    std::string Line;
    std::getline(In, Line);  // the column names
    while (std::getline(In, Line)) {
        // sl local_address rem_address st tx_queue rx_queue tr tm->when retrnsmt uid timeout inode
        std::istringstream Fields(Line);
        std::string Slot, Local, Remote, State, Queues, Timer, Retransmits, Uid, Timeout, Inode;
        if (!(Fields >> Slot >> Local >> Remote >> State >> Queues >> Timer >> Retransmits >> Uid >> Timeout >> Inode))
            continue;
        const size_t Colon = Local.rfind(':');
        if (Colon == std::string::npos || std::stoul(Local.substr(Colon + 1), nullptr, 16) != Port) continue;
        Found.push_back({Inode, std::stoul(Uid)});
    }
}

std::string ProcessName(const fs::path& Process) {
    std::ifstream In(Process / "comm");
    std::string Name;
    std::getline(In, Name);
    return Name;
}

// The first process with one of the sockets open, as "name, process PID".
std::string ProcessHolding(const std::vector<TSocketEntry>& Sockets) {
    std::error_code Ignored;
    for (const fs::directory_entry& Process : fs::directory_iterator("/proc", Ignored)) {
        const std::string Pid = Process.path().filename();
        if (Pid.find_first_not_of("0123456789") != std::string::npos) continue;
        for (const fs::directory_entry& Descriptor : fs::directory_iterator(Process.path() / "fd", Ignored)) {
            const std::string Target = fs::read_symlink(Descriptor.path(), Ignored).string();
            for (const TSocketEntry& Socket : Sockets)
                if (Target == "socket:[" + Socket.Inode + "]") return ProcessName(Process.path()) + ", process " + Pid;
        }
    }
    return {};
}

std::string UserName(unsigned long Uid) {
    std::vector<char> Buffer(4096);
    passwd Entry{};
    passwd* Found = nullptr;
    if (getpwuid_r(static_cast<uid_t>(Uid), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found != nullptr)
        return Found->pw_name;
    return "with id " + std::to_string(Uid);
}

std::string UdpPortHolder(uint16_t Port) {
    std::vector<TSocketEntry> Sockets;
    FindBoundSockets("/proc/net/udp", Port, Sockets);
    FindBoundSockets("/proc/net/udp6", Port, Sockets);
    if (Sockets.empty()) return {};
    const std::string Process = ProcessHolding(Sockets);
    return Process.empty() ? "a program of user " + UserName(Sockets.front().Uid) : Process;
}

std::string OwnPath() {
    std::error_code Ignored;
    return fs::read_symlink("/proc/self/exe", Ignored).string();
}

}  // namespace

TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port) {
    TBindFailure Failure;
    if (Code == TUDPBlockSocket::ErrAddressInUse) Failure.Holder = UdpPortHolder(Port);
    if (Code == TUDPBlockSocket::ErrAccessDenied) Failure.ProgramPath = OwnPath();
    return Failure;
}

}  // namespace kerrowan
