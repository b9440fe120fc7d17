/*
 * Turns the window program's arguments into a TCommandLine and answers those that need no window.
 * ReadCommandLine settles the kind first: a user command in first place, then --version or --help
 * anywhere, and only then the options one by one, stopping at the first mistake. AnswerCommandLine
 * passes every kind but Window on to AnswerFrontDoor, which prints or carries out the answer and
 * gives the exit code. For a window, ListeningPlaceOf picks the port from the line or the
 * settings.
 */
#include "cli/CommandLine.h"

#include "net/PortHelper.h"
#include "settings/PortSetting.h"
#include "settings/Settings.h"
#include "show/SecurityLines.h"

namespace kerrowan {
namespace {

// Qt's options of one dash that take the next word as their value.
bool TakesValue(const std::string& Option) {
    // Matched as whole words: a joined form such as -style=fusion is not found here, and so takes
    // no word after it.
    static const char* const Valued[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display",
                                         "-style", "-stylesheet", "-session", "-qmljsdebugger", "-geometry",
                                         "-title", "-name", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"};
    for (const char* Name : Valued)
        if (Option == Name) return true;
    return false;
}

}  // namespace

bool IsUserCommand(const std::string& Word) {
    return Word == "--add-v3-user" || Word == "--list-v3-users" || Word == "--remove-v3-user";
}

TCommandLine ReadCommandLine(const std::vector<std::string>& Args) {
    TCommandLine Line;
    // No arguments leave the defaults: a window, no port chosen and no capture.
    if (Args.empty()) return Line;
    // A user command takes the whole line: its own options follow it.
    if (IsUserCommand(Args.front())) {
        Line.Kind = TCommandLine::TKind::UserCommand;
        Line.UserCommand = Args;
        return Line;
    }
    // A pass of its own before the options are read, so that help or the version is given even on
    // a line with a mistake: "--port 0 --help" prints the help and never gets as far as the port.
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
    const auto Wrong = [&Line](std::string Problem) {
        Line.Kind = TCommandLine::TKind::Wrong;
        Line.Problem = std::move(Problem);
        return Line;
    };
    for (size_t At = 0; At < Args.size(); ++At) {
        const std::string& Word = Args[At];
        if (Word == "--port" || Word.rfind("--port=", 0) == 0) {
            // "--port" is 6 characters, so a longer word has its '=' at index 6 and its number
            // from 7: "--port=1162" gives "1162". Otherwise the number is the next word, and At
            // moves on to it so that it is not read again as a capture file.
            const bool Joined = Word.size() > 6;
            if (!Joined && At + 1 == Args.size()) return Wrong("--port needs a port number, 1 to 65535");
            const std::string Number = Joined ? Word.substr(7) : Args[++At];
            Line.Port = PortNumber(Number);
            // 0 is refused here because in Line.Port it means that no port was chosen. Where
            // --port is given twice, the later one stands.
            if (Line.Port == 0) return Wrong("--port " + Number + " is no port: give a number from 1 to 65535");
        } else if (Word.rfind("--", 0) == 0) {
            return Wrong(IsUserCommand(Word) ? Word + " comes first, before anything else"
                                             : "there is no option " + Word + "; kerrowan --help lists them");
        } else if (Word.size() > 1 && Word.front() == '-') {
            // The value is stepped over, or in "-platform offscreen trap.pcap" the word offscreen
            // would be taken for the capture. Where the value is missing, At passes the end and
            // the loop stops. A lone "-" does not come here but counts as a capture name.
            if (TakesValue(Word)) ++At;
        } else if (!Line.Capture.empty()) {
            return Wrong("one capture file at a time: " + Line.Capture + " or " + Word);
        } else {
            Line.Capture = Word;
        }
    }
    return Line;
}

TListeningPlace ListeningPlaceOf(const TCommandLine& Line) {
    TListeningPlace Place;
    std::string Unread;  // said by the window, which reads it again
    // The settings are read only when the line chose no port. If they give 0 too, Place keeps the
    // port it was made with.
    const uint16_t Remembered = Line.Port != 0 ? 0 : ReadListenPort(SettingsFolder(), Unread);
    if (Line.Port != 0) Place.Port = Line.Port;
    else if (Remembered != 0) Place.Port = Remembered;
    return Place;
}

std::string HelpText(const std::string& HelperPath) {
    // Windows has no privileged ports, and no helper.
    const std::string Helper = HelperPath.empty() ? ""
                                                  : "Without the right to listen on port 162 it asks the port helper\n" +
                                                        HelperPath + ", which root and the members of its group may start.\n";
    return "Usage: kerrowan [--port N] [CAPTURE]\n"
           "       kerrowan --help | --version\n"
           "       kerrowan --add-v3-user NAME [--engine-id HEX] [--auth PROTOCOL] [--priv PROTOCOL]\n"
           "       kerrowan --list-v3-users\n"
           "       kerrowan --remove-v3-user NAME [--engine-id HEX]\n"
           "Opens a window whose Receive button listens on UDP port 162 for up to 5 seconds\n"
           "and shows the SNMP trap or inform that arrives; --port N listens on UDP port N\n"
           "instead (1 to 65535; from 1024 up, or the system's first unprivileged port, any\n"
           "user may). CAPTURE, a pcap or pcapng file, is opened in the list of datagrams.\n" + Helper +
           "SNMPv3 users are set up once, here or in the window: --auth is MD5, SHA, SHA-224,\n"
           "SHA-256, SHA-384 or SHA-512, --priv DES, AES, AES-192 or AES-256; the passphrases\n"
           "are read from standard input, one a line (asked for without echo on a terminal),\n"
           "and only the keys made from them are stored. See kerrowan(1).\n";
}

int AnswerFrontDoor(const TAnswerAsked& Asked, const TReadSecret& ReadSecret, std::ostream& Out, std::ostream& Err) {
    // Only the pointer that belongs to What is followed, so the caller must set Problem for Wrong,
    // UserCommand for UserCommand and Help for Help; the others may stay null.
    switch (Asked.What) {
        case TAnswer::Version: Out << Asked.Program << " " << KERROWAN_VERSION << "\n"; return 0;
        case TAnswer::Help:
#ifdef _WIN32
            Out << Asked.Help("");
#else
            Out << Asked.Help(PortHelperPath());
#endif
            return 0;
        case TAnswer::Wrong: Err << Asked.Program << ": " << *Asked.Problem << "\n"; return 2;
        case TAnswer::UserCommand: break;
    }
    // AnswerUserCommand gives nothing when the first word is none of its commands; that ends with
    // 2, the code for a wrong line.
    return AnswerUserCommand(*Asked.UserCommand, ReadSecret, Out, Err).value_or(2);
}

std::optional<int> AnswerCommandLine(const TCommandLine& Line, const TReadSecret& ReadSecret, std::ostream& Out,
                                     std::ostream& Err) {
    return AnswerBeforeWork(Line, TCommandLine::TKind::Window, WindowProgram, HelpText, ReadSecret, Out, Err);
}

}  // namespace kerrowan
