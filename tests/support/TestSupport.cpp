#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace kerrowan::test {

std::string Hex(std::string_view Pairs) {
    std::string Bytes;
    int High = -1;
    for (const char C : Pairs) {
        if (C == ' ' || C == '\n') continue;
        const int Digit = C >= '0' && C <= '9' ? C - '0'
                        : C >= 'a' && C <= 'f' ? C - 'a' + 10
                        : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                               : -1;
        if (Digit < 0) throw std::invalid_argument("not a hex digit in test data");
        if (High < 0) {
            High = Digit;
        } else {
            Bytes += static_cast<char>(High * 16 + Digit);
            High = -1;
        }
    }
    if (High >= 0) throw std::invalid_argument("odd number of hex digits in test data");
    return Bytes;
}

void SendUdp(uint16_t Port, const std::string& Payload) {
    const int Handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Handle < 0) throw std::runtime_error("cannot open a sending socket");
    sockaddr_in To{};
    To.sin_family = AF_INET;
    To.sin_port = htons(Port);
    To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(Handle, Payload.data(), Payload.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof To);
    close(Handle);
}

namespace {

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

}  // namespace

int RunSnmpTrap(const std::vector<std::string>& Args) {
    PrepareSnmpEnvironment();
    std::vector<char*> Argv;
    std::string Program = "snmptrap";
    Argv.push_back(Program.data());
    std::vector<std::string> Copies(Args);
    for (std::string& Arg : Copies) Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t Child = 0;
    const int Failed = posix_spawnp(&Child, "snmptrap", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Failed != 0) return -1;
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

RepeatingSender::RepeatingSender(std::function<void()> Send)
    : Worker([this, Send = std::move(Send)] {
          while (!Stopping.load()) {
              Send();
              ++Count;
              for (int Tick = 0; Tick < 10 && !Stopping.load(); ++Tick)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
      }) {}

RepeatingSender::~RepeatingSender() { Stop(); }

void RepeatingSender::Stop() {
    Stopping.store(true);
    if (Worker.joinable()) Worker.join();
}

}  // namespace kerrowan::test
