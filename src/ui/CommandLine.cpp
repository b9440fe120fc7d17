#include "ui/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/PortHelper.h"

namespace kerrowan {
namespace {

bool Asked(int Argc, const char* const* Argv, const char* Option) {
    for (int Index = 1; Index < Argc; ++Index)
        if (std::strcmp(Argv[Index], Option) == 0) return true;
    return false;
}

bool Set(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0';
}

}  // namespace

std::optional<int> AnswerCommandLine(int Argc, const char* const* Argv) {
    if (Asked(Argc, Argv, "--version")) {
        std::printf("kerrowan %s\n", KERROWAN_VERSION);
        return 0;
    }
    if (Asked(Argc, Argv, "--help")) {
        std::printf(
            "Usage: kerrowan [--help | --version]\n"
            "Opens a window whose Receive button listens on UDP port 162 for up to 5 seconds\n"
            "and shows the SNMP trap that arrives. Without the right to listen on port 162\n"
            "it asks the port helper %s,\n"
            "which root and the members of its group may start. See kerrowan(1).\n",
            PortHelperPath());
        return 0;
    }
    // Qt would abort with a core dump; a platform named outright (offscreen,
    // say) needs no display.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM") && !Asked(Argc, Argv, "-platform")) {
        std::fprintf(stderr, "kerrowan: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    return std::nullopt;
}

}  // namespace kerrowan
