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

// What every program of Kerrowan's answers before its own work, once its
// line is read: its version, its help (made with where the port helper is,
// none on Windows), a user command carried out, or what is wrong; the exit
// code. Program names it ("kerrowan", "kerrowan-listen").
enum class TAnswer : uint8_t { Version, Help, UserCommand, Wrong };
struct TAnswerAsked {
    TAnswer What = TAnswer::Wrong;
    const char* Program = "kerrowan";
    std::string (*Help)(const std::string& HelperPath) = nullptr;
    const std::string* Problem = nullptr;                   // for Wrong
    const std::vector<std::string>* UserCommand = nullptr;  // for UserCommand
};
int AnswerFrontDoor(const TAnswerAsked& Asked, const TReadSecret& ReadSecret, std::ostream& Out, std::ostream& Err);
// The same for a program's line as read (its Kind, Problem and
// UserCommand), nothing when its kind is Work, the program's own work.
template <typename TLine>
std::optional<int> AnswerBeforeWork(const TLine& Line, typename TLine::TKind Work, const char* Program,
                                    std::string (*Help)(const std::string&), const TReadSecret& ReadSecret,
                                    std::ostream& Out, std::ostream& Err) {
    using TKind = typename TLine::TKind;
    if (Line.Kind == Work) return std::nullopt;
    const TAnswer What = Line.Kind == TKind::Version ? TAnswer::Version
                         : Line.Kind == TKind::Help  ? TAnswer::Help
                         : Line.Kind == TKind::Wrong ? TAnswer::Wrong
                                                     : TAnswer::UserCommand;
    return AnswerFrontDoor({What, Program, Help, &Line.Problem, &Line.UserCommand}, ReadSecret, Out, Err);
}

// Whether Word is one of the SNMPv3 user commands, which take the whole line.
bool IsUserCommand(const std::string& Word);

// Where the window listens: the port chosen on the command line, else the
// one remembered from the window, else the trap port.
TListeningPlace ListeningPlaceOf(const TCommandLine& Line);

// The help, with where the port helper is.
std::string HelpText(const std::string& HelperPath);

}  // namespace kerrowan
