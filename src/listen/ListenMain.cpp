// kerrowan-listen: Kerrowan without a window, for pipelines and services.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "cli/ListenCommandLine.h"
#include "listen/Headless.h"
#include "settings/PrivateFile.h"

#ifdef _WIN32
#include "cli/WindowsConsole.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <time.h>
#endif

namespace {

#ifdef _WIN32
std::atomic<bool> Asked{false};

BOOL WINAPI OnControl(DWORD Event) {
    if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT && Event != CTRL_CLOSE_EVENT && Event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    Asked = true;
    return TRUE;
}

void ReadyForStops() {
    SetConsoleCtrlHandler(OnControl, TRUE);
    // Lines end in a line feed alone, as JSON lines do everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
}

bool StopAsked() { return Asked.load(); }
#else
sigset_t Stops;

// SIGINT and SIGTERM are taken by the main thread alone, when it looks:
// every thread started after this has them blocked, so that none of them
// is interrupted in a write or a receive. A closed pipe is a failed write,
// not a signal.
void ReadyForStops() {
    sigemptyset(&Stops);
    sigaddset(&Stops, SIGINT);
    sigaddset(&Stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopAsked() {
    const timespec Now{0, 0};
    return sigtimedwait(&Stops, nullptr, &Now) > 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The arguments as the system has them, in UTF-8, not the code page's.
    (void)argc, (void)argv;
    const kerrowan::TListenCommandLine Line = kerrowan::ReadListenCommandLine(kerrowan::WindowsArguments());
#else
    kerrowan::ForbidCoreDumps();
    const kerrowan::TListenCommandLine Line = kerrowan::ReadListenCommandLine({argv + 1, argv + argc});
#endif
    if (const std::optional<int> Done =
            kerrowan::AnswerListenCommandLine(Line, kerrowan::StandardInputSecrets(), std::cout, std::cerr))
        return *Done;
    ReadyForStops();
    kerrowan::THeadlessRun Run;
    Run.Line = Line;
    Run.Err = &std::cerr;
    Run.StopAsked = StopAsked;
    std::string Why;
    if (!kerrowan::SocketsHandedOver(Run.Handed, Why)) {
        std::cerr << "kerrowan-listen: " << Why << "\n";
        return 1;
    }
    if (!Run.Handed.empty() && (Line.Port != 0 || !Line.Read.empty())) {
        std::cerr << "kerrowan-listen: systemd handed over sockets to listen on; --port and --read are for a start without them\n";
        return 2;
    }
    return kerrowan::RunHeadless(std::move(Run));
}
