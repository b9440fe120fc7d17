#include "listen/Headless.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/Counted.h"
#include "mibfiles/MibLoading.h"
#include "receive/CaptureReading.h"
#include "receive/Listening.h"
#include "settings/MibSetting.h"
#include "show/CaptureLines.h"
#include "show/HonestText.h"
#include "show/TrapLines.h"
#include "users/UserSetup.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>
#endif

namespace kerrowan {
namespace {

using Clock = std::chrono::steady_clock;

// How long the end waits for what is queued to be written, and for the
// output to take the closing record.
constexpr int DrainMs = 3000;
constexpr int SayMs = 3000;
// How long the start waits for the MIB files to be read, so that the first
// datagrams are named as the rest are.
constexpr auto MibWait = std::chrono::seconds(10);
constexpr auto Tick = std::chrono::milliseconds(100);

std::string DatagramText(const TTaken& Taken) {
    std::string Text;
    for (const std::string& Line : DatagramLines(ViewOf(Taken))) Text.append(Line).append("\n");
    return Text.append("\n");
}

void WaitForMibs(const TMibLoading& Mibs) {
    for (const Clock::time_point Until = Clock::now() + MibWait; Mibs.Loads() == 0 && Clock::now() < Until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// What could not be read of the settings and the MIB files.
std::vector<std::string> Notices(const TUserSetup& Users, const TMibLoading& Mibs) {
    std::vector<std::string> Said;
    for (const std::string& Problem : {Users.Problem(), Users.EngineProblem()})
        if (!Problem.empty()) Said.push_back(Problem);
    for (const std::string& Line : Mibs.Summary())
        if (Line.rfind("Not read: ", 0) == 0 || Line.rfind("None of the MIB folders", 0) == 0) Said.push_back(Line);
    return Said;
}

std::string AddressOf(platform::SocketHandle Socket) {
    sockaddr_storage Where{};
    platform::SocketLength Length = sizeof Where;
    if (getsockname(Socket, reinterpret_cast<sockaddr*>(&Where), &Length) != 0) return {};
    return TAddress::Of(Where).Text();
}

}  // namespace

THeadlessWriter::THeadlessWriter(std::FILE* Out, bool Json, TJsonChoices Choices) : Out(Out), AsJson(Json), Choices(Choices) {}

bool THeadlessWriter::Flush() {
    if (Failure) return false;
    const bool Went = std::fwrite(Pending.data(), 1, Pending.size(), Out) == Pending.size() && std::fflush(Out) == 0;
    Pending.clear();
    if (!Went) Failure = true;
    return Went;
}

void THeadlessWriter::Open(const std::function<std::string(uint64_t Seq)>& Make) {
    {
        const std::lock_guard<std::timed_mutex> Hold(Lock);
        Pending = Make(++Seq);
        Flush();
    }
    const std::lock_guard<std::mutex> Hold(GateLock);
    Opened = true;
    GateOpened.notify_all();
}

void THeadlessWriter::Take(TTakenBatch& Batch) {
    if (Batch.Datagrams.empty()) return;
    {
        std::unique_lock<std::mutex> Hold(GateLock);
        GateOpened.wait(Hold, [this] { return Opened; });
    }
    const std::lock_guard<std::timed_mutex> Hold(Lock);
    if (Failure) {
        FailedCount += Batch.Datagrams.size();
        return;
    }
    for (const TTaken& Taken : Batch.Datagrams) Pending += AsJson ? DatagramJson(Taken, ++Seq, Choices) : DatagramText(Taken);
    if (Flush()) WrittenCount += Batch.Datagrams.size();
    else FailedCount += Batch.Datagrams.size();
}

bool THeadlessWriter::Say(const std::function<std::string(uint64_t Seq)>& Make, int Ms) {
    std::unique_lock<std::timed_mutex> Hold(Lock, std::chrono::milliseconds(Ms));
    if (!Hold.owns_lock() || Failure) return false;
    Pending = Make(++Seq);
    return Flush();
}

void THeadlessTally::Take(TTakenBatch& Batch) {
    uint64_t Held = Batch.PassedOver.Discovery.Limited + Batch.PassedOver.TimeWindow.Limited;
    for (const TTaken& Taken : Batch.Datagrams) Held += Taken.AnswerLimited ? 1 : 0;
    TakenCount += Batch.Datagrams.size();
    HeldCount += Held;
}

bool SocketsHandedOver(std::vector<platform::SocketHandle>& Sockets, std::string& Why) {
    Sockets.clear();
#ifdef _WIN32
    (void)Why;
    return true;
#else
    const char* Pid = std::getenv("LISTEN_PID");
    const char* Count = std::getenv("LISTEN_FDS");
    if (Pid == nullptr || Count == nullptr) return true;
    const long For = std::strtol(Pid, nullptr, 10), Fds = std::strtol(Count, nullptr, 10);
    // Meant for this process alone; whatever it starts must not take them.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (For != static_cast<long>(getpid()) || Fds <= 0) return true;
    if (Fds > 16) {
        Why = "systemd handed over " + std::to_string(Fds) + " sockets; at most 16 are listened on";
        return false;
    }
    for (int Fd = 3; Fd < 3 + Fds; ++Fd) {
        int Type = 0;
        socklen_t Length = sizeof Type;
        if (getsockopt(Fd, SOL_SOCKET, SO_TYPE, &Type, &Length) != 0 || Type != SOCK_DGRAM) {
            Why = "descriptor " + std::to_string(Fd) + " that systemd handed over is no datagram socket: the socket unit "
                  "needs ListenDatagram=";
            return false;
        }
        fcntl(Fd, F_SETFD, FD_CLOEXEC);
        Sockets.push_back(Fd);
    }
    return true;
#endif
}

int RunHeadless(THeadlessRun Run) {
    std::ostream& Err = *Run.Err;
    const TListenCommandLine& Line = Run.Line;
    TUserSetup Users;
    TMibLoading Mibs;
    Mibs.Start(MibFoldersToRead(SettingsFolder()));
    Mibs.Watch([] { return MibFoldersToRead(SettingsFolder()); });
    WaitForMibs(Mibs);

    THeadlessWriter Writer(Run.Out, Line.Json, {Line.Community, Line.Bytes});
    THeadlessTally Tally;
    TQueuedOutlet Queue(Writer, Run.MostWaiting);
    THeadlessSession Session;
    Session.Users = Users.Users().size();
    Session.Notices = Notices(Users, Mibs);
    Session.MibModules = Mibs.Modules();

    const bool Reading = !Line.Read.empty();
    // A capture is read as fast as it is written: nothing of it is lost.
    TCaptureReading Capture(Users.Security(), {&Tally, &Writer});
    TListeningPlace Place;
    if (Line.Port != 0) Place.Port = Line.Port;
    TListening Listening(Users.Security(), Place, {&Tally, &Queue});
    if (Reading) {
        std::string Why;
        if (!Capture.Start(std::filesystem::u8path(Line.Read), 0, Why)) {
            Err << "kerrowan-listen: " << CaptureNotOpened(Line.Read, Why) << "\n";
            return 1;
        }
        Session.Source = "capture";
        Session.Capture = Line.Read;
    } else {
        Session.Source = Run.Handed.empty() ? "port" : "systemd";
        for (const platform::SocketHandle Socket : Run.Handed) Session.Addresses.push_back(AddressOf(Socket));
        Listening.UseHanded(Run.Handed);
        TTrapAttempt Failure;
        if (!Listening.Start(Failure)) {
            for (const std::string& Said : AttemptLines(Failure)) Err << "kerrowan-listen: " << Said << "\n";
            return 1;
        }
        Session.Port = Listening.Where().Port;
        Session.Ipv6 = Listening.Ipv6();
        if (Run.Handed.empty()) {
            Session.Addresses.push_back("0.0.0.0");
            if (Session.Ipv6) Session.Addresses.push_back("::");
        }
        Session.BufferBytes = Listening.BufferBytes();
        Session.DropsCounted = Listening.DropsCounted();
    }
    const auto Now = [] { return std::chrono::system_clock::now(); };
    Writer.Open([&](uint64_t Seq) { return Line.Json ? SessionJson(Session, Seq, Now()) : SessionText(Session, Now()); });

    const auto Account = [&] {
        THeadlessAccount Made;
        Made.Taken = Tally.Taken();
        Made.Written = Writer.Written();
        Made.NotWritten = Writer.Failed() + Queue.NotTaken();
        Made.DropsCounted = !Reading && Listening.DropsCounted();
        Made.DroppedBySystem = Reading ? 0 : Listening.Dropped();
        Made.Answered = Reading ? 0 : Listening.Answered();
        Made.HeldBack = Tally.HeldBack();
        Made.PassedOver = Reading ? 0 : Listening.PassedOver();
        return Made;
    };
    const auto Say = [&](const char* Type, const std::string& Why) {
        const THeadlessAccount Made = Account();
        return Writer.Say([&](uint64_t Seq) { return Line.Json ? AccountJson(Type, Made, Why, Seq, Now())
                                                               : AccountText(Type, Made, Why, Now()); },
                          SayMs);
    };

    const auto Every = std::chrono::seconds(Line.StatsEverySeconds);
    Clock::time_point NextStats = Clock::now() + Every;
    std::string Why;
    for (;;) {
        if (Run.StopAsked()) {
            Why = "stopped";
            break;
        }
        if (Writer.Broken()) {
            Why = "the output failed";
            break;
        }
        if (Reading && Capture.Ended()) {
            Why = "the end of the capture";
            break;
        }
        if (Line.StatsEverySeconds > 0 && Clock::now() >= NextStats) {
            Say("stats", "");
            NextStats += Every;
        }
        std::this_thread::sleep_for(Tick);
    }
    if (Reading) {
        Capture.Stop();
        const TCaptureReading::TResult Result = Capture.Finish();
        const TCaptureAccount& Read = Result.Account;
        if (!Writer.Broken()) {
            Why = "the end of the capture: " + Counted(Read.Packets) + " packets, " + Counted(Read.Taken) +
                  " UDP datagrams, " + Counted(Read.PassedOver()) + " passed over";
            if (!Read.Fault.empty()) Why += "; reading stopped at byte " + std::to_string(Read.FaultAt) + ": " + Read.Fault;
            if (!Result.ReadError.empty()) Why += "; " + Result.ReadError;
        }
    }
    Listening.Stop();
    const bool Drained = Queue.Drain(DrainMs);
    const int Code = Writer.Broken() ? 1 : 0;
    if (!Say("closing", Why)) {
        Err << "kerrowan-listen: " << AccountText("closing", Account(), Why, Now()) << std::flush;
        // An output that takes nothing more holds the writer's thread in
        // its write: the process ends without waiting for it.
        if (!Drained || !Writer.Broken()) std::_Exit(Code);
    }
    return Code;
}

}  // namespace kerrowan
