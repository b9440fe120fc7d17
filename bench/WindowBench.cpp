// How long the window takes to show the lines of the worst datagrams, beside
// a one-line append in the same run: decoding as a press decodes, building
// the lines, appending them to the text area and painting it. And Keep
// listening under a flood of traps, beside a bare receive loop under the
// same flood. On Qt's offscreen platform, so no display is needed; the flood
// needs UDP port 162 (make bench runs it through tests/run-on-port-162).
// And the list of datagrams: a million kept, scrolled and chosen from, each
// frame beside the same on a list of a hundred; the filter through 100,000
// beside a bare loop making and searching their lines; the detail of a
// datagram of 10,000 bindings beside one of a single binding.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "snmp/SNMPTrap.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/DatagramPane.h"
#include "ui/Form1.h"
#include "show/TrapLines.h"

namespace kerrowan {
namespace {

using test::BerItem;

std::string TrapWith(const std::string& Community, const std::string& EnterpriseItem, const std::string& Value) {
    const std::string Binding = BerItem(0x30, test::BerOid("1.3.6.1.2.1.1.5.0") + Value);
    const std::string Pdu = EnterpriseItem + BerItem(0x40, std::string("\xC0\x00\x02\x07", 4)) +
                            test::BerInteger(6) + test::BerInteger(1) + BerItem(0x43, std::string(1, '\0')) +
                            BerItem(0x30, Binding);
    return BerItem(0x30, test::BerInteger(0) + BerItem(0x04, Community) + BerItem(0xA4, Pdu));
}

const std::string Enterprise = test::BerOid("1.3.6.1.4.1.8072");
const std::string Small = BerItem(0x04, "ok");

// The datagrams that froze the window before values were cut, each padded
// to the size it had then.
const struct {
    const char* Name;
    std::string Datagram;
} Worst[] = {
    {"community of 65420 x FF", TrapWith(std::string(65420, '\xFF'), Enterprise, Small)},
    {"enterprise of 65420 x 7F", TrapWith("public", BerItem(0x06, std::string(65420, '\x7F')), Small)},
    {"A and 32700 combining marks",
     TrapWith("public", Enterprise, BerItem(0x04, "A" + [] {
                  std::string Marks;
                  for (int Mark = 0; Mark < 32700; ++Mark) Marks += "\xCC\x81";
                  return Marks;
              }()))},
    {"largest datagram, one long text", TrapWith("public", Enterprise, BerItem(0x04, std::string(65440, 'x')))},
    {"10000 bindings", [] {
         std::string Bindings;
         for (int Index = 0; Index < 10000; ++Index) Bindings += BerItem(0x30, BerItem(0x06, "") + BerItem(0x05, ""));
         const std::string Pdu = Enterprise + BerItem(0x40, std::string("\xC0\x00\x02\x07", 4)) +
                                 test::BerInteger(6) + test::BerInteger(1) + BerItem(0x43, std::string(1, '\0')) +
                                 BerItem(0x30, Bindings);
         return BerItem(0x30, test::BerInteger(0) + BerItem(0x04, "public") + BerItem(0xA4, Pdu));
     }()},
};

// One press's worth of showing: the lines built and appended, then the text
// area painted, which lays them out. Each repetition is one show on a fresh
// window, so that the slowest of them is the slowest a person would see.
void Show(benchmark::State& State, const std::string& Datagram) {
    for (auto _ : State) {
        State.PauseTiming();
        TForm1 Form;
        Form.show();
        Form.Memo1->repaint();
        State.ResumeTiming();
        if (Datagram.empty())
            Form.Desk().AppendLines({"Nothing..."});
        else
            Form.Desk().AppendLines(TrapLines(test::DecodedAttempt(Datagram)));
        Form.Memo1->repaint();
    }
}

constexpr int Shows = 30;

double Slowest(const std::vector<double>& Times) { return *std::max_element(Times.begin(), Times.end()); }

// The flood: a typical SNMPv2c linkDown, 10,000 a second for 10 s.
constexpr int FloodRate = 10000;
constexpr int FloodSeconds = 10;

const std::string& FloodTrap() {
    static const std::string Trap = [] {
        const auto Binding = [](const char* Name, const std::string& Value) {
            return BerItem(0x30, test::BerOid(Name) + Value);
        };
        const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, std::string("\x01\x2C\x3F", 3))) +
                                     Binding("1.3.6.1.6.3.1.1.4.1.0", test::BerOid("1.3.6.1.6.3.1.1.5.3")) +
                                     Binding("1.3.6.1.2.1.2.2.1.1.3", test::BerInteger(3));
        return BerItem(0x30, test::BerInteger(1) + BerItem(0x04, "public") +
                                 BerItem(0xA7, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                   BerItem(0x30, Bindings)));
    }();
    return Trap;
}

// Sends the flood to 127.0.0.1:Port from a socket of its own, paced by the
// millisecond; the number sent once done.
class Flood {
public:
    explicit Flood(uint16_t Port)
        : Sender([this, Port] {
              const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
              sockaddr_in To{};
              To.sin_family = AF_INET;
              To.sin_port = htons(Port);
              To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
              const auto Start = std::chrono::steady_clock::now();
              for (int Tick = 0; Tick < FloodSeconds * 1000; ++Tick) {
                  std::this_thread::sleep_until(Start + std::chrono::milliseconds(Tick));
                  for (int Each = 0; Each < FloodRate / 1000; ++Each)
                      if (sendto(Socket, FloodTrap().data(), FloodTrap().size(), 0, reinterpret_cast<sockaddr*>(&To),
                                 sizeof To) > 0)
                          ++Sent;
              }
              close(Socket);
          }) {}
    ~Flood() { Wait(); }
    uint64_t Wait() {
        if (Sender.joinable()) Sender.join();
        return Sent;
    }

private:
    std::atomic<uint64_t> Sent{0};
    std::thread Sender;
};

// The process's resident memory, in megabytes.
double ResidentMegabytes() {
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// How long a repaint asked of a widget takes to happen: asked from a thread
// of its own every 50 ms, timed from the asking, so that a window too busy
// to take the request is timed too.
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(QWidget* Target) : Target(Target) {
        Target->installEventFilter(this);
        Asker = std::thread([this] {
            while (!Stopping) {
                const auto Asked = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    this->Target,
                    [this, Asked] {
                        if (!Pending) Pending = Asked;
                        this->Target->update();
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~RepaintWatch() override { Stop(); }
    void Stop() {
        Stopping = true;
        if (Asker.joinable()) Asker.join();
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Target && Event->type() == QEvent::Paint && Pending) {
            Latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *Pending).count());
            Pending.reset();
        }
        return false;
    }
    std::vector<double> Latencies;

private:
    QWidget* Target;
    std::optional<std::chrono::steady_clock::time_point> Pending;
    std::atomic<bool> Stopping{false};
    std::thread Asker;
};

// Starts Keep listening in Form; false, the benchmark skipped with why,
// when it could not listen.
bool StartKeeping(TForm1& Form, benchmark::State& State) {
    Form.Desk().KeepListeningClick();
    if (Form.KeepButton->text() == QStringLiteral("&Stop")) return true;
    State.SkipWithError("Keep listening could not listen on UDP port 162: run it through tests/run-on-port-162");
    return false;
}

// Keep listening through the flood: how many datagrams the window took, how
// many it showed and counted, how soon it repainted, and its memory.
void KeepListeningFlood(benchmark::State& State) {
    for (auto _ : State) {
        TForm1 Form;
        Form.show();
        QCoreApplication::processEvents();
        if (!StartKeeping(Form, State)) return;
        RepaintWatch Watch(Form.Memo1->viewport());
        std::vector<double> Memory;
        QTimer Sampler;
        QObject::connect(&Sampler, &QTimer::timeout, [&Memory] { Memory.push_back(ResidentMegabytes()); });
        Sampler.start(500);
        Flood Sender(162);
        QEventLoop Loop;
        QTimer::singleShot((FloodSeconds + 1) * 1000, &Loop, &QEventLoop::quit);
        Loop.exec();
        const uint64_t Sent = Sender.Wait();
        Watch.Stop();
        Form.Desk().KeepListeningClick();
        std::vector<double>& Paints = Watch.Latencies;
        std::sort(Paints.begin(), Paints.end());
        State.counters["sent"] = static_cast<double>(Sent);
        State.counters["received"] = static_cast<double>(Form.Desk().Listened().Shown + Form.Desk().Listened().NotShown);
        State.counters["shown"] = static_cast<double>(Form.Desk().Listened().Shown);
        State.counters["counted"] = static_cast<double>(Form.Desk().Listened().NotShown);
        State.counters["repaints"] = static_cast<double>(Paints.size());
        State.counters["repaint_median_ms"] = Paints.empty() ? -1 : Paints[Paints.size() / 2];
        State.counters["repaint_max_ms"] = Paints.empty() ? -1 : Paints.back();
        // Memory once the record is full (at 3 s), halfway on (at 7 s) and at the end.
        const auto At = [&Memory](size_t Sample) { return Memory.empty() ? 0 : Memory[std::min(Sample, Memory.size() - 1)]; };
        State.counters["memory_full_mb"] = At(5);
        State.counters["memory_mid_mb"] = At(13);
        State.counters["memory_end_mb"] = At(Memory.size());
    }
}

// The reference: a bare recvfrom loop under the same flood, counting.
void BareReceiveFlood(benchmark::State& State) {
    for (auto _ : State) {
        const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        timeval Idle{1, 0};
        setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Idle, sizeof Idle);
        if (bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
            State.SkipWithError("no socket to receive on");
            return;
        }
        uint64_t Received = 0;
        std::thread Receiver([&] {
            char Buffer[65536];
            while (recv(Socket, Buffer, sizeof Buffer, 0) > 0) ++Received;
        });
        Flood Sender(ntohs(Address.sin_port));
        const uint64_t Sent = Sender.Wait();
        Receiver.join();
        close(Socket);
        State.counters["sent"] = static_cast<double>(Sent);
        State.counters["received"] = static_cast<double>(Received);
    }
}

// Sends datagrams to 127.0.0.1:162 as fast as the system takes them, every
// tenth an SNMPv2c linkUp of its own interface, the rest linkDown, until
// stopped; then sends Last, if any, until it is kept.
class Blast {
public:
    Blast()
        : Sender([this] {
              const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
              sockaddr_in To{};
              To.sin_family = AF_INET;
              To.sin_port = htons(162);
              To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
              const std::string Up = LinkTrap("1.3.6.1.6.3.1.1.5.4"), Down = FloodTrap();
              for (uint64_t Count = 0; !Stopping; ++Count) {
                  const std::string& Trap = Count % 10 == 0 ? Up : Down;
                  if (sendto(Socket, Trap.data(), Trap.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof To) < 0)
                      std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
              close(Socket);
          }) {}
    ~Blast() {
        Stopping = true;
        Sender.join();
    }

private:
    static std::string LinkTrap(const char* Oid) {
        const auto Binding = [](const char* Name, const std::string& Value) { return BerItem(0x30, test::BerOid(Name) + Value); };
        const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, std::string("\x01\x2C\x3F", 3))) +
                                     Binding("1.3.6.1.6.3.1.1.4.1.0", test::BerOid(Oid)) +
                                     Binding("1.3.6.1.2.1.2.2.1.1.3", test::BerInteger(3));
        return BerItem(0x30, test::BerInteger(1) + BerItem(0x04, "public") +
                                 BerItem(0xA7, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                   BerItem(0x30, Bindings)));
    }
    std::atomic<bool> Stopping{false};
    std::thread Sender;
};

// Keeps datagrams through Keep listening until Form holds Count of them.
bool KeepUntil(TForm1& Form, size_t Count, benchmark::State& State) {
    if (!StartKeeping(Form, State)) return false;
    if (Count <= 1000) {
        // A few, one at a time, so that just as many are kept.
        while (Form.Desk().Kept().Datagrams() < Count) {
            test::SendUdp(162, FloodTrap());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    } else {
        Blast Sender;
        while (Form.Desk().Kept().Datagrams() < Count) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Form.Desk().KeepListeningClick();
    return true;
}

// Runs the window's events until Ready holds, or a minute has gone.
template <typename TReady>
bool Await(TReady Ready) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!Ready() && std::chrono::steady_clock::now() < Until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Ready();
}

double Millis(std::chrono::steady_clock::duration Taken) { return std::chrono::duration<double, std::milli>(Taken).count(); }

struct TFrames {
    double Median = 0, Max = 0;
};
TFrames Spread(std::vector<double> Times) {
    if (Times.empty()) return {};
    std::sort(Times.begin(), Times.end());
    return {Times[Times.size() / 2], Times.back()};
}

// Frames of the open list: a scroll to a far row and its repaint, and a
// row chosen (its lines and bytes shown) and the window repainted.
void ScrollAndChoose(TForm1& Form, TFrames& Scrolls, TFrames& Chooses) {
    QTableView* List = Form.Pane->List;
    const int Rows = List->model()->rowCount();
    std::vector<double> Scrolled, Chosen;
    uint32_t Random = 12345;
    const auto Next = [&Random, Rows] {
        Random = Random * 1103515245u + 12345u;
        return static_cast<int>((Random >> 8) % static_cast<uint32_t>(Rows));
    };
    for (int Frame = 0; Frame < 200; ++Frame) {
        const auto Start = std::chrono::steady_clock::now();
        List->scrollTo(List->model()->index(Next(), 0), QAbstractItemView::PositionAtCenter);
        List->viewport()->repaint();
        Scrolled.push_back(Millis(std::chrono::steady_clock::now() - Start));
    }
    for (int Frame = 0; Frame < 50; ++Frame) {
        const auto Start = std::chrono::steady_clock::now();
        List->selectRow(Next());
        Form.repaint();
        Chosen.push_back(Millis(std::chrono::steady_clock::now() - Start));
    }
    Scrolls = Spread(Scrolled);
    Chooses = Spread(Chosen);
}

// A million datagrams kept, the list open: its frames, beside those of a
// list of a hundred; then the filter through 100,000 of them.
void ListOfDatagrams(benchmark::State& State, size_t Rows) {
    for (auto _ : State) {
        TForm1 Form;
        Form.show();
        QCoreApplication::processEvents();
        if (!KeepUntil(Form, Rows, State)) return;
        Form.Desk().ListKey();
        const auto Model = Form.Pane->List->model();
        const int Kept = static_cast<int>(Form.Desk().Kept().Datagrams());
        if (!Await([&] { return Model->rowCount() == Kept; })) {
            State.SkipWithError("the list did not take in what was kept");
            return;
        }
        TFrames Scrolls, Chooses;
        ScrollAndChoose(Form, Scrolls, Chooses);
        State.counters["rows"] = Kept;
        State.counters["scroll_median_ms"] = Scrolls.Median;
        State.counters["scroll_max_ms"] = Scrolls.Max;
        State.counters["choose_median_ms"] = Chooses.Median;
        State.counters["choose_max_ms"] = Chooses.Max;
    }
}

// The filter typed into the box over 100,000 kept datagrams: how long until
// the list is narrowed, and how late the window repainted meanwhile; beside
// a bare loop that makes each one's lines and searches them, on one thread.
void FilterOfDatagrams(benchmark::State& State) {
    for (auto _ : State) {
        TForm1 Form;
        Form.show();
        QCoreApplication::processEvents();
        if (!KeepUntil(Form, 100000, State)) return;
        Form.Desk().ListKey();
        const TKept& Store = Form.Desk().Kept();
        const auto BareStart = std::chrono::steady_clock::now();
        size_t Found = 0;
        std::vector<TTaken> Few;
        for (uint64_t After = 0;;) {
            Few.clear();
            if (Store.After(After, 512, Few) == 0) break;
            for (const TTaken& Datagram : Few)
                for (const std::string& Line : KeptLines(Datagram))
                    if (Line.find("linkUp") != std::string::npos) {
                        ++Found;
                        break;
                    }
            After = Few.back().Number;
        }
        const double Bare = Millis(std::chrono::steady_clock::now() - BareStart);
        RepaintWatch Watch(Form.Pane->List->viewport());
        const auto Start = std::chrono::steady_clock::now();
        Form.FilterEdit->setText(QStringLiteral("linkup"));
        const bool Narrowed = Await([&] {
            return !Form.Desk().Datagrams().Scanning() && Form.Pane->List->model()->rowCount() == static_cast<int>(Found);
        });
        const double Filtered = Millis(std::chrono::steady_clock::now() - Start);
        Watch.Stop();
        if (!Narrowed) {
            State.SkipWithError("the filter did not narrow the list to what the bare loop found");
            return;
        }
        const TFrames Paints = Spread(Watch.Latencies);
        State.counters["datagrams"] = static_cast<double>(Store.Datagrams());
        State.counters["matched"] = static_cast<double>(Found);
        State.counters["filter_ms"] = Filtered;
        State.counters["bare_ms"] = Bare;
        State.counters["repaint_max_ms"] = Paints.Max;
        State.counters["repaints"] = static_cast<double>(Watch.Latencies.size());
    }
}

// The detail of one datagram: its lines, dump and items shown, and the
// window repainted; the datagram of 10,000 bindings beside one of one.
void DetailOfDatagram(benchmark::State& State, const std::string& Datagram) {
    TForm1 Form;
    Form.show();
    QCoreApplication::processEvents();
    if (!StartKeeping(Form, State)) return;
    while (Form.Desk().Kept().Datagrams() == 0) {
        test::SendUdp(162, Datagram);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Form.Desk().KeepListeningClick();
    Form.Desk().ListKey();
    Await([&] { return Form.Pane->List->model()->rowCount() > 0; });
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        Form.Desk().RowChosen(0);
        Form.repaint();
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
}

void Register() {
    benchmark::RegisterBenchmark("ListOfDatagrams/rows:1000000", ListOfDatagrams, size_t{1000000})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("ListOfDatagrams/rows:100", ListOfDatagrams, size_t{100})->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("FilterOfDatagrams", FilterOfDatagrams)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DetailOfDatagram/bindings:10000", DetailOfDatagram, Worst[4].Datagram)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(Shows)
        ->ComputeStatistics("max", Slowest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DetailOfDatagram/bindings:1", DetailOfDatagram, TrapWith("public", Enterprise, Small))
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(Shows)
        ->ComputeStatistics("max", Slowest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareReceiveFlood", BareReceiveFlood)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("KeepListeningFlood", KeepListeningFlood)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("ShowOneLine", [](benchmark::State& State) { Show(State, ""); })
        ->Iterations(1)
        ->Repetitions(Shows)
        ->ComputeStatistics("max", Slowest)
        ->Unit(benchmark::kMillisecond);
    for (const auto& Case : Worst)
        benchmark::RegisterBenchmark((std::string("ShowWorst/") + Case.Name).c_str(),
                                     [&Case](benchmark::State& State) { Show(State, Case.Datagram); })
            ->Iterations(1)
            ->Repetitions(Shows)
            ->ComputeStatistics("max", Slowest)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace kerrowan

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kerrowan::TApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    kerrowan::Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
