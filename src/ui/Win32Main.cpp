#include <iostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/WindowsConsole.h"
#include "ui/Win32Form1.h"
#include "ui/Win32Text.h"

namespace {

// The command line's answer where the program was started from: its
// console or what its output is redirected to, or, started where there is
// none (from Explorer), in a message box.
int Answer(const kerrowan::TCommandLine& Line) {
    if (kerrowan::ReachConsole()) {
        const std::optional<int> Done =
            kerrowan::AnswerCommandLine(Line, kerrowan::StandardInputSecrets(), std::cout, std::cerr);
        std::cout.flush();
        return Done.value_or(0);
    }
    std::ostringstream Out, Err;
    // No passphrase can be read without a console.
    const std::optional<int> Done =
        kerrowan::AnswerCommandLine(Line, [](const std::string&, std::string&) { return false; }, Out, Err);
    const std::string Said = Out.str() + Err.str();
    MessageBoxW(nullptr, kerrowan::Widen(Said).c_str(), L"Kerrowan", Done.value_or(0) == 0 ? MB_ICONINFORMATION : MB_ICONERROR);
    return Done.value_or(0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int ShowCommand) {
    const kerrowan::TCommandLine Line = kerrowan::ReadCommandLine(kerrowan::WindowsArguments());
    if (Line.Kind != kerrowan::TCommandLine::TKind::Window) return Answer(Line);
    kerrowan::TForm1 Form1(Instance, {kerrowan::ListeningPlaceOf(Line)});
    Form1.Desk().ReadMibFiles();
    Form1.Show(ShowCommand);
    if (!Line.Capture.empty()) Form1.Desk().OpenCapture(std::filesystem::u8path(Line.Capture));
    return Form1.Run();
}
