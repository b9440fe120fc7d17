#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "cli/CommandLine.h"
#include "settings/PrivateFile.h"
#include "ui/Application.h"
#include "ui/Form1.h"

namespace {

bool Set(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0';
}

// Qt would abort with a core dump where there is no display; a platform
// named outright (offscreen, say) needs none.
bool DisplayToOpenOn(int Argc, char** Argv) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return true;
    for (int Index = 1; Index < Argc; ++Index)
        if (std::strcmp(Argv[Index], "-platform") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    kerrowan::ForbidCoreDumps();
    const kerrowan::TCommandLine Line = kerrowan::ReadCommandLine({argv + 1, argv + argc});
    if (const std::optional<int> Done =
            kerrowan::AnswerCommandLine(Line, kerrowan::StandardInputSecrets(), std::cout, std::cerr))
        return *Done;
    if (!DisplayToOpenOn(argc, argv)) {
        std::fprintf(stderr, "kerrowan: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }
    kerrowan::TApplication Application(argc, argv);
    kerrowan::TForm1 Form1(nullptr, {kerrowan::ListeningPlaceOf(Line)});
    Form1.Desk().ReadMibFiles();
    Form1.show();
    if (!Line.Capture.empty()) Form1.Desk().OpenCapture(Line.Capture);
    return Application.exec();
}
