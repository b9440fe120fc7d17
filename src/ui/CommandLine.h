// What the program answers before it opens its window: --version, --help,
// and a plain word when there is no display to open it on.
#pragma once

#include <optional>

namespace kerrowan {

// The exit code when the program is done before any window (it printed the
// answer); nothing when the window is to open.
std::optional<int> AnswerCommandLine(int Argc, const char* const* Argv);

}  // namespace kerrowan
