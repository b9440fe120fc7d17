// The parts of the test helpers that speak to Linux itself: the kernel's
// socket table and starting snmptrap.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "support/TestSupport.h"

extern char** environ;

namespace kerrowan::test {

size_t OpenHandleCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

bool UdpPortInUse(uint16_t Port) {
    std::ifstream Table("/proc/net/udp");
    std::string Line;
    std::getline(Table, Line);  // the column names
    while (std::getline(Table, Line)) {
        // "  sl: local_address:port remote ..." with the port in hex.
        const size_t Colon = Line.find(':', Line.find(':') + 1);
        if (Colon != std::string::npos && std::stoul(Line.substr(Colon + 1, 4), nullptr, 16) == Port) return true;
    }
    return false;
}

// snmptrap keeps state under SNMP_PERSISTENT_DIR (/var/lib/snmp by default)
// and loads MIBs it will not need for numeric OIDs; point both elsewhere.
void PrepareSnmpEnvironment() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        char Template[] = "/tmp/kerrowan-snmp-XXXXXX";
        const char* Dir = mkdtemp(Template);
        if (Dir == nullptr) throw std::runtime_error("cannot make a directory for snmptrap");
        setenv("SNMP_PERSISTENT_DIR", Dir, 1);
        setenv("SNMPCONFPATH", Dir, 1);
        setenv("MIBS", "", 1);
        setenv("MIBDIRS", Dir, 1);
    });
}

namespace {

// Set before main, while the program has one thread: setenv while another
// thread reads the environment (the program's settings folder, say) is a
// race that crashed a test whose sender thread was the first to send.
[[maybe_unused]] const bool EnvironmentPrepared = (PrepareSnmpEnvironment(), true);

}  // namespace

ChildProgram::ChildProgram(const std::string& Program, const std::vector<std::string>& Args,
                           const std::string& Output) {
    std::vector<std::string> Copies{Program};
    Copies.insert(Copies.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& Arg : Copies) Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Child = 0;
    const std::string Path = Program.find('/') == std::string::npos ? "/usr/bin/" + Program : Program;
    const int Failed = posix_spawn(&Child, Path.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Failed == 0) Process = Child;
}

ChildProgram::~ChildProgram() { Wait(); }

int ChildProgram::Wait() {
    if (Process < 0) return -1;
    int Status = 0;
    while (waitpid(static_cast<pid_t>(Process), &Status, 0) < 0 && errno == EINTR) {
    }
    Process = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string ReadLinuxFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

void RemoveLinuxFile(const std::string& Path) { ::unlink(Path.c_str()); }

}  // namespace kerrowan::test
