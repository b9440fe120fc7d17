// The headless program's command line, read once: where it takes datagrams
// from (a port, sockets a service manager hands over, or a capture file),
// how it writes them, and how often it says its account; or --help,
// --version and the SNMPv3 user commands, answered as the window programs
// answer them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/UserCommands.h"

namespace kerrowan {

struct TListenCommandLine {
    enum class TKind : uint8_t { Listen, Version, Help, UserCommand, Wrong };
    TKind Kind = TKind::Listen;
    std::vector<std::string> UserCommand;  // its own name first
    std::string Problem;                   // for Wrong
    uint16_t Port = 0;                     // --port, 0 where none was given
    bool Json = false;
    std::string Read;  // --read FILE
    int32_t StatsEverySeconds = 60;  // 0: never
    bool Community = true;
    bool Bytes = false;

    static constexpr int32_t MostStatsSeconds = 86400;
};

TListenCommandLine ReadListenCommandLine(const std::vector<std::string>& Args);

// Prints the version or the help, carries a user command out or says what
// is wrong, and gives the exit code; nothing when it is to listen.
std::optional<int> AnswerListenCommandLine(const TListenCommandLine& Line, const TReadSecret& ReadSecret, std::ostream& Out,
                                           std::ostream& Err);

std::string ListenHelpText(const std::string& HelperPath);

}  // namespace kerrowan
