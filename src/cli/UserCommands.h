// The SNMPv3 user commands of the command line, for administrators and
// scripts, with no display needed: --add-v3-user, --list-v3-users and
// --remove-v3-user. Passphrases come from standard input, one a line, never
// from the command line, where any local user's ps shows them.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kerrowan {

// Reads one passphrase, asking with Prompt when a person types it; false
// when there is none to read.
using TReadSecret = std::function<bool(const std::string& Prompt, std::string& Secret)>;

// The exit code when Args (the arguments after the program's name) are one
// of the user commands, which it has then carried out: 0 done, 1 the users
// file could not be read or written, 2 bad input (nothing changed);
// nothing when they are none of them.
std::optional<int> AnswerUserCommand(const std::vector<std::string>& Args, const TReadSecret& ReadSecret,
                                     std::ostream& Out, std::ostream& Err);

// Reads secrets from standard input: on a terminal asking for each with its
// echo off, otherwise one a line.
TReadSecret StandardInputSecrets();

}  // namespace kerrowan
