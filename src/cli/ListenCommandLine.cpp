/*
 * Reads the headless program's arguments into a TListenCommandLine in a single pass, left to
 * right, and gives its help text. Each word is first split into an option and its value, whether
 * joined by '=' or given as the next word, and then matched by name. The first mistake ends the
 * reading with kind Wrong and a sentence in Problem. AnswerListenCommandLine hands every kind but
 * Listen to the front door shared with the window program, so exit codes and wording agree.
 */
#include "cli/ListenCommandLine.h"

#include "cli/CommandLine.h"
#include "snmp/Place.h"

namespace kerrowan {
namespace {

// A whole number of seconds, 0 to Most; -1 for anything else.
int32_t Seconds(const std::string& Text, int32_t Most) {
    // Six digits at most keep Value to 999999, so it cannot overflow. Leading zeros count as
    // digits: "000060" is 60, but "0000060" is refused.
    if (Text.empty() || Text.size() > 6) return -1;
    int32_t Value = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9') return -1;
        Value = Value * 10 + (Digit - '0');
    }
    return Value <= Most ? Value : -1;
}

}  // namespace

TListenCommandLine ReadListenCommandLine(const std::vector<std::string>& Args) {
    TListenCommandLine Line;
    // Only the first word can start a user command; the same word later on the line is refused in
    // the loop below.
    if (!Args.empty() && IsUserCommand(Args.front())) {
        Line.Kind = TListenCommandLine::TKind::UserCommand;
        Line.UserCommand = Args;
        return Line;
    }
    const auto Wrong = [&Line](std::string Problem) {
        Line.Kind = TListenCommandLine::TKind::Wrong;
        Line.Problem = std::move(Problem);
        return Line;
    };
    // Order matters, as there is no earlier look for --help: "--help --nope" prints the help,
    // while "--nope --help" is wrong.
    for (size_t At = 0; At < Args.size(); ++At) {
        std::string Word = Args[At], Value;
        // --name=value, or --name value for those that take one.
        if (const size_t Equals = Word.find('='); Word.rfind("--", 0) == 0 && Equals != std::string::npos) {
            // Cut at the first '=', so "--read=a=b.pcap" gives the value "a=b.pcap". The value is
            // copied out before Word is shortened to the bare name, which would lose it.
            Value = Word.substr(Equals + 1);
            Word.resize(Equals);
        } else if (Word == "--port" || Word == "--read" || Word == "--stats-every") {
            if (At + 1 == Args.size()) return Wrong(Word + " needs a value; kerrowan-listen --help says which");
            // The next word is taken whatever it looks like: "--read --json" reads a file named
            // --json and does not turn JSON on.
            Value = Args[++At];
        }
        if (Word == "--version" || Word == "--help") {
            Line.Kind = Word == "--help" ? TListenCommandLine::TKind::Help : TListenCommandLine::TKind::Version;
            return Line;
        } else if (Word == "--port") {
            Line.Port = PortNumber(Value);
            if (Line.Port == 0) return Wrong("--port " + Value + " is no port: give a number from 1 to 65535");
        } else if (Word == "--read") {
            // "--read=" comes here with no value. It must be refused, because an empty Line.Read
            // means that no capture was given.
            if (Value.empty()) return Wrong("--read needs a capture file");
            Line.Read = Value;
        } else if (Word == "--stats-every") {
            // Seconds gives -1 for anything unfit, so 0 stays free to mean never. "86400" is taken
            // as it stands; "86401" becomes -1 and is refused.
            Line.StatsEverySeconds = Seconds(Value, TListenCommandLine::MostStatsSeconds);
            if (Line.StatsEverySeconds < 0)
                return Wrong("--stats-every " + Value + " is not a number of seconds from 0 (never) to 86400");
        } else if (Word == "--json" && Value.empty()) {
            // The options without a value match only when Value is empty: "--json=yes" passes them
            // all by and ends as an unknown option.
            Line.Json = true;
        } else if (Word == "--no-community" && Value.empty()) {
            Line.Community = false;
        } else if (Word == "--bytes" && Value.empty()) {
            Line.Bytes = true;
        } else if (IsUserCommand(Word)) {
            return Wrong(Word + " comes first, before anything else");
        } else {
            // Quotes the argument as it was typed, since Word may have lost what followed its '='.
            // A stray word without dashes ends here too: a capture is named only through --read.
            return Wrong("there is no option " + Args[At] + "; kerrowan-listen --help lists them");
        }
    }
    // Checked after the loop, so the two options clash in whichever order they came.
    if (!Line.Read.empty() && Line.Port != 0) return Wrong("--read takes the capture's datagrams to any port: give --port or --read");
    return Line;
}

std::string ListenHelpText(const std::string& HelperPath) {
    // Empty when there is no helper to name, which leaves its sentence out of the text below.
    const std::string Helper = HelperPath.empty() ? ""
                                                  : "Without the right to listen on port 162 it asks the port helper\n" +
                                                        HelperPath + ", as the window does.\n";
    return "Usage: kerrowan-listen [--port N] [--json] [--no-community] [--bytes] [--stats-every SECONDS]\n"
           "       kerrowan-listen --read CAPTURE [--json] [--no-community] [--bytes]\n"
           "       kerrowan-listen --help | --version\n"
           "       kerrowan-listen --add-v3-user NAME [--engine-id HEX] [--auth PROTOCOL] [--priv PROTOCOL]\n"
           "       kerrowan-listen --list-v3-users\n"
           "       kerrowan-listen --remove-v3-user NAME [--engine-id HEX]\n"
           "Takes every SNMP datagram that comes to UDP port 162 (or N), over IPv4 and IPv6,\n"
           "until SIGINT or SIGTERM, and writes each to standard output as the window's Save\n"
           "writes it, or with --json as one JSON object a line (the schema is\n"
           "kerrowan-listen.schema.json). Informs and SNMPv3 discovery are answered; SNMPv3\n"
           "messages are verified and decrypted for the users set up; bindings are named from\n"
           "the MIB files. A session record comes first, the account every SECONDS (60; 0 for\n"
           "never) and when it ends. --read takes a pcap or pcapng file's datagrams instead,\n"
           "and ends at its end. Sockets handed over by systemd (LISTEN_FDS) are listened on\n"
           "in place of binding any.\n" + Helper +
           "--no-community leaves the community out; --bytes adds each datagram's bytes.\n"
           "The user commands are the window's: see kerrowan-listen(1).\n";
}

std::optional<int> AnswerListenCommandLine(const TListenCommandLine& Line, const TReadSecret& ReadSecret, std::ostream& Out,
                                           std::ostream& Err) {
    // Listen is named as this program's own work, for which nothing is returned and the caller
    // goes on to listen.
    return AnswerBeforeWork(Line, TListenCommandLine::TKind::Listen, "kerrowan-listen", ListenHelpText, ReadSecret, Out,
                            Err);
}

}  // namespace kerrowan
