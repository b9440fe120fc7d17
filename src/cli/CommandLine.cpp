#include "cli/CommandLine.h"

#include "net/PortHelper.h"

namespace kerrowan {
namespace {

bool IsUserCommand(const std::string& Word) {
    return Word == "--add-v3-user" || Word == "--list-v3-users" || Word == "--remove-v3-user";
}

}  // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& Args) {
    TCommandLine Line;
    if (Args.empty()) return Line;
    // A user command takes the whole line: its own options follow it.
    if (IsUserCommand(Args.front())) {
        Line.Kind = TCommandLine::TKind::UserCommand;
        Line.UserCommand = Args;
        return Line;
    }
    for (const std::string& Word : Args) {
        if (Word == "--version") {
            Line.Kind = TCommandLine::TKind::Version;
            return Line;
        }
        if (Word == "--help") {
            Line.Kind = TCommandLine::TKind::Help;
            return Line;
        }
    }
    for (const std::string& Word : Args) {
        if (Word.rfind("--", 0) != 0) continue;
        Line.Kind = TCommandLine::TKind::Wrong;
        Line.Problem = IsUserCommand(Word) ? Word + " comes first, before anything else"
                                           : "there is no option " + Word + "; kerrowan --help lists them";
        return Line;
    }
    return Line;
}

std::string HelpText(const std::string& HelperPath) {
    // Windows has no privileged ports, and no helper.
    const std::string Helper = HelperPath.empty() ? ""
                                                  : "Without the right to listen on port 162 it asks the port helper\n" +
                                                        HelperPath + ", which root and the members of its group may start.\n";
    return "Usage: kerrowan [--help | --version]\n"
           "       kerrowan --add-v3-user NAME [--engine-id HEX] [--auth PROTOCOL] [--priv PROTOCOL]\n"
           "       kerrowan --list-v3-users\n"
           "       kerrowan --remove-v3-user NAME [--engine-id HEX]\n"
           "Opens a window whose Receive button listens on UDP port 162 for up to 5 seconds\n"
           "and shows the SNMP trap or inform that arrives.\n" + Helper +
           "SNMPv3 users are set up once, here or in the window: --auth is MD5, SHA, SHA-224,\n"
           "SHA-256, SHA-384 or SHA-512, --priv DES, AES, AES-192 or AES-256; the passphrases\n"
           "are read from standard input, one a line (asked for without echo on a terminal),\n"
           "and only the keys made from them are stored. See kerrowan(1).\n";
}

std::optional<int> AnswerCommandLine(const TCommandLine& Line, const TReadSecret& ReadSecret, std::ostream& Out,
                                     std::ostream& Err) {
    switch (Line.Kind) {
        case TCommandLine::TKind::Window: return std::nullopt;
        case TCommandLine::TKind::Version: Out << "kerrowan " << KERROWAN_VERSION << "\n"; return 0;
        case TCommandLine::TKind::Help:
#ifdef _WIN32
            Out << HelpText("");
#else
            Out << HelpText(PortHelperPath());
#endif
            return 0;
        case TCommandLine::TKind::Wrong: Err << "kerrowan: " << Line.Problem << "\n"; return 2;
        case TCommandLine::TKind::UserCommand: break;
    }
    return AnswerUserCommand(Line.UserCommand, ReadSecret, Out, Err);
}

}  // namespace kerrowan
