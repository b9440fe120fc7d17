#include "listen/Headless.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/Counted.h"
#include "mibfiles/MibLoading.h"
#include "net/BlockSocket.h"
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

// Listens where the run says, the sockets handed over or the place, and
// says where in Session; false, with why on Err, when it could not.
bool StartListening(TListening& Listening, const std::vector<platform::SocketHandle>& Handed, THeadlessSession& Session,
                    std::ostream& Err) {
    Session.Source = Handed.empty() ? "port" : "systemd";
    for (const platform::SocketHandle Socket : Handed) Session.Addresses.push_back(TAddress::Of(TUDPBlockSocket::BoundAddress(Socket)).Text());
    Listening.UseHanded(Handed);
    TTrapAttempt Failure;
    if (!Listening.Start(Failure)) {
        for (const std::string& Said : AttemptLines(Failure)) Err << "kerrowan-listen: " << Said << "\n";
        return false;
    }
    Session.Port = Listening.Where().Port;
    Session.Ipv6 = Listening.Ipv6();
    if (Handed.empty()) {
        Session.Addresses.push_back("0.0.0.0");
        if (Session.Ipv6) Session.Addresses.push_back("::");
    }
    Session.BufferBytes = Listening.BufferBytes();
    Session.DropsCounted = Listening.DropsCounted();
    return true;
}

// Waits, saying the account every so often, until the run is asked to
// stop, its output fails or Ended says so; why it ended.
std::string WaitForEnd(const THeadlessRun& Run, const THeadlessOutput& Output, const std::function<bool()>& Ended,
                       const std::function<void()>& Stats) {
    const auto Every = std::chrono::seconds(Run.Line.StatsEverySeconds);
    for (Clock::time_point NextStats = Clock::now() + Every;; std::this_thread::sleep_for(Tick)) {
        if (Run.StopAsked()) return "stopped";
        if (Output.Broken()) return "the output failed";
        if (Ended()) return "the end of the capture";
        if (Run.Line.StatsEverySeconds > 0 && Clock::now() >= NextStats) {
            Stats();
            NextStats += Every;
        }
    }
}

// What reading a capture came to, after why it ended.
std::string CaptureEndWords(const TCaptureReading::TResult& Result) {
    const TCaptureAccount& Read = Result.Account;
    std::string Words = ": " + Counted(Read.Packets) + " packets read, " + Counted(Read.Taken) + " UDP datagrams, " +
                        Counted(Read.PassedOver()) + " passed over";
    if (!Read.Fault.empty()) Words += "; reading stopped at byte " + std::to_string(Read.FaultAt) + ": " + Read.Fault;
    if (!Result.ReadError.empty()) Words += "; " + Result.ReadError;
    return Words;
}

}  // namespace

THeadlessOutput::THeadlessOutput(std::FILE* Out, TOptions Options) : Out(Out), Options(Options) {
    // A datagram's JSON takes a few microseconds: a few threads make them
    // while the readers of receiving have the rest of the cores.
    const size_t Count = std::clamp<size_t>(std::thread::hardware_concurrency() / 3, 1, 4);
    for (size_t Index = 0; Index < Count; ++Index) Makers.emplace_back([this] { Format(); });
}

THeadlessOutput::~THeadlessOutput() {
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Stopping = true;
    }
    Came.notify_all();
    for (std::thread& Maker : Makers) Maker.join();
}

void THeadlessOutput::Queue(uint64_t Order, TItem Item) {
    Items.emplace(Order, std::move(Item));
    ToMake.push_back(Order);
    Came.notify_one();
}

void THeadlessOutput::Take(TTakenBatch& Batch) {
    if (Batch.Datagrams.empty()) return;
    const size_t Count = Batch.Datagrams.size();
    std::unique_lock<std::mutex> Hold(Lock);
    if (Options.WaitForRoom)
        Went.wait(Hold, [&] { return Waiting == 0 || Waiting + Count <= Options.MostWaiting || Failure; });
    if (Failure || Waiting + Count > Options.MostWaiting) {
        NotWrittenCount += Count;
        return;
    }
    Waiting += Count;
    const uint64_t Seq = NextSeq;
    NextSeq += Count;
    Queue(NextOrder++, {Seq, std::make_shared<const TTakenBatch>(Batch), {}, false});
}

void THeadlessOutput::Open(const TMake& Make) {
    const std::lock_guard<std::mutex> Hold(Lock);
    Queue(0, {1, nullptr, Make(1), false});
}

bool THeadlessOutput::Say(const TMake& Make, int Ms) {
    std::unique_lock<std::mutex> Hold(Lock);
    if (RecordsWaiting >= MostRecords || Failure) return false;
    ++RecordsWaiting;
    const uint64_t Order = NextOrder++;
    const uint64_t Seq = NextSeq++;
    Queue(Order, {Seq, nullptr, Make(Seq), false});
    const bool Done = Went.wait_for(Hold, std::chrono::milliseconds(Ms), [&] { return NextWrite > Order || Failure; });
    return Done && !Failure;
}

bool THeadlessOutput::Drain(int Ms) {
    std::unique_lock<std::mutex> Hold(Lock);
    return Went.wait_for(Hold, std::chrono::milliseconds(Ms), [this] { return Items.empty() || Failure; });
}

std::string THeadlessOutput::Lines(TItem& Item) const {
    if (Item.Batch == nullptr) return std::move(Item.Text);
    std::string Text;
    uint64_t Seq = Item.Seq;
    for (const TTaken& Taken : Item.Batch->Datagrams)
        Text += Options.Json ? DatagramJson(Taken, Seq++, Options.Choices) : DatagramText(Taken);
    return Text;
}

void THeadlessOutput::Format() {
    std::unique_lock<std::mutex> Hold(Lock);
    for (;;) {
        Came.wait(Hold, [this] { return Stopping || !ToMake.empty(); });
        if (ToMake.empty()) return;
        TItem& Item = Items.at(ToMake.front());
        ToMake.pop_front();
        Hold.unlock();
        // The map's nodes stay where they are: this one is touched by this
        // thread alone until it is marked made.
        std::string Text = Lines(Item);
        Hold.lock();
        Item.Text = std::move(Text);
        Item.Made = true;
        if (!Writing) WriteReady(Hold);
    }
}

void THeadlessOutput::WriteReady(std::unique_lock<std::mutex>& Hold) {
    Writing = true;
    for (auto Next = Items.find(NextWrite); Next != Items.end() && Next->second.Made; Next = Items.find(NextWrite)) {
        TItem Item = std::move(Next->second);
        Items.erase(Next);
        const size_t Count = Item.Batch != nullptr ? Item.Batch->Datagrams.size() : 0;
        Hold.unlock();
        bool Wrote = !Failure;
        if (Wrote) Wrote = std::fwrite(Item.Text.data(), 1, Item.Text.size(), Out) == Item.Text.size() && std::fflush(Out) == 0;
        if (!Wrote) Failure = true;
        (Wrote ? WrittenCount : NotWrittenCount) += Count;
        // Dropped here, away from the lock.
        Item = {};
        Hold.lock();
        Waiting -= Count;
        RecordsWaiting -= Count == 0 && NextWrite > 0 ? 1 : 0;
        ++NextWrite;
        Went.notify_all();
    }
    Writing = false;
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

    const bool Reading = !Line.Read.empty();
    // A capture waits for room: nothing of it is lost.
    THeadlessOutput Output(Run.Out, {Line.Json, {Line.Community, Line.Bytes}, Run.MostWaiting, Reading});
    THeadlessTally Tally;
    THeadlessSession Session;
    Session.Users = Users.Users().size();
    Session.Notices = Notices(Users, Mibs);
    Session.MibModules = Mibs.Modules();

    TCaptureReading Capture(Users.Security(), {&Tally, &Output});
    TListeningPlace Place;
    if (Line.Port != 0) Place.Port = Line.Port;
    TListening Listening(Users.Security(), Place, {&Tally, &Output});
    if (Reading) {
        std::string Why;
        if (!Capture.Start(std::filesystem::u8path(Line.Read), 0, Why)) {
            Err << "kerrowan-listen: " << CaptureNotOpened(Line.Read, Why) << "\n";
            return 1;
        }
        Session.Source = "capture";
        Session.Capture = Line.Read;
    } else if (!StartListening(Listening, Run.Handed, Session, Err)) {
        return 1;
    }
    const auto Now = [] { return std::chrono::system_clock::now(); };
    Output.Open([&](uint64_t Seq) { return Line.Json ? SessionJson(Session, Seq, Now()) : SessionText(Session, Now()); });

    const auto Account = [&] {
        THeadlessAccount Made;
        Made.Taken = Tally.Taken();
        Made.Written = Output.Written();
        Made.NotWritten = Output.NotWritten();
        Made.DropsCounted = !Reading && Listening.DropsCounted();
        Made.DroppedBySystem = Reading ? 0 : Listening.Dropped();
        Made.Answered = Reading ? 0 : Listening.Answered();
        Made.HeldBack = Tally.HeldBack();
        Made.PassedOver = Reading ? 0 : Listening.PassedOver();
        return Made;
    };
    const auto Say = [&](const char* Type, const std::string& Why) {
        const THeadlessAccount Made = Account();
        return Output.Say([&](uint64_t Seq) { return Line.Json ? AccountJson(Type, Made, Why, Seq, Now())
                                                               : AccountText(Type, Made, Why, Now()); },
                          SayMs);
    };

    std::string Why = WaitForEnd(Run, Output, [&] { return Reading && Capture.Ended(); }, [&] { Say("stats", ""); });
    if (Reading) {
        Capture.Stop();
        if (!Output.Broken()) Why += CaptureEndWords(Capture.Finish());
    }
    Listening.Stop();
    const bool Drained = Output.Drain(DrainMs);
    const int Code = Output.Broken() ? 1 : 0;
    if (!Say("closing", Why)) {
        Err << "kerrowan-listen: " << AccountText("closing", Account(), Why, Now()) << std::flush;
        // An output that takes nothing more holds the writer's thread in
        // its write: the process ends without waiting for it.
        if (!Drained || !Output.Broken()) std::_Exit(Code);
    }
    return Code;
}

}  // namespace kerrowan
