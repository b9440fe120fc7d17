// Where a Windows program with a window (no console of its own) writes
// what its command line answers: the file or pipe its output is redirected
// to, or the console of the Command Prompt or PowerShell it was started
// from; and its arguments as the system gives them, in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace kerrowan {

// The arguments after the program's name, from GetCommandLineW.
std::vector<std::string> WindowsArguments();

// Readies standard input, output and error for the answer; false when the
// program has nowhere to write (started from Explorer, say).
bool ReachConsole();

}  // namespace kerrowan
