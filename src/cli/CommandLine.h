// The front door: the command line, read once and toolkit-free, by every
// program of Kerrowan's (the Qt window, the Windows programs): --version,
// --help, the SNMPv3 user commands, or the window, on the port chosen and
// with a capture file to open, the options its toolkit takes left to it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/UserCommands.h"
#include "snmp/Place.h"

namespace kerrowan {

struct TCommandLine {
    enum class TKind : uint8_t { Window, Version, Help, UserCommand, Wrong };
    TKind Kind = TKind::Window;
    // A user command's arguments, its own name first.
    std::vector<std::string> UserCommand;
    // What is wrong, in words, for Wrong.
    std::string Problem;
    // For the window: the port chosen with --port (0 where none was), and
    // a capture file to open.
    uint16_t Port = 0;
    std::string Capture;
};

// Reads Args, the arguments after the program's name. An option of two
// dashes that is none of Kerrowan's is wrong; one of a single dash is the
// window toolkit's (Qt's -platform, say), with the value those of Qt's that
// take one take, and leaves the kind a window; any other word is a capture
// file, one at most.
TCommandLine ReadCommandLine(const std::vector<std::string>& Args);

// Answers what is not a window: prints the version, the help, carries a
// user command out (its passphrases read through ReadSecret) or says what
// is wrong, and gives the exit code; nothing for a window, which is the
// program's to open.
std::optional<int> AnswerCommandLine(const TCommandLine& Line, const TReadSecret& ReadSecret, std::ostream& Out,
                                     std::ostream& Err);

// Where the window listens: the port chosen on the command line, else the
// one remembered from the window, else the trap port.
TListeningPlace ListeningPlaceOf(const TCommandLine& Line);

// The help, with where the port helper is.
std::string HelpText(const std::string& HelperPath);

}  // namespace kerrowan
