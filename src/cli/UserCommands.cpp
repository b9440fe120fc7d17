/*
 * Carries out the three SNMPv3 user commands and supplies the reader of their passphrases.
 * AnswerUserCommand parses the line, reads the stored users, and then lists them or goes on to Add
 * or Remove. Both of these make their change through Write, which runs it inside ChangeUsers on
 * the users as they are at that moment. Results go to Out and complaints to Err; the exit code is
 * 0 when done, 2 for bad input and 1 when the users' file cannot be read or changed.
 */
#include "cli/UserCommands.h"

#include <algorithm>
#include <iostream>

#include "base/Hex.h"
#include "settings/PrivateFile.h"
#include "settings/Settings.h"
#include "show/HonestText.h"
#include "show/SecurityLines.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <cstdio>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace kerrowan {
namespace {

// What Parse makes of the line; Command and Input are to be used only while Problem is empty.
struct TParsed {
    std::string Command;
    TUserInput Input;
    std::string Problem;
};

// The command and its options; a problem when an option is unknown, given
// twice, or lacks its value.
TParsed Parse(const std::vector<std::string>& Args) {
    TParsed Parsed;
    Parsed.Command = Args.front();
    // Adding and removing name a user and may give an engine; listing takes neither, nor any
    // option at all.
    const bool Naming = Parsed.Command != "--list-v3-users";
    size_t At = 1;
    if (Naming) {
        // A word starting with two dashes is taken for an option, not a name, so "--add-v3-user
        // --auth SHA" is told that the name is missing.
        if (Args.size() < 2 || Args[1].rfind("--", 0) == 0) {
            Parsed.Problem = Parsed.Command + " needs a user name";
            return Parsed;
        }
        Parsed.Input.Name = Args[1];
        At = 2;
    }
    std::vector<std::string> Seen;
    // Goes by pairs, an option and its value, and stops at the first problem.
    for (; At < Args.size() && Parsed.Problem.empty(); At += 2) {
        const std::string& Option = Args[At];
        // Value points at the field the option fills, or is null where this command does not take
        // it: --auth and --priv belong to --add-v3-user alone.
        std::string* Value = Option == "--engine-id" && Naming ? &Parsed.Input.EngineId
                             : Option == "--auth" && Parsed.Command == "--add-v3-user" ? &Parsed.Input.Auth
                             : Option == "--priv" && Parsed.Command == "--add-v3-user" ? &Parsed.Input.Priv
                                                                                       : nullptr;
        // Nothing is stored until all three checks pass: in "--auth SHA --auth MD5" the second
        // --auth is reported and Input.Auth is still SHA.
        if (Value == nullptr) Parsed.Problem = Parsed.Command + " takes no " + Option;
        else if (At + 1 >= Args.size()) Parsed.Problem = Option + " needs a value";
        else if (std::find(Seen.begin(), Seen.end(), Option) != Seen.end()) Parsed.Problem = Option + " is given twice";
        else *Value = Args[At + 1], Seen.push_back(Option);
    }
    return Parsed;
}

std::string EngineWords(const std::string& EngineId) { return EngineId.empty() ? "any" : EngineIdText(EngineId); }

// One user in a line: name, engine, protocols, apart by tabs; no key.
std::string Listed(const TUsmUser& User) {
    return ShowBytes(User.Name) + "\t" + EngineWords(User.EngineId) + "\t" + ProtocolName(User.Auth) + "\t" +
           ProtocolName(User.Priv);
}

std::string Described(const TUsmUser& User) {
    return ShowBytes(User.Name) + " (engine " + EngineWords(User.EngineId) + ", authentication " +
           ProtocolName(User.Auth) + ", privacy " + ProtocolName(User.Priv) + ")";
}

int Fail(std::ostream& Err, int Code, const std::string& Why) {
    Err << "kerrowan: " << Why << "\n";
    return Code;
}

// Changes the users as they are now, under the settings lock: Change's
// false with its Why is bad input (exit 2), a file that cannot be read or
// written another failure (exit 1).
int Write(const TUsersChange& Change, const std::string& Done, std::ostream& Out, std::ostream& Err) {
    // ChangeUsers returns false both when Change refuses and when the file fails. Refused tells
    // them apart: it is set only if Change ran and said no, which gives exit 2 with its own words.
    // Otherwise the exit is 1.
    bool Refused = false;
    std::string Why;
    const auto Checked = [&](std::vector<TUsmUser>& Users, std::string& Because) {
        Refused = !Change(Users, Because);
        return !Refused;
    };
    if (!ChangeUsers(SettingsFolder(), Checked, Why)) return Refused ? Fail(Err, 2, Why) : Fail(Err, 1, "nothing changed: " + Why);
    Out << "kerrowan: " << Done << " (" << PathText(SettingsFolder() / "snmpv3-users") << ")\n";
    return 0;
}

int Add(TUserInput Input, const TReadSecret& ReadSecret, std::ostream& Out, std::ostream& Err) {
    // An option left out and the word "none" mean the same: no protocol, so no passphrase is asked
    // for.
    const bool Auth = !Input.Auth.empty() && Input.Auth != "none";
    const bool Priv = !Input.Priv.empty() && Input.Priv != "none";
    // The protocols are checked before any passphrase is asked for.
    std::string Why;
    if (!CheckUserInput(Input, Why)) return Fail(Err, 2, Why);
    // Authentication comes before privacy, and with piped input that order decides which line is
    // which: the first is the authentication passphrase, the second the privacy one.
    if (Auth && !ReadSecret("Authentication passphrase for " + ShowBytes(Input.Name) + ": ", Input.AuthPassphrase))
        return Fail(Err, 2, "no authentication passphrase on standard input");
    if (Priv && !ReadSecret("Privacy passphrase for " + ShowBytes(Input.Name) + ": ", Input.PrivPassphrase))
        return Fail(Err, 2, "no privacy passphrase on standard input");
    TUsmUser User;
    // The user is made before Write is called, so passphrases that will not do are refused without
    // ChangeUsers being started.
    if (!MakeCheckedUser(Input, User, Why)) return Fail(Err, 2, Why);
    return Write(
        [&User](std::vector<TUsmUser>& Users, std::string&) {
            // This change never refuses, so a failure of Write here is one of the file, with exit
            // 1.
            Users = WithUser(std::move(Users), User);
            return true;
        },
        "SNMPv3 user " + Described(User) + " set up", Out, Err);
}

int Remove(const TUserInput& Input, std::ostream& Out, std::ostream& Err) {
    // Stays empty when no engine was given, which the messages show as "any". Text that is not hex
    // is refused before the users are touched.
    std::string EngineId;
    if (!Input.EngineId.empty() && !HexToBytes(Input.EngineId, EngineId))
        return Fail(Err, 2, "an engine ID is 5 to 32 octets in hex, such as 0x8000000001020304");
    const std::string Which = "SNMPv3 user " + ShowBytes(Input.Name) + " for engine " + EngineWords(EngineId);
    return Write(
        [&](std::vector<TUsmUser>& Users, std::string& Why) {
            // Where no user matches, the change is refused with a reason, and Write turns that
            // into exit 2.
            if (WithoutUser(Users, Input.Name, EngineId)) return true;
            Why = "no " + Which + " is set up";
            return false;
        },
        Which + " removed", Out, Err);
}

}  // namespace

std::optional<int> AnswerUserCommand(const std::vector<std::string>& Args, const TReadSecret& ReadSecret,
                                     std::ostream& Out, std::ostream& Err) {
    if (Args.empty() || (Args[0] != "--add-v3-user" && Args[0] != "--list-v3-users" && Args[0] != "--remove-v3-user"))
        return std::nullopt;
    const TParsed Parsed = Parse(Args);
    if (!Parsed.Problem.empty()) return Fail(Err, 2, Parsed.Problem);
    // Read for all three commands, so that a file that cannot be read ends --add-v3-user before
    // any passphrase is asked for. Only the listing uses these users; Add and Remove work on those
    // ChangeUsers hands them.
    const TStoredUsers Stored = ReadUsers(SettingsFolder());
    if (!Stored.Problem.empty()) return Fail(Err, 1, Stored.Problem);
    if (Parsed.Command == "--list-v3-users") {
        for (const TUsmUser& User : Stored.Users) Out << Listed(User) << "\n";
        return 0;
    }
    if (Parsed.Command == "--remove-v3-user") return Remove(Parsed.Input, Out, Err);
    // The first word was checked above, so only --add-v3-user is left.
    return Add(Parsed.Input, ReadSecret, Out, Err);
}

TReadSecret StandardInputSecrets() {
    return [](const std::string& Prompt, std::string& Secret) {
#ifndef _WIN32
        // Only a terminal gets a prompt and has its echo turned off; piped input is read at the
        // end of the function without either. The prompt goes to standard error, which keeps it
        // out of the command's output.
        if (isatty(STDIN_FILENO)) {
            termios Saved{};
            tcgetattr(STDIN_FILENO, &Saved);
            termios Quiet = Saved;
            Quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            std::cerr << Prompt << std::flush;
            // TCSAFLUSH also drops what was typed but not yet read, so keys pressed before the
            // prompt do not become part of the passphrase.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &Quiet);
            const bool Read = static_cast<bool>(std::getline(std::cin, Secret));
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &Saved);
            // The Enter that ended the line was not echoed, so the cursor is moved on here.
            std::cerr << "\n";
            return Read;
        }
#else
        // A console: asked for with its echo off, as on a terminal.
        const HANDLE Input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD Mode = 0;
        // _isatty is true of any character device, NUL among them; that GetConsoleMode succeeds
        // shows a real console, and gives the mode to be put back afterwards.
        if (_isatty(_fileno(stdin)) && GetConsoleMode(Input, &Mode)) {
            std::cerr << Prompt << std::flush;
            SetConsoleMode(Input, Mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
            const bool Read = static_cast<bool>(std::getline(std::cin, Secret));
            SetConsoleMode(Input, Mode);
            std::cerr << "\n";
            if (!Secret.empty() && Secret.back() == '\r') Secret.pop_back();
            return Read;
        }
#endif
        // Fails only when the input has ended with nothing more to read: an empty line is a secret
        // of no characters and returns true, and a last line without its newline still counts.
        if (!std::getline(std::cin, Secret)) return false;
        // A line ended as Windows ends them keeps no carriage return.
        if (!Secret.empty() && Secret.back() == '\r') Secret.pop_back();
        return true;
    };
}

}  // namespace kerrowan
