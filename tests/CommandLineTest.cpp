// The front door every program reads its command line through: what each
// line asks, and what is answered without a window.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CommandLine.h"

namespace kerrowan {
namespace {

using TKind = TCommandLine::TKind;

TEST(CommandLine, EachLineIsReadForWhatItAsks) {
    const struct {
        const char* Reason;
        std::vector<std::string> Args;
        TKind Kind;
        std::string Problem;
    } Cases[] = {
        {"nothing opens the window", {}, TKind::Window, ""},
        {"the toolkit's own options are left to it", {"-platform", "offscreen"}, TKind::Window, ""},
        {"--version wherever it stands", {"-platform", "offscreen", "--version"}, TKind::Version, ""},
        {"--help before --version", {"--help", "--version"}, TKind::Help, ""},
        {"a user command takes the line, its options after it", {"--add-v3-user", "u1", "--auth", "SHA"},
         TKind::UserCommand, ""},
        {"a user command's own --help is its option, not the help", {"--remove-v3-user", "--help"},
         TKind::UserCommand, ""},
        {"an option of two dashes that is none of ours", {"--frobnicate"}, TKind::Wrong,
         "there is no option --frobnicate; kerrowan --help lists them"},
        {"a user command after another word", {"-platform", "offscreen", "--list-v3-users"}, TKind::Wrong,
         "--list-v3-users comes first, before anything else"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TCommandLine Line = ReadCommandLine(Case.Args);
        EXPECT_EQ(Line.Kind, Case.Kind);
        EXPECT_EQ(Line.Problem, Case.Problem);
        if (Case.Kind == TKind::UserCommand) {
            EXPECT_EQ(Line.UserCommand, Case.Args);
        }
    }
}

TEST(CommandLine, WhatIsNoWindowIsAnsweredWithItsExitCode) {
    const auto Answer = [](const std::vector<std::string>& Args, std::string& Out, std::string& Err) {
        std::ostringstream O, E;
        const std::optional<int> Code =
            AnswerCommandLine(ReadCommandLine(Args), [](const std::string&, std::string&) { return false; }, O, E);
        Out = O.str();
        Err = E.str();
        return Code;
    };
    std::string Out, Err;
    EXPECT_EQ(Answer({}, Out, Err), std::nullopt) << "the window is the program's to open";
    EXPECT_EQ(Answer({"--version"}, Out, Err), 0);
    EXPECT_EQ(Out, std::string("kerrowan ") + KERROWAN_VERSION + "\n");
    EXPECT_EQ(Answer({"--help"}, Out, Err), 0);
    EXPECT_EQ(Out.rfind("Usage: kerrowan [--help | --version]\n", 0), 0u) << Out;
    EXPECT_EQ(Answer({"--frobnicate"}, Out, Err), 2);
    EXPECT_EQ(Err, "kerrowan: there is no option --frobnicate; kerrowan --help lists them\n");
    EXPECT_TRUE(Out.empty());
    EXPECT_EQ(Answer({"--add-v3-user"}, Out, Err), 2) << "a user command is carried out, here refused";
    EXPECT_NE(Err.find("needs a user name"), std::string::npos) << Err;
}

}  // namespace
}  // namespace kerrowan
