// The front door every program reads its command line through: what each
// line asks, and what is answered without a window.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CommandLine.h"
#include "cli/ListenCommandLine.h"

namespace kerrowan {
namespace {

using TKind = TCommandLine::TKind;

TEST(CommandLine, EachLineIsReadForWhatItAsks) {
    // Port 0 and an empty Capture stand for what the line did not give. 4294967458 is 2^32 + 162,
    // which would pass as port 162 if it were cut to 32 bits. The toolkit's -platform takes the
    // word after it, so "offscreen" must not be read as a capture, while "a.pcap" after it must.
    const struct {
        const char* Reason;
        std::vector<std::string> Args;
        TKind Kind;
        std::string Problem;
        uint16_t Port = 0;
        std::string Capture;
    } Cases[] = {
        {"nothing opens the window", {}, TKind::Window, "", 0, ""},
        {"the toolkit's own options are left to it", {"-platform", "offscreen"}, TKind::Window, "", 0, ""},
        {"--version wherever it stands", {"-platform", "offscreen", "--version"}, TKind::Version, "", 0, ""},
        {"--help before --version", {"--help", "--version"}, TKind::Help, "", 0, ""},
        {"a user command takes the line, its options after it", {"--add-v3-user", "u1", "--auth", "SHA"},
         TKind::UserCommand, "", 0, ""},
        {"a user command's own --help is its option, not the help", {"--remove-v3-user", "--help"},
         TKind::UserCommand, "", 0, ""},
        {"an option of two dashes that is none of ours", {"--frobnicate"}, TKind::Wrong,
         "there is no option --frobnicate; kerrowan --help lists them", 0, ""},
        {"a user command after another word", {"-platform", "offscreen", "--list-v3-users"}, TKind::Wrong,
         "--list-v3-users comes first, before anything else", 0, ""},
        {"another port, as two words", {"--port", "1162"}, TKind::Window, "", 1162, ""},
        {"another port, joined", {"--port=65535"}, TKind::Window, "", 65535, ""},
        {"the lowest port", {"--port", "1"}, TKind::Window, "", 1, ""},
        {"port 0 is none to listen on", {"--port", "0"}, TKind::Wrong,
         "--port 0 is no port: give a number from 1 to 65535", 0, ""},
        {"past the last port", {"--port", "65536"}, TKind::Wrong,
         "--port 65536 is no port: give a number from 1 to 65535", 0, ""},
        {"a number that would wrap", {"--port=4294967458"}, TKind::Wrong,
         "--port 4294967458 is no port: give a number from 1 to 65535", 0, ""},
        {"a sign is no digit", {"--port", "+162"}, TKind::Wrong, "--port +162 is no port: give a number from 1 to 65535", 0, ""},
        {"--port with nothing after it", {"--port"}, TKind::Wrong, "--port needs a port number, 1 to 65535", 0, ""},
        {"a capture to open, on a port", {"site-7.pcapng", "--port", "1162"}, TKind::Window, "", 1162, "site-7.pcapng"},
        {"a toolkit option's value is not a capture", {"-platform", "offscreen", "a.pcap"}, TKind::Window, "", 0,
         "a.pcap"},
        {"two captures", {"a.pcap", "b.pcap"}, TKind::Wrong, "one capture file at a time: a.pcap or b.pcap", 0, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TCommandLine Line = ReadCommandLine(Case.Args);
        EXPECT_EQ(Line.Kind, Case.Kind);
        // Compared for each kind, so a line that is understood must also leave the problem empty.
        EXPECT_EQ(Line.Problem, Case.Problem);
        // A port and a capture matter only to a line that opens the window; for the other kinds
        // they are not compared.
        if (Case.Kind == TKind::Window) {
            EXPECT_EQ(Line.Port, Case.Port);
            EXPECT_EQ(Line.Capture, Case.Capture);
            // Without a port on the line, the place to listen is chosen elsewhere, so there is no
            // number from the case to compare it with.
            if (Case.Port != 0) {
                EXPECT_EQ(ListeningPlaceOf(Line).Port, Case.Port);
            }
        }
        if (Case.Kind == TKind::UserCommand) {
            // The whole line is handed on, the command's own word first, so that its options,
            // --help among them, are read by the user command itself.
            EXPECT_EQ(Line.UserCommand, Case.Args);
        }
    }
}

TEST(CommandLine, WhatIsNoWindowIsAnsweredWithItsExitCode) {
    // Reads and answers a line in one step, as a program would, and gives back the exit code, or
    // nullopt when there is none yet.
    const auto Answer = [](const std::vector<std::string>& Args, std::string& Out, std::string& Err) {
        // New streams for each call, and Out and Err are overwritten from them below, so a check
        // sees what its own line wrote and nothing left from the line before.
        std::ostringstream O, E;
        const std::optional<int> Code =
            AnswerCommandLine(ReadCommandLine(Args), [](const std::string&, std::string&) { return false; }, O, E);
        Out = O.str();
        Err = E.str();
        return Code;
    };
    std::string Out, Err;
    // nullopt is not the same as 0: it tells the program to go on, where a code tells it to exit.
    EXPECT_EQ(Answer({}, Out, Err), std::nullopt) << "the window is the program's to open";
    EXPECT_EQ(Answer({"--version"}, Out, Err), 0);
    EXPECT_EQ(Out, std::string("kerrowan ") + KERROWAN_VERSION + "\n");
    EXPECT_EQ(Answer({"--help"}, Out, Err), 0);
    EXPECT_EQ(Out.rfind("Usage: kerrowan [--port N] [CAPTURE]\n", 0), 0u) << Out;
    // A wrong line exits with 2 and speaks on the error stream only, so output piped to another
    // program stays empty.
    EXPECT_EQ(Answer({"--frobnicate"}, Out, Err), 2);
    EXPECT_EQ(Err, "kerrowan: there is no option --frobnicate; kerrowan --help lists them\n");
    EXPECT_TRUE(Out.empty());
    EXPECT_EQ(Answer({"--add-v3-user"}, Out, Err), 2) << "a user command is carried out, here refused";
    // Only part of the message is looked for, as its full wording belongs to the user command and
    // not to the command line.
    EXPECT_NE(Err.find("needs a user name"), std::string::npos) << Err;
}

// The headless program's line: its options in either form, each checked.
TEST(ListenCommandLine, EachLineIsReadForWhatItAsks) {
    using TListenKind = TListenCommandLine::TKind;
    // Each option with a value is tried as two words and joined by "=". Both ends of the range for
    // --stats-every matter: 0 is accepted and means never, 86401 is one past the last. Unlike the
    // window's line, a bare word is refused here, and a capture has to come through --read.
    const struct {
        const char* Reason;
        std::vector<std::string> Args;
        TListenKind Kind;
        std::string Problem;
        uint16_t Port = 0;
        bool Json = false;
        // The default of 60 seconds, which a line that does not give --stats-every must come out
        // with.
        int32_t Every = 60;
    } Cases[] = {
        {"nothing listens on the trap port as text", {}, TListenKind::Listen, "", 0, false, 60},
        {"JSON on another port, stats every 5 s", {"--json", "--port=1162", "--stats-every", "5"}, TListenKind::Listen, "",
         1162, true, 5},
        {"stats never", {"--stats-every=0"}, TListenKind::Listen, "", 0, false, 0},
        {"stats past a day", {"--stats-every", "86401"}, TListenKind::Wrong,
         "--stats-every 86401 is not a number of seconds from 0 (never) to 86400", 0, false, 60},
        {"stats of a sign", {"--stats-every", "-1"}, TListenKind::Wrong,
         "--stats-every -1 is not a number of seconds from 0 (never) to 86400", 0, false, 60},
        {"a flag given a value", {"--json=yes"}, TListenKind::Wrong,
         "there is no option --json=yes; kerrowan-listen --help lists them", 0, false, 60},
        {"a word of the window's", {"site.pcap"}, TListenKind::Wrong,
         "there is no option site.pcap; kerrowan-listen --help lists them", 0, false, 60},
        {"--read and --port together", {"--read", "a.pcap", "--port", "1162"}, TListenKind::Wrong,
         "--read takes the capture's datagrams to any port: give --port or --read", 0, false, 60},
        {"--read with nothing after it", {"--read"}, TListenKind::Wrong,
         "--read needs a value; kerrowan-listen --help says which", 0, false, 60},
        {"a user command takes the line", {"--add-v3-user", "u1", "--json"}, TListenKind::UserCommand, "", 0, false, 60},
        {"--version", {"--json", "--version"}, TListenKind::Version, "", 0, false, 60},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TListenCommandLine Line = ReadListenCommandLine(Case.Args);
        EXPECT_EQ(Line.Kind, Case.Kind);
        EXPECT_EQ(Line.Problem, Case.Problem);
        // The options are compared only for a line that listens; for the others the kind and the
        // problem are all that is checked.
        if (Case.Kind != TListenKind::Listen) continue;
        EXPECT_EQ(Line.Port, Case.Port);
        EXPECT_EQ(Line.Json, Case.Json);
        EXPECT_EQ(Line.StatsEverySeconds, Case.Every);
    }
    // The file name has a space because the arguments arrive already split, and it must stay one
    // value. The two flags after it take no value, so each must be read as an option of its own
    // and not as part of --read.
    const TListenCommandLine Read = ReadListenCommandLine({"--read", "a b.pcapng", "--no-community", "--bytes"});
    EXPECT_EQ(Read.Read, "a b.pcapng");
    EXPECT_FALSE(Read.Community);
    EXPECT_TRUE(Read.Bytes);
}

}  // namespace
}  // namespace kerrowan
