// Decoding and receiving speed, each beside a reference measured in the same
// run: net-snmp's decoder with and without turning the trap into text, and a
// bare socket for the receiving path.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>
#include <stdexcept>
#include <thread>

#include "asn1/ASN1Util.h"
#include "capture/CaptureInput.h"
#include "net/Capture.h"
#include "receive/CaptureReading.h"
#include "record/DatagramList.h"
#include "record/Kept.h"
#include "record/Batches.h"
#include "receive/Listening.h"
#include "mib/MibFolder.h"
#include "net/SocketPlatform.h"
#include "snmp/Answer.h"
#include "snmp/SNMPTrap.h"
#include "snmp/Summary.h"
#include "snmp/Taken.h"
#include "usm/Usm.h"
#include "support/TestSupport.h"
#include "show/JsonLines.h"
#include "show/TrapLines.h"

// Every heap allocation made through operator new by this thread; a plain
// counter of the thread's own, so that counting costs the measured code
// next to nothing.
static thread_local size_t Allocations = 0;

void* operator new(size_t Size) {
    ++Allocations;
    if (void* Block = std::malloc(Size == 0 ? 1 : Size)) return Block;
    throw std::bad_alloc();
}
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, size_t) noexcept { std::free(Block); }

namespace kerrowan {
namespace {

using test::BerInteger;
using test::BerItem;
using test::BerOid;
using test::Hex;

std::string Unsigned(uint8_t Tag, uint32_t Value) {
    std::string Content;
    for (uint64_t Rest = Value; Rest != 0; Rest >>= 8) Content.insert(Content.begin(), static_cast<char>(Rest & 0xFF));
    if (Content.empty() || (Content[0] & 0x80)) Content.insert(Content.begin(), '\0');
    return BerItem(Tag, Content);
}

// The 55-byte trap with one binding.
const std::string SmallTrap = Hex(
    "30 35 02 01 00 04 03 61 62 63 A4 2B 06 07 2B 06 01 04 01 82 37 40 04 0A 00 00 01"
    "02 01 06 02 01 03 43 02 01 2C 30 10 30 0E 06 08 2B 06 01 02 01 01 05 00 04 02 6F 6B");

// Twenty bindings of mixed types, as an interface or link trap carries them.
std::string MixedTrap() {
    test::TrapFields Fields;
    Fields.Community = "public";
    Fields.Enterprise = "1.3.6.1.4.1.8072.3.2.10";
    Fields.TimeStamp = 123456789;
    for (int Index = 1; Index <= 20; ++Index) {
        const std::string Name = "1.3.6.1.4.1.9.9.276.1.1.2.1." + std::to_string(Index) + "." + std::to_string(10100 + Index);
        std::string Value;
        switch (Index % 7) {
            case 0: Value = BerInteger(-Index * 1000); break;
            case 1: Value = BerItem(0x04, "GigabitEthernet0/" + std::to_string(Index) + " uplink to core"); break;
            case 2: Value = Unsigned(0x41, 4000000000u + static_cast<uint32_t>(Index)); break;
            case 3: Value = Unsigned(0x42, 1000000000u); break;
            case 4: Value = Unsigned(0x43, 987654321u); break;
            case 5: Value = BerItem(0x40, Hex("C0 A8 01 0A")); break;
            default: Value = BerOid("1.3.6.1.4.1.9.1." + std::to_string(Index)); break;
        }
        Fields.Bindings.emplace_back(Name, Value);
    }
    return test::TrapDatagram(Fields);
}

// About 1,400 bytes, mostly one long OCTET STRING (a syslog line, a config diff).
std::string LongStringTrap() {
    test::TrapFields Fields;
    Fields.Bindings = {{"1.3.6.1.4.1.9.9.41.1.2.3.1.5.1", BerItem(0x04, std::string(1320, 'L'))},
                       {"1.3.6.1.2.1.1.3.0", Unsigned(0x43, 300)}};
    return test::TrapDatagram(Fields);
}

const std::string& Datagram(int64_t Which) {
    static const std::string Datagrams[] = {SmallTrap, MixedTrap(), LongStringTrap()};
    return Datagrams[Which];
}

// Construct the message, copy the datagram in, decode: what WaitForTrap does.
void KerrowanDecode(const std::string& Bytes) {
    TTrapPDU Message;
    Message.Packet = Bytes;
    benchmark::DoNotOptimize(Message.Parse());
    benchmark::DoNotOptimize(Message.Bindings.data());
}

void InitNetSnmp() {
    static const bool Done = [] {
        setenv("MIBS", "", 1);
        setenv("MIBDIRS", "/nonexistent", 1);
        static char State[] = "/tmp/kerrowan-bench-XXXXXX";
        setenv("SNMP_PERSISTENT_DIR", mkdtemp(State), 1);
        snmp_disable_log();
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        init_snmp("kerrowan-bench");
        netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_NUMERIC);
        return true;
    }();
    (void)Done;
}

// net-snmp's own decode of a version 1 trap; null when it refuses it.
netsnmp_pdu* NetSnmpParse(const std::string& Bytes) {
    u_char Community[256];
    size_t CommunityLength = sizeof Community;
    size_t Length = Bytes.size();
    long Version = 0;
    u_char* Rest = snmp_comstr_parse(reinterpret_cast<u_char*>(const_cast<char*>(Bytes.data())), &Length,
                                     Community, &CommunityLength, &Version);
    if (Rest == nullptr) return nullptr;
    netsnmp_pdu* Pdu = snmp_pdu_create(SNMP_MSG_TRAP);
    Pdu->version = Version;
    if (snmp_pdu_parse(Pdu, Rest, &Length) != 0) {
        snmp_free_pdu(Pdu);
        return nullptr;
    }
    return Pdu;
}

// Reference 1: a viewer on net-snmp's library, decoding and writing every
// field as text.
void NetSnmpDecodeAndShow(const std::string& Bytes) {
    char Text[4096];
    netsnmp_pdu* Pdu = NetSnmpParse(Bytes);
    if (Pdu == nullptr) throw std::runtime_error("net-snmp refused the trap");
    snprint_objid(Text, sizeof Text, Pdu->enterprise, Pdu->enterprise_length);
    const in_addr Agent{*reinterpret_cast<const in_addr_t*>(Pdu->agent_addr)};
    benchmark::DoNotOptimize(inet_ntop(AF_INET, &Agent, Text, sizeof Text));
    benchmark::DoNotOptimize(snprintf(Text, sizeof Text, "%ld %ld %lu", Pdu->trap_type, Pdu->specific_type,
                                      static_cast<unsigned long>(Pdu->time)));
    for (netsnmp_variable_list* Var = Pdu->variables; Var != nullptr; Var = Var->next_variable) {
        snprint_objid(Text, sizeof Text, Var->name, Var->name_length);
        snprint_value(Text, sizeof Text, Var->name, Var->name_length, Var);
    }
    benchmark::DoNotOptimize(Text);
    snmp_free_pdu(Pdu);
}

// Reference 2: net-snmp's decode alone, no text at all.
void NetSnmpDecode(const std::string& Bytes) {
    netsnmp_pdu* Pdu = NetSnmpParse(Bytes);
    benchmark::DoNotOptimize(Pdu);
    snmp_free_pdu(Pdu);
}

using Decoder = void (*)(const std::string&);
const Decoder Decoders[] = {KerrowanDecode, NetSnmpDecodeAndShow, NetSnmpDecode};
const char* const DecoderNames[] = {"kerrowan", "netsnmp_text", "netsnmp_decode"};

void Decode(benchmark::State& State) {
    InitNetSnmp();
    const std::string& Bytes = Datagram(State.range(0));
    const Decoder Run = Decoders[State.range(1)];
    const size_t Before = Allocations;
    for (auto _ : State) Run(Bytes);
    if (Run == KerrowanDecode)
        State.counters["allocs"] = benchmark::Counter(static_cast<double>(Allocations - Before),
                                                      benchmark::Counter::kAvgIterations);
    State.SetLabel(std::string(DecoderNames[State.range(1)]) + ", " + std::to_string(Bytes.size()) + " bytes");
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Bytes.size()));
}
BENCHMARK(Decode)->ArgNames({"trap", "decoder"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}});

// Ours and a reference over Bytes in turns of Turn runs each, so that
// whatever the machine does meanwhile weighs on both alike: the ratio is the
// figure to read on a shared machine. Reports each one's mean in ns.
void InTurns(benchmark::State& State, const std::string& Bytes, Decoder Ours, Decoder Reference, int Turn) {
    const auto TimeTurn = [&](Decoder Run) {
        const auto Start = std::chrono::steady_clock::now();
        for (int Count = 0; Count < Turn; ++Count) Run(Bytes);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
    };
    double OursTime = 0;
    double TheirsTime = 0;
    for (auto _ : State) {
        OursTime += TimeTurn(Ours);
        TheirsTime += TimeTurn(Reference);
    }
    const double Turns = static_cast<double>(State.iterations()) * Turn;
    State.counters["kerrowan_ns"] = OursTime / Turns;
    State.counters["reference_ns"] = TheirsTime / Turns;
    State.counters["speedup"] = TheirsTime / OursTime;
}

// Our decode beside one reference, a few hundred decodes a turn.
void DecodeVersus(benchmark::State& State) {
    InitNetSnmp();
    InTurns(State, Datagram(State.range(0)), KerrowanDecode, Decoders[State.range(1)], 200);
    State.SetLabel(DecoderNames[State.range(1)]);
}
BENCHMARK(DecodeVersus)->ArgNames({"trap", "decoder"})->ArgsProduct({{0, 1, 2}, {1, 2}});

// A typical SNMPv2c linkDown: sysUpTime.0, snmpTrapOID.0, and ifIndex,
// ifAdminStatus and ifOperStatus of the interface.
const std::string& TypicalV2cTrap() {
    using test::BerItem;
    static const std::string Trap = [] {
        const auto Binding = [](const char* Name, const std::string& Value) {
            return BerItem(0x30, test::BerOid(Name) + Value);
        };
        const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, std::string("\x01\x2C\x3F", 3))) +
                                     Binding("1.3.6.1.6.3.1.1.4.1.0", test::BerOid("1.3.6.1.6.3.1.1.5.3")) +
                                     Binding("1.3.6.1.2.1.2.2.1.1.3", test::BerInteger(3)) +
                                     Binding("1.3.6.1.2.1.2.2.1.7.3", test::BerInteger(2)) +
                                     Binding("1.3.6.1.2.1.2.2.1.8.3", test::BerInteger(2));
        return BerItem(0x30, test::BerInteger(1) + BerItem(0x04, "public") +
                                 BerItem(0xA7, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                   BerItem(0x30, Bindings)));
    }();
    return Trap;
}

// Every line a press shows for a datagram: decoded as the receiver decodes
// it, then read strictly and written out.
void KerrowanLines(const std::string& Bytes) { benchmark::DoNotOptimize(AttemptLines(test::DecodedAttempt(Bytes))); }

// The reference: net-snmp decoding the same message and writing every
// binding as text, as a viewer on its library would.
void NetSnmpBindingsAsText(const std::string& Bytes) {
    char Text[4096];
    netsnmp_pdu* Pdu = NetSnmpParse(Bytes);
    if (Pdu == nullptr) throw std::runtime_error("net-snmp refused the trap");
    for (netsnmp_variable_list* Var = Pdu->variables; Var != nullptr; Var = Var->next_variable) {
        snprint_objid(Text, sizeof Text, Var->name, Var->name_length);
        snprint_value(Text, sizeof Text, Var->name, Var->name_length, Var);
    }
    benchmark::DoNotOptimize(Text);
    snmp_free_pdu(Pdu);
}

// Both in turns over the typical SNMPv2c trap.
void LinesVersus(benchmark::State& State) {
    InitNetSnmp();
    InTurns(State, TypicalV2cTrap(), KerrowanLines, NetSnmpBindingsAsText, 100);
}
BENCHMARK(LinesVersus);

// The same linkDown as an authPriv SNMPv3 trap (HMAC-SHA-256-192, AES-128)
// from snmptrap itself, and the security model with its user, whose keys
// are localised once and cached from then on, as in a window that keeps
// receiving.
const std::string& TypicalV3Trap() {
    static const std::string Trap = [] {
        TUDPBlockSocket Socket;
        test::OpenAndBind(Socket, "127.0.0.1", "0");
        test::RunSnmpTrap({"-v", "3", "-u", "bench", "-l", "authPriv", "-a", "SHA-256", "-A", "bench-auth-pass", "-x",
                           "AES", "-X", "bench-priv-pass", "-e", "0x8000000001020304",
                           "127.0.0.1:" + std::to_string(Socket.LocalPort()), "77", "1.3.6.1.6.3.1.1.5.3",
                           "1.3.6.1.2.1.2.2.1.1.3", "i", "3", "1.3.6.1.2.1.2.2.1.7.3", "i", "2",
                           "1.3.6.1.2.1.2.2.1.8.3", "i", "2"});
        return Socket.ReceivePacket(10000);
    }();
    return Trap;
}

TUsm& BenchSecurity() {
    static TUsm Usm({MakeUser("bench", "", TAuthProtocol::Sha256, "bench-auth-pass", TPrivProtocol::Aes, "bench-priv-pass")},
                    {});
    return Usm;
}

// Verified, decrypted and every line built.
void KerrowanV3Lines(const std::string& Bytes) {
    TTrapAttempt Attempt = test::DecodedAttempt(Bytes);
    TSnmpMessage Message = DecodeMessage(Bytes);
    Attempt.Details.Security = BenchSecurity().Process(Bytes, Message);
    benchmark::DoNotOptimize(TrapLines(Attempt));
}

// The authPriv trap's lines beside the SNMPv2c trap's, in turns.
void V3LinesVersusV2c(benchmark::State& State) {
    TSnmpMessage Sent = DecodeMessage(TypicalV3Trap());
    if (BenchSecurity().Process(TypicalV3Trap(), Sent).Priv != TSecurityOutcome::TCheck::Passed) {
        State.SkipWithError("the authPriv trap was not decrypted");
        return;
    }
    const auto TimeTurn = [](void (*Run)(const std::string&), const std::string& Bytes) {
        const auto Start = std::chrono::steady_clock::now();
        for (int Count = 0; Count < 100; ++Count) Run(Bytes);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
    };
    double V3 = 0, V2 = 0;
    for (auto _ : State) {
        V3 += TimeTurn(KerrowanV3Lines, TypicalV3Trap());
        V2 += TimeTurn(KerrowanLines, TypicalV2cTrap());
    }
    const double Turns = static_cast<double>(State.iterations()) * 100;
    State.counters["v3_ns"] = V3 / Turns;
    State.counters["v2c_ns"] = V2 / Turns;
}
BENCHMARK(V3LinesVersusV2c);

// What a reader of Keep listening does with each datagram it takes, on one
// thread: its reading (and for the authPriv trap its check and decryption)
// into a summary and what is kept beside it.
void ReadWhenTaken(benchmark::State& State) {
    const std::string& Trap = State.range(0) == 1 ? TypicalV3Trap() : TypicalV2cTrap();
    for (auto _ : State) {
        TSnmpMessage Message = DecodeMessage(Trap);
        TSecurityOutcome Outcome;
        if (AsksAnAnswer(Message))
            Outcome = AnswerDatagram(Trap, Message, &BenchSecurity(), nullptr, [] { return std::string("127.0.0.1"); }, [](const std::string&) {
                          return true;
                      }).Security;
        TTaken Taken;
        Taken.Datagram = Trap;
        Taken.Summary = SummaryOf(Message, Outcome);
        Taken.Rare = RareOf(std::move(Outcome), {});
        benchmark::DoNotOptimize(Taken);
    }
    State.SetLabel(State.range(0) == 1 ? "authPriv SNMPv3 trap" : "SNMPv2c trap");
}
BENCHMARK(ReadWhenTaken)->ArgName("kind")->DenseRange(0, 1)->ThreadRange(1, 8)->UseRealTime();

// What setting up a user costs once: a passphrase's key, by protocol.
void PassphraseToKey(benchmark::State& State) {
    const auto Protocol = static_cast<TAuthProtocol>(State.range(0));
    for (auto _ : State) benchmark::DoNotOptimize(PasswordToKey(Protocol, "a passphrase of some length"));
    State.SetLabel(ProtocolName(Protocol));
}
BENCHMARK(PassphraseToKey)->ArgName("protocol")->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// A folder of Count MIB files made from net-snmp's own modules, each
// renamed to a module of its own, as a vendor's folder of many files is.
std::filesystem::path MibFolderOf(int Count) {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("kerrowan-bench-mibs-" + std::to_string(Count));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    std::vector<std::pair<std::string, std::string>> Sources;  // module name, text
    for (const auto& Entry : std::filesystem::directory_iterator("/usr/share/snmp/mibs")) {
        std::ifstream Stream(Entry.path(), std::ios::binary);
        std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
        const size_t Definitions = Text.find(" DEFINITIONS");
        if (Definitions == std::string::npos) continue;
        size_t Start = Text.find_last_of(" \t\r\n", Definitions - 1);
        Start = Start == std::string::npos ? 0 : Start + 1;
        Sources.emplace_back(Text.substr(Start, Definitions - Start), Text);
    }
    for (int File = 0; File < Count && !Sources.empty(); ++File) {
        auto [Name, Text] = Sources[static_cast<size_t>(File) % Sources.size()];
        const std::string Renamed = Name + "-V" + std::to_string(File);
        Text.replace(Text.find(Name + " DEFINITIONS"), Name.size(), Renamed);
        std::ofstream(Folder / (Renamed + ".txt"), std::ios::binary) << Text;
    }
    return Folder;
}

// Loading a folder of MIB files, against reading the same files' bytes.
void LoadMibFolder(benchmark::State& State) {
    const std::filesystem::path Folder = MibFolderOf(static_cast<int>(State.range(0)));
    const bool Reference = State.range(1) == 1;
    for (auto _ : State) {
        if (Reference) {
            size_t Bytes = 0;
            for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
                std::ifstream Stream(Entry.path(), std::ios::binary);
                Bytes += std::string((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>()).size();
            }
            benchmark::DoNotOptimize(Bytes);
        } else {
            benchmark::DoNotOptimize(mib::LoadMibFolders({Folder}));
        }
    }
    std::filesystem::remove_all(Folder);
}
BENCHMARK(LoadMibFolder)->ArgNames({"files", "reference"})->ArgsProduct({{13, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

// One item at a time over the twenty-binding trap, flat as the decoder walks.
void ReadBerItemPerItem(benchmark::State& State) {
    const std::string& Bytes = Datagram(1);
    int64_t Items = 0;
    for (auto _ : State) {
        int32_t Pos = 1;
        int32_t Tag = 0;
        for (int32_t Before = 0; Before != Pos;) {
            Before = Pos;
            benchmark::DoNotOptimize(ReadBerItem(Pos, Bytes, Tag));
            ++Items;
        }
    }
    State.SetItemsProcessed(Items);
}
BENCHMARK(ReadBerItemPerItem);

// The receiving path: from a sendto on loopback until the receiver has the
// datagram. The sender waits until the receiver is listening and then
// stamps the time just before it sends.
class LoopbackSender {
public:
    explicit LoopbackSender(uint16_t Port) : Port(Port), Worker([this] { Run(); }) {}
    ~LoopbackSender() {
        Stopping = true;
        Worker.join();
    }
    // Called by the receiver right before it starts listening.
    void Arm() { Armed = true; }
    std::chrono::steady_clock::time_point SentAt() const { return Sent.load(); }
    std::atomic<bool> Stopping{false};

private:
    void Run() {
        const int Handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(Port);
        To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!Stopping) {
            if (!Armed.exchange(false)) continue;
            // Let the receiver reach its wait, so that both receivers are
            // woken by the datagram rather than finding it queued.
            while (!test::UdpPortInUse(Port) && !Stopping) {
            }
            const auto Settled = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (std::chrono::steady_clock::now() < Settled) {
            }
            Sent = std::chrono::steady_clock::now();
            sendto(Handle, SmallTrap.data(), SmallTrap.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof To);
        }
        close(Handle);
    }
    const uint16_t Port;
    std::atomic<bool> Armed{false};
    std::atomic<std::chrono::steady_clock::time_point> Sent{};
    std::thread Worker;
};

void SetLatency(benchmark::State& State, const LoopbackSender& Sender) {
    const auto Elapsed = std::chrono::steady_clock::now() - Sender.SentAt();
    State.SetIterationTime(std::chrono::duration<double>(Elapsed).count());
}

void ReceiveLatencyWaitForTrap(benchmark::State& State) {
    const uint16_t Port = test::FreeUdpPort();
    LoopbackSender Sender(Port);
    for (auto _ : State) {
        TTrapSNMP Receiver;
        Receiver.Message.Port = std::to_string(Port);
        Sender.Arm();
        if (Receiver.WaitForTrap() != 1) {
            State.SkipWithError("no trap received");
            break;
        }
        SetLatency(State, Sender);
    }
}
BENCHMARK(ReceiveLatencyWaitForTrap)->UseManualTime()->Iterations(3000);

// The floor the kernel sets: a plain socket blocked in recvfrom.
void ReceiveLatencyBareRecvfrom(benchmark::State& State) {
    const uint16_t Port = test::FreeUdpPort();
    LoopbackSender Sender(Port);
    char Buffer[65536];
    for (auto _ : State) {
        const int Handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in Local{};
        Local.sin_family = AF_INET;
        Local.sin_port = htons(Port);
        bind(Handle, reinterpret_cast<sockaddr*>(&Local), sizeof Local);
        Sender.Arm();
        const ssize_t Received = recvfrom(Handle, Buffer, sizeof Buffer, 0, nullptr, nullptr);
        SetLatency(State, Sender);
        close(Handle);
        if (Received <= 0) {
            State.SkipWithError("no datagram received");
            break;
        }
    }
}
BENCHMARK(ReceiveLatencyBareRecvfrom)->UseManualTime()->Iterations(3000);

// One attempt without a datagram's wait: construct, open, bind, a zero wait, close.
void AttemptSetUpAndTearDown(benchmark::State& State) {
    const std::string AnyPort = "0";
    for (auto _ : State) {
        TTrapSNMP Receiver;
        Receiver.Message.Port = AnyPort;
        Receiver.TimeoutMs = 0;
        benchmark::DoNotOptimize(Receiver.WaitForTrap());
    }
}
BENCHMARK(AttemptSetUpAndTearDown);

// Its reference: socket, bind and close on a plain socket.
void BareSocketSetUpAndTearDown(benchmark::State& State) {
    for (auto _ : State) {
        const int Handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in Local{};
        Local.sin_family = AF_INET;
        bind(Handle, reinterpret_cast<sockaddr*>(&Local), sizeof Local);
        close(Handle);
    }
}
BENCHMARK(BareSocketSetUpAndTearDown);

// The process's resident memory, in megabytes.
double ResidentMegabytes() {
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// SNMPv3 engine-discovery probes from one address as fast as one socket
// sends them, for 3 s, at a receiver with an engine: how many probes it
// took, and how many Reports reached the address the probes claim, a
// second; the Report's size beside the probe's.
void ProbeFlood(benchmark::State& State) {
    constexpr double Seconds = 3;
    for (auto _ : State) {
        TUsm Usm({}, TEngine{NewEngineId(), 1});
        TReplyLimit Limit;
        TTrapSNMP Receiver;
        Receiver.Security = &Usm;
        Receiver.Replies = &Limit;
        const uint16_t Port = test::FreeUdpPort();
        Receiver.Message.Port = std::to_string(Port);
        if (!Receiver.Listen()) {
            State.SkipWithError("no port to listen on");
            return;
        }
        TUDPBlockSocket Prober;
        test::OpenAndBind(Prober, "127.0.0.1", "0");
        const std::string Probe = test::DiscoveryProbe(77);
        std::atomic<uint64_t> Sent{0};
        std::atomic<bool> Done{false};
        std::thread Sender([&] {
            const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
            while (std::chrono::steady_clock::now() < End)
                if (Prober.SendTo("127.0.0.1", Port, Probe)) ++Sent;
            Done = true;
        });
        TPassedOverCount Taken;
        while (!Done) {
            Receiver.ReceiveNext(100);
            Taken.Add(Receiver.PassedOver.Discovery);
        }
        Sender.join();
        Receiver.ReceiveNext(100);
        Taken.Add(Receiver.PassedOver.Discovery);
        uint64_t Reports = 0, ReportBytes = 0;
        for (std::string Report = Prober.ReceivePacket(200); Prober.ErrorCode() == 0; Report = Prober.ReceivePacket(200)) {
            ++Reports;
            ReportBytes += Report.size();
        }
        State.counters["probes_sent"] = static_cast<double>(Sent);
        State.counters["probes_taken"] = static_cast<double>(Taken.Count);
        State.counters["answered"] = static_cast<double>(Taken.Answered);
        State.counters["reports_received"] = static_cast<double>(Reports);
        State.counters["reports_per_second"] = static_cast<double>(Reports) / Seconds;
        State.counters["probe_bytes"] = static_cast<double>(Probe.size());
        State.counters["report_bytes"] = Reports == 0 ? 0 : static_cast<double>(ReportBytes) / static_cast<double>(Reports);
    }
}
BENCHMARK(ProbeFlood)->Iterations(1)->Unit(benchmark::kSecond);

// A sender that knows a user's name but not its key: 100,000 authPriv
// messages, each with an engine ID of its own and a digest that cannot
// pass, beside as many copies of the verified one; the memory each leaves
// behind, and the keys kept.
void ForgedEngineFlood(benchmark::State& State) {
    constexpr uint32_t Messages = 100000;
    const std::string& Verified = TypicalV3Trap();
    const std::string Engine = Hex("80 00 00 00 01 02 03 04");
    for (auto _ : State) {
        TUsm Usm({MakeUser("bench", "", TAuthProtocol::Sha256, "bench-auth-pass", TPrivProtocol::Aes, "bench-priv-pass")},
                 {});
        const auto Run = [&](bool Forged) {
            const double Before = ResidentMegabytes();
            for (uint32_t Count = 0; Count < Messages; ++Count) {
                std::string Datagram = Verified;
                if (Forged) {
                    std::string Other = Engine;
                    for (size_t Octet = 0; Octet < 4; ++Octet) Other[4 + Octet] = static_cast<char>(Count >> (8 * Octet));
                    Datagram.replace(Datagram.find(Engine), Engine.size(), Other);
                }
                TSnmpMessage Message = DecodeMessage(Datagram);
                benchmark::DoNotOptimize(Usm.Process(Datagram, Message));
            }
            return ResidentMegabytes() - Before;
        };
        State.counters["verified_grew_mb"] = Run(false);
        State.counters["forged_grew_mb"] = Run(true);
        State.counters["keys_kept"] = static_cast<double>(Usm.KeptKeys());
    }
}
BENCHMARK(ForgedEngineFlood)->Iterations(1)->Unit(benchmark::kSecond);

// What an inform's sender hears back, beside what it sent: an SNMPv2c
// inform, and an authPriv SNMPv3 one from snmpinform after its discovery.
void InformAnswerSizes(benchmark::State& State) {
    for (auto _ : State) {
        const auto Answered = [](const std::vector<std::string>& Args, TUsm* Usm, size_t& In, size_t& Out) {
            TTrapSNMP Receiver;
            Receiver.Security = Usm;
            TReplyLimit Limit;
            Receiver.Replies = &Limit;
            const uint16_t Port = test::FreeUdpPort();
            Receiver.Message.Port = std::to_string(Port);
            Receiver.TimeoutMs = 10000;
            std::vector<std::string> Full = {"-r", "2", "-t", "1"};
            Full.insert(Full.end(), Args.begin(), Args.end());
            Full.insert(Full.end(), {"127.0.0.1:" + std::to_string(Port), "", "1.3.6.1.6.3.1.1.5.3",
                                     "1.3.6.1.2.1.2.2.1.1.3", "i", "3", "1.3.6.1.2.1.1.5.0", "s", "core-switch-1"});
            std::thread Informer([&] {
                for (int Tick = 0; Tick < 500 && !test::UdpPortInUse(Port); ++Tick)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                test::PrepareSnmpEnvironment();
                test::ChildProgram("snmpinform", Full).Wait();
            });
            Receiver.WaitForTrap();
            Informer.join();
            In = Receiver.Message.Packet.size();
            const TSnmpMessage Inform = DecodeMessage(Receiver.Message.Packet);
            Out = Receiver.SecurityOutcome.Reply.empty() ? InformResponse(Inform).size() : Receiver.SecurityOutcome.Reply.size();
        };
        size_t In = 0, Out = 0;
        Answered({"-v", "2c", "-c", "public"}, nullptr, In, Out);
        State.counters["v2c_inform_bytes"] = static_cast<double>(In);
        State.counters["v2c_response_bytes"] = static_cast<double>(Out);
        TUsm Usm({MakeUser("bench", "", TAuthProtocol::Sha256, "bench-auth-pass", TPrivProtocol::Aes, "bench-priv-pass")},
                 TEngine{NewEngineId(), 1});
        Answered({"-v", "3", "-u", "bench", "-l", "authPriv", "-a", "SHA-256", "-A", "bench-auth-pass", "-x", "AES", "-X",
                  "bench-priv-pass"},
                 &Usm, In, Out);
        State.counters["v3_inform_bytes"] = static_cast<double>(In);
        State.counters["v3_response_bytes"] = static_cast<double>(Out);
    }
}
BENCHMARK(InformAnswerSizes)->Iterations(1)->Unit(benchmark::kSecond);

// The system's count of UDP datagrams dropped for a full receive buffer,
// over IPv4 and IPv6 (/proc/net/snmp and /proc/net/snmp6).
uint64_t SystemDrops() {
    uint64_t Drops = 0;
    std::ifstream Four("/proc/net/snmp");
    std::string Header, Values;
    while (std::getline(Four, Header) && std::getline(Four, Values)) {
        if (Header.rfind("Udp:", 0) != 0) continue;
        std::istringstream Names(Header), Numbers(Values);
        std::string Name, Number;
        while (Names >> Name && Numbers >> Number)
            if (Name == "RcvbufErrors") Drops += std::stoull(Number);
    }
    std::ifstream Six("/proc/net/snmp6");
    std::string Name;
    uint64_t Number = 0;
    while (Six >> Name >> Number)
        if (Name == "Udp6RcvbufErrors") Drops += Number;
    return Drops;
}

// A flood of a typical SNMPv2c trap to 127.0.0.1:Port from one socket, for
// Seconds: Rate a second, paced by the millisecond, or as fast as the
// socket sends when Rate is 0. The number sent.
uint64_t FloodFromOne(uint16_t Port, int64_t Rate, double Seconds, const std::string& Datagram) {
    const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in To{};
    To.sin_family = AF_INET;
    To.sin_port = htons(Port);
    To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Many datagrams a call, as the fastest senders send.
    constexpr int AtOnce = 64;
    mmsghdr Messages[AtOnce];
    iovec Pieces[AtOnce];
    for (int Index = 0; Index < AtOnce; ++Index) {
        Pieces[Index] = {const_cast<char*>(Datagram.data()), Datagram.size()};
        Messages[Index] = {};
        Messages[Index].msg_hdr.msg_name = &To;
        Messages[Index].msg_hdr.msg_namelen = sizeof To;
        Messages[Index].msg_hdr.msg_iov = &Pieces[Index];
        Messages[Index].msg_hdr.msg_iovlen = 1;
    }
    uint64_t Sent = 0;
    const auto Start = std::chrono::steady_clock::now();
    const auto End = Start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Seconds));
    for (int64_t Tick = 0; std::chrono::steady_clock::now() < End; ++Tick) {
        if (Rate > 0) std::this_thread::sleep_until(Start + std::chrono::milliseconds(Tick));
        for (int64_t Left = Rate > 0 ? Rate / 1000 : AtOnce; Left > 0;) {
            const int Got = sendmmsg(Socket, Messages, static_cast<unsigned>(std::min<int64_t>(Left, AtOnce)), 0);
            if (Got <= 0) break;
            Sent += static_cast<uint64_t>(Got);
            Left -= Got;
        }
    }
    close(Socket);
    return Sent;
}

// The same, Rate 0 being the most local senders can offer: Senders senders
// on threads of their own, each sending 64 datagrams a call as fast as it
// can (eight are more than a bare loop can take on a machine of a dozen
// cores or more: it drops, as a reference pushed to its limit must).
uint64_t FloodAt(uint16_t Port, int64_t Rate, int64_t Senders, double Seconds, const std::string& Datagram) {
    if (Rate > 0) return FloodFromOne(Port, Rate, Seconds, Datagram);
    std::atomic<uint64_t> Sent{0};
    std::vector<std::thread> Threads;
    for (int64_t Sender = 0; Sender < Senders; ++Sender)
        Threads.emplace_back([&] { Sent += FloodFromOne(Port, 0, Seconds, Datagram); });
    for (std::thread& Thread : Threads) Thread.join();
    return Sent;
}

// The reference: a bare loop of recvmmsg, 64 at a time, with the largest
// receive buffer, on Port under a flood (see FloodAt); what was sent and
// what it took. False when the port could not be bound.
bool BareTake(uint16_t Port, int64_t Rate, int64_t Senders, double Seconds, const std::string& Trap, uint64_t& Sent,
              uint64_t& Taken) {
    const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    platform::GrowReceiveBuffer(Socket);
    if (bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
        close(Socket);
        return false;
    }
    std::atomic<bool> Done{false};
    std::atomic<uint64_t> Count{0};
    std::thread Receiver([&] {
        std::vector<char> Room(64 * 65536);
        mmsghdr Messages[64];
        iovec Pieces[64];
        while (!Done) {
            for (int Index = 0; Index < 64; ++Index) {
                Pieces[Index] = {Room.data() + Index * 65536, 65536};
                Messages[Index] = {};
                Messages[Index].msg_hdr.msg_iov = &Pieces[Index];
                Messages[Index].msg_hdr.msg_iovlen = 1;
            }
            // recvmmsg's own timeout is looked at only once a datagram
            // came: the wait is poll's.
            pollfd Entry{Socket, POLLIN, 0};
            if (poll(&Entry, 1, 100) <= 0) continue;
            const int Got = recvmmsg(Socket, Messages, 64, MSG_DONTWAIT, nullptr);
            if (Got > 0) Count += static_cast<uint64_t>(Got);
        }
    });
    Sent = FloodAt(Port, Rate, Senders, Seconds, Trap);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Done = true;
    Receiver.join();
    close(Socket);
    Taken = Count;
    return true;
}

// Keep listening's receiver (the window logic's, without a window) under a
// flood, beside a bare loop of recvmmsg, 64 at a time, with the same
// receive buffer under the same flood: what each took, what the system
// dropped beside, and what Keep listening kept; of SNMPv2c traps, and of
// authPriv SNMPv3 traps of a user set up (kind 1), each verified and
// decrypted.
void TakeRate(benchmark::State& State) {
    const int64_t Rate = State.range(0);
    const bool Bare = State.range(1) == 1;
    const std::string& Trap = State.range(2) == 1 ? TypicalV3Trap() : TypicalV2cTrap();
    const int64_t Senders = State.range(3);
    constexpr double Seconds = 3;
    for (auto _ : State) {
        const uint16_t Port = test::FreeUdpPort();
        const uint64_t DropsBefore = SystemDrops();
        const double MemoryBefore = ResidentMegabytes();
        uint64_t Sent = 0, Taken = 0, Kept = 0, Counted = 0;
        if (Bare) {
            if (!BareTake(Port, Rate, Senders, Seconds, Trap, Sent, Taken)) {
                State.SkipWithError("no port for the bare loop");
                return;
            }
        } else {
            TKept Store;
            TWindowBatches Batches;
            TListening Listening(BenchSecurity(), {Port, 5000}, {&Store, &Batches});
            TTrapAttempt Failure;
            if (!Listening.Start(Failure)) {
                State.SkipWithError("Keep listening could not listen");
                return;
            }
            std::atomic<bool> Done{false};
            // The window's batches, four a second, as a window takes them.
            std::thread Window([&] {
                while (!Done) {
                    Batches.TakeBatch(Listening.Dropped());
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                }
            });
            Sent = FloodAt(Port, Rate, Senders, Seconds, Trap);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Done = true;
            Window.join();
            Listening.Stop();
            Taken = Listening.Received();
            Kept = Store.Datagrams();
            Counted = Listening.Dropped();
            State.counters["kept_mb"] = static_cast<double>(Store.Bytes()) / (1024.0 * 1024.0);
            State.counters["memory_grew_mb"] = ResidentMegabytes() - MemoryBefore;
        }
        State.counters["sent"] = static_cast<double>(Sent);
        State.counters["taken"] = static_cast<double>(Taken);
        State.counters["kept"] = static_cast<double>(Kept);
        State.counters["dropped_counted"] = static_cast<double>(Counted);
        State.counters["dropped_system"] = static_cast<double>(SystemDrops() - DropsBefore);
    }
}
// Paced from one sender, and flat out from four and from eight.
void TakeRateArguments(benchmark::internal::Benchmark* Bench) {
    for (const auto& [Rate, Senders] : {std::pair{10000, 1}, {100000, 1}, {0, 4}, {0, 8}})
        for (int Bare : {0, 1})
            for (int Kind : {0, 1}) Bench->Args({Rate, Bare, Kind, Senders});
}
BENCHMARK(TakeRate)
    ->ArgNames({"rate", "bare", "kind", "senders"})
    ->Apply(TakeRateArguments)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The resident memory of process Pid, in MB, as /proc tells it.
double ResidentMegabytesOf(pid_t Pid) {
    std::ifstream Statm("/proc/" + std::to_string(Pid) + "/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// kerrowan-listen --json, the program itself, under a flood beside the bare
// loop under the same flood: what each took, and of the program's what it
// wrote (its output read and thrown away here, as /dev/null would, only its
// last record kept: the closing account) and its memory a second into the
// flood and at its end.
void ListenToDevNull(benchmark::State& State) {
    const int64_t Rate = State.range(0);
    const bool Bare = State.range(1) == 1;
    const int64_t Senders = State.range(2);
    constexpr double Seconds = 3;
    const std::string& Trap = TypicalV2cTrap();
    for (auto _ : State) {
        const uint16_t Port = test::FreeUdpPort();
        const uint64_t DropsBefore = SystemDrops();
        uint64_t Sent = 0, Taken = 0;
        if (Bare) {
            if (!BareTake(Port, Rate, Senders, Seconds, Trap, Sent, Taken)) {
                State.SkipWithError("no port for the bare loop");
                return;
            }
        } else {
            const std::string Settings = std::filesystem::temp_directory_path() / ("kerrowan-bench-" + std::to_string(getpid()));
            int Pipe[2];
            if (pipe2(Pipe, O_CLOEXEC) != 0) {
                State.SkipWithError("no pipe");
                return;
            }
            const pid_t Child = fork();
            if (Child == 0) {
                const int Null = open("/dev/null", O_WRONLY);
                dup2(Pipe[1], 1);
                dup2(Null, 2);
                setenv("XDG_CONFIG_HOME", Settings.c_str(), 1);
                const std::string PortText = std::to_string(Port);
                execl(KERROWAN_LISTEN_PROGRAM, "kerrowan-listen", "--json", "--port", PortText.c_str(), "--stats-every", "0",
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            close(Pipe[1]);
            std::string Last;
            std::thread Reader([&] {
                std::vector<char> Room(1 << 20);
                for (ssize_t Got; (Got = read(Pipe[0], Room.data(), Room.size())) > 0;)
                    Last.assign(Room.data(), static_cast<size_t>(Got));
                close(Pipe[0]);
            });
            for (int Tick = 0; Tick < 1000 && !test::UdpPortInUse(Port); ++Tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!test::UdpPortInUse(Port)) {
                kill(Child, SIGKILL);
                waitpid(Child, nullptr, 0);
                Reader.join();
                State.SkipWithError("kerrowan-listen did not listen");
                return;
            }
            double Early = 0;
            std::thread Looker([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                Early = ResidentMegabytesOf(Child);
            });
            Sent = FloodAt(Port, Rate, Senders, Seconds, Trap);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Looker.join();
            State.counters["memory_early_mb"] = Early;
            State.counters["memory_end_mb"] = ResidentMegabytesOf(Child);
            kill(Child, SIGTERM);
            int Status = 0;
            waitpid(Child, &Status, 0);
            Reader.join();
            std::filesystem::remove_all(Settings);
            // The closing record's account: the last line of all.
            const auto Field = [&Last](const std::string& Name) {
                const size_t At = Last.rfind("\"" + Name + "\":");
                return At == std::string::npos ? -1.0 : std::strtod(Last.c_str() + At + Name.size() + 3, nullptr);
            };
            Taken = static_cast<uint64_t>(std::max(Field("taken"), 0.0));
            State.counters["written"] = Field("written");
            State.counters["not_written"] = Field("not_written");
            State.counters["exit"] = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        }
        State.counters["sent"] = static_cast<double>(Sent);
        State.counters["taken"] = static_cast<double>(Taken);
        State.counters["dropped_system"] = static_cast<double>(SystemDrops() - DropsBefore);
    }
}
// Paced from one sender at 10,000 and 100,000 a second, and flat out from
// two and from eight (more than the bare loop takes: it drops).
BENCHMARK(ListenToDevNull)
    ->ArgNames({"rate", "bare", "senders"})
    ->ArgsProduct({{10000, 100000}, {0, 1}, {1}})
    ->ArgsProduct({{0}, {0, 1}, {2, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One datagram's JSON line beside the same datagram's lines, each made from
// the datagram taken as it is kept.
const TTaken& TypicalTaken() {
    static const TTaken Taken = [] {
        TTaken Made;
        Made.Datagram = TypicalV2cTrap();
        Summarize(Made);
        return Made;
    }();
    return Taken;
}
void TypicalJson(const std::string&) { benchmark::DoNotOptimize(DatagramJson(TypicalTaken(), 1, {})); }
void TypicalLines(const std::string&) { benchmark::DoNotOptimize(DatagramLines(ViewOf(TypicalTaken()))); }
void JsonVersusLines(benchmark::State& State) { InTurns(State, TypicalV2cTrap(), TypicalJson, TypicalLines, 100); }
BENCHMARK(JsonVersusLines);

// The heap in use, as the C library counts it: small blocks and large ones.
size_t HeapInUse() {
    const struct mallinfo2 Now = mallinfo2();
    return Now.uordblks + Now.hblkhd;
}

// What keeping a datagram really costs, beside its own bytes: the heap the
// store takes for 200,000 of them as the store counts it and as the C
// library does, and with the list folding them, each from a sender of its
// own, what the list adds; kind 0 a typical SNMPv2c trap (linkDown with
// its three bindings, as snmptrap sends it), 1 a mixed storm (an SNMPv1
// trap, that SNMPv2c trap, an inform acknowledged, an SNMPv3 authPriv trap
// decrypted).
void KeptBytes(benchmark::State& State) {
    const auto Binding = [](const std::string& Oid, const std::string& Value) { return BerItem(0x30, BerOid(Oid) + Value); };
    const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", Unsigned(0x43, 123456)) +
                                 Binding("1.3.6.1.6.3.1.1.4.1.0", BerOid("1.3.6.1.6.3.1.1.5.3")) +
                                 Binding("1.3.6.1.2.1.2.2.1.1.3", BerInteger(3)) + Binding("1.3.6.1.2.1.2.2.1.7.3", BerInteger(2)) +
                                 Binding("1.3.6.1.2.1.2.2.1.8.3", BerInteger(2));
    const auto Message = [&](int Version, uint8_t Pdu) {
        return BerItem(0x30, BerInteger(Version) + BerItem(0x04, "public") +
                                 BerItem(Pdu, BerInteger(1234) + BerInteger(0) + BerInteger(0) + BerItem(0x30, Bindings)));
    };
    const std::string V2c = Message(1, 0xA7), Inform = Message(1, 0xA6);
    const std::string V1 = test::TrapDatagram({});
    const std::string Scoped = BerItem(0x30, BerItem(0x04, Hex("80 00 1F 88 04")) + BerItem(0x04, "") +
                                                 BerItem(0xA7, BerInteger(1234) + BerInteger(0) + BerInteger(0) + BerItem(0x30, Bindings)));
    const std::string V3 = test::V3Message(3, "u1", BerItem(0x04, std::string(Scoped.size() + 8, '\x5A')), std::string(24, '\x11'));
    const bool Mixed = State.range(0) == 1, Fold = State.range(0) == 2;
    constexpr size_t Count = 200000;
    for (auto _ : State) {
        const size_t Before = HeapInUse();
        size_t Payload = 0, Accounted = 0, List = 0, After = 0;
        {
            TKept Store;
            TDatagramList Folded(Store);
            if (Fold) Folded.SetFilter({"", "", "", true});
            for (size_t Index = 0; Index < Count; ++Index) {
                TTaken Kept;
                Kept.At = std::chrono::system_clock::now();
                const size_t Kind = Mixed ? Index % 4 : 1;
                Kept.Datagram = Kind == 0 ? V1 : Kind == 1 ? V2c : Kind == 2 ? Inform : V3;
                Kept.Acknowledged = Kind == 2;
                if (Kind == 3) {
                    auto Rare = std::make_shared<TTaken::TRare>();
                    Rare->Security.Checked = true;
                    Rare->Security.ScopedPdu = Scoped;
                    Kept.Rare = std::move(Rare);
                }
                const uint32_t Address = htonl(0x0A000000u + static_cast<uint32_t>(Index));
                Kept.Sender.Family = AF_INET;
                std::memcpy(Kept.Sender.Bytes, &Address, 4);
                Kept.Sender.Port = 40000;
                Kept.Local = Kept.Sender;
                Payload += Kept.Datagram.size();
                Store.Add(std::move(Kept));
            }
            Folded.AwaitScanned(120000);
            After = HeapInUse();
            Accounted = Store.Bytes();
            List = Folded.Bytes();
        }
        State.counters["datagram_bytes"] = static_cast<double>(Payload) / Count;
        State.counters["heap_per_datagram"] = static_cast<double>(After - Before) / Count;
        State.counters["counted_per_datagram"] = static_cast<double>(Accounted + List) / Count;
        State.counters["list_per_datagram"] = static_cast<double>(List) / Count;
        State.counters["bound_holds"] = static_cast<double>(TKept::MostBytes) / (static_cast<double>(Accounted + List) / Count);
    }
}
BENCHMARK(KeptBytes)->ArgName("kind")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The filter of the list through Count typical SNMPv2c traps and one more
// whose ifAlias alone holds the text typed (in no heading, so that every
// datagram's lines are made and searched), beside grep -c -i -F of the same
// text over the same datagrams' saved lines; and how long the window's
// asks for rows waited meanwhile, asked every 10 ms as a window asks.
void FilterVersusGrep(benchmark::State& State) {
    const size_t Count = static_cast<size_t>(State.range(0));
    const std::string Text = "needle in the storm";
    const std::string Needle = [&] {
        const auto Binding = [](const char* Name, const std::string& Value) { return BerItem(0x30, BerOid(Name) + Value); };
        const std::string Bindings = Binding("1.3.6.1.2.1.1.3.0", BerItem(0x43, std::string("\x01\x2C\x3F", 3))) +
                                     Binding("1.3.6.1.6.3.1.1.4.1.0", BerOid("1.3.6.1.6.3.1.1.5.3")) +
                                     Binding("1.3.6.1.2.1.31.1.1.1.18.3", BerItem(0x04, "Needle In The Storm"));
        return BerItem(0x30, test::BerInteger(1) + BerItem(0x04, "public") +
                                 BerItem(0xA7, test::BerInteger(7) + test::BerInteger(0) + test::BerInteger(0) +
                                                   BerItem(0x30, Bindings)));
    }();
    for (auto _ : State) {
        TKept Store(Count + 1, size_t{4} << 30);
        const auto Taken = [](const std::string& Bytes, uint32_t Sender) {
            TTaken Kept;
            Kept.At = std::chrono::system_clock::now();
            Kept.Datagram = Bytes;
            Kept.Sender.Family = AF_INET;
            const uint32_t Address = htonl(Sender);
            std::memcpy(Kept.Sender.Bytes, &Address, 4);
            Kept.Sender.Port = 40000;
            Kept.Local = Kept.Sender;
            Kept.Summary = Summarize(Bytes, {});
            return Kept;
        };
        const TTaken Typical = Taken(TypicalV2cTrap(), 0x0A000001u);
        for (size_t Index = 0; Index < Count; ++Index) {
            if (Index == Count / 2) Store.Add(Taken(Needle, 0x0A000002u));
            Store.Add(Typical);
        }
        const std::filesystem::path Saved =
            std::filesystem::temp_directory_path() / ("kerrowan-bench-filter-" + std::to_string(Count) + ".txt");
        {
            std::ofstream Out(Saved, std::ios::binary);
            Store.WriteText([&](std::string_view Chunk) { return static_cast<bool>(Out.write(Chunk.data(), static_cast<std::streamsize>(Chunk.size()))); });
        }
        const auto GrepStart = std::chrono::steady_clock::now();
        const std::string Command = "grep -c -i -F '" + Text + "' " + Saved.string();
        FILE* Grep = popen(Command.c_str(), "r");
        char Said[64] = {};
        const bool Read = Grep != nullptr && std::fgets(Said, sizeof Said, Grep) != nullptr;
        if (Grep != nullptr) pclose(Grep);
        const double GrepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - GrepStart).count();
        std::filesystem::remove(Saved);
        if (!Read || std::atoi(Said) < 1) {
            State.SkipWithError(("grep did not find the one datagram: " + std::string(Said)).c_str());
            return;
        }
        TDatagramList List(Store);
        std::atomic<bool> Done{false};
        double LongestAsk = 0;
        std::thread Window([&] {
            while (!Done) {
                const auto Start = std::chrono::steady_clock::now();
                TDatagramRow Row;
                if (List.Rows() > 0) List.Row(0, Row);
                benchmark::DoNotOptimize(List.Scanning());
                LongestAsk = std::max(LongestAsk, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const auto Start = std::chrono::steady_clock::now();
        List.SetFilter({Text, "", "", false});
        const bool Scanned = List.AwaitScanned(600000);
        const double FilterMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
        Done = true;
        Window.join();
        if (!Scanned || List.Rows() != 1) {
            State.SkipWithError("the filter did not narrow the list to the one datagram");
            return;
        }
        State.counters["datagrams"] = static_cast<double>(Store.Datagrams());
        State.counters["filter_ms"] = FilterMs;
        State.counters["grep_ms"] = GrepMs;
        State.counters["longest_ask_ms"] = LongestAsk;
    }
}
BENCHMARK(FilterVersusGrep)->ArgName("datagrams")->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// A capture of Count typical SNMPv2c traps from as many senders, read into
// what is kept and the list as Open capture reads it, beside tshark's
// reading of the same file for the SNMP names (-Y snmp -T fields -e
// snmp.name) and beside reading the file's bytes alone.
void CaptureVersusTshark(benchmark::State& State) {
    const size_t Count = static_cast<size_t>(State.range(0));
    const std::filesystem::path File =
        std::filesystem::temp_directory_path() / ("kerrowan-bench-capture-" + std::to_string(Count) + ".pcap");
    {
        std::ofstream Out(File, std::ios::binary);
        Out << CaptureHeader();
        const std::string Trap = TypicalV2cTrap();
        const auto Start = std::chrono::system_clock::now();
        for (size_t Index = 0; Index < Count; ++Index) {
            TCapturedDatagram Sent{Trap, {}, TAddress::FromText("127.0.0.1", 162), Start + std::chrono::microseconds(Index)};
            Sent.From.Family = AF_INET;
            const uint32_t Address = htonl(0x0A000000u + static_cast<uint32_t>(Index));
            std::memcpy(Sent.From.Bytes, &Address, 4);
            Sent.From.Port = 40000;
            Out << CapturePacket(Sent);
        }
    }
    for (auto _ : State) {
        // The bytes alone, as the system hands them over.
        const auto BytesStart = std::chrono::steady_clock::now();
        uint64_t Bytes = 0;
        {
            TCaptureInput Input;
            std::string Why;
            std::vector<char> Buffer(1 << 20);
            if (Input.Open(File, Why))
                for (size_t Got; (Got = Input.Read(Buffer.data(), Buffer.size())) > 0;) Bytes += Got;
        }
        const double BytesMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - BytesStart).count();
        // Into the store and the list, as the window reads it.
        TUsm NoUsers({}, TEngine{NewEngineId(), 1});
        TKept Store(Count + 1, size_t{4} << 30);
        TDatagramList List(Store);
        TCaptureReading Reading(NoUsers, {&Store});
        const auto ReadStart = std::chrono::steady_clock::now();
        std::string Why;
        if (!Reading.Start(File, 162, Why)) {
            State.SkipWithError(Why.c_str());
            return;
        }
        while (Reading.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const TCaptureReading::TResult Result = Reading.Finish();
        const double ReadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ReadStart).count();
        if (Result.Account.Taken != Count || List.Rows() != Count) {
            State.SkipWithError("the capture's datagrams were not all read into the list");
            return;
        }
        const auto TsharkStart = std::chrono::steady_clock::now();
        const std::string Command = "tshark -n -r " + File.string() + " -Y snmp -T fields -e snmp.name 2>/dev/null | wc -l";
        FILE* Tshark = popen(Command.c_str(), "r");
        char Said[64] = {};
        const bool Read = Tshark != nullptr && std::fgets(Said, sizeof Said, Tshark) != nullptr;
        if (Tshark != nullptr) pclose(Tshark);
        const double TsharkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - TsharkStart).count();
        if (!Read || std::strtoull(Said, nullptr, 10) != Count) {
            State.SkipWithError(("tshark did not read every packet: " + std::string(Said)).c_str());
            return;
        }
        State.counters["packets"] = static_cast<double>(Count);
        State.counters["file_mb"] = static_cast<double>(Bytes) / 1e6;
        State.counters["bytes_ms"] = BytesMs;
        State.counters["read_ms"] = ReadMs;
        State.counters["tshark_ms"] = TsharkMs;
    }
    std::filesystem::remove(File);
}
BENCHMARK(CaptureVersusTshark)->ArgName("packets")->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kerrowan

BENCHMARK_MAIN();
