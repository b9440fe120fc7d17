// Helpers shared by the tests: byte texts written in hex, plain UDP sends on
// loopback, a sender that repeats until the receiver is done, and
// net-snmp's snmptrap as a real peer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/BlockSocket.h"
#include "snmp/TrapAttempt.h"

namespace kerrowan::test {

// "30 03 02 01 00" -> the five bytes; whitespace between pairs is ignored.
std::string Hex(std::string_view Pairs);

// Text, Count times over.
std::string Repeat(const std::string& Text, size_t Count);

// A BER item with the shortest length form.
std::string BerItem(uint8_t Tag, const std::string& Content);
std::string BerInteger(int32_t Value);
// A value of an unsigned type, in the fewest octets.
std::string BerUnsigned(uint8_t Tag, uint64_t Value);
std::string BerOid(std::string_view Dotted);

struct TrapFields {
    std::string Community = "public";
    std::string Enterprise = "1.3.6.1.4.1.8072";
    std::string AgentAddress = std::string("\xC0\x00\x02\x07", 4);  // 192.0.2.7
    int32_t Generic = 6;
    int32_t Specific = 1;
    uint32_t TimeStamp = 0;
    // Each binding's name (dotted) and its whole encoded value item.
    std::vector<std::pair<std::string, std::string>> Bindings;
};

// A well-formed SNMPv1 Trap message.
std::string TrapDatagram(const TrapFields& Fields);

// An SNMPv3 engine-discovery probe, as snmpinform -v 3 sends first: no
// engine, no user, reportable, an empty GetRequest.
std::string DiscoveryProbe(int32_t Id);

// An SNMPv3 message from engine 0x80001F8804 (boots 7, time 1234) with
// these flags and user, its authentication parameters Digest, and then
// Scoped: a scoped PDU, or an OCTET STRING standing for one encrypted.
std::string V3Message(uint8_t Flags, const std::string& User, const std::string& Scoped, const std::string& Digest = "");

// What a security model that checked a message said of it.
TSecurityOutcome CheckedOutcome(TSecurityOutcome::TUser User, TSecurityOutcome::TCheck Auth,
                                TSecurityOutcome::TCheck Priv);

// What an attempt that received Datagram from 127.0.0.1:40000 hands a
// window: the datagram decoded as the receiver decodes it.
TTrapAttempt DecodedAttempt(const std::string& Datagram);

// Opens Socket and binds it, throwing when either fails: for sockets a test
// sets up, not the ones it examines.
void OpenAndBind(TUDPBlockSocket& Socket, const std::string& Address, const std::string& Port);

// A UDP port that was free a moment ago, for receivers whose port must be
// known before they bind it.
uint16_t FreeUdpPort();

// Sends Payload as one datagram to 127.0.0.1:Port from a fresh socket.
void SendUdp(uint16_t Port, const std::string& Payload);

// Whether some socket of this network namespace is bound to UDP Port, read
// from /proc/net/udp so that asking takes nothing away from the socket.
bool UdpPortInUse(uint16_t Port);

// How many descriptors or handles this process holds open.
size_t OpenHandleCount();

// A Linux program (snmptrap, python3) started from the test, its standard
// output written to Output, a Linux path (discarded unless given). Under
// Wine it is started through Wine, which runs Linux programs as readily as
// Windows ones. Program is found in /usr/bin unless given with its path.
class ChildProgram {
public:
    ChildProgram(const std::string& Program, const std::vector<std::string>& Args,
                 const std::string& Output = "/dev/null");
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    // Returns once it has ended, with its exit status (-1 when it could not
    // be started or told none).
    int Wait();

private:
    intptr_t Process = -1;  // what tells its end: its id, or the number of its end marker

};

// What a program writes to its standard output, and its exit status.
std::string ProgramOutput(const std::string& Program, const std::vector<std::string>& Args, int* Status = nullptr);

// The text of a file named by its Linux path (under Wine, through drive Z:),
// and its removal.
std::string ReadLinuxFile(const std::string& Path);
void RemoveLinuxFile(const std::string& Path);

// Points snmptrap's state and MIB directories at a place of the test's own.
void PrepareSnmpEnvironment();

// Runs snmptrap with Args (everything after the program name), with a
// private persistent directory and no MIB loading, and waits for it; its
// exit status.
int RunSnmpTrap(const std::vector<std::string>& Args);

// Another program (python3) holding UDP Port on all local addresses from
// construction, which returns once it is bound, until destruction (or a
// datagram to the port).
class PortHolder {
public:
    explicit PortHolder(uint16_t Port);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    uint16_t Port;
    ChildProgram Holder;
};

// Calls Send at once and then every 100 ms on its own thread until Stop()
// or destruction, so a receiver that starts listening late still gets one.
class RepeatingSender {
public:
    explicit RepeatingSender(std::function<void()> Send);
    ~RepeatingSender();
    RepeatingSender(const RepeatingSender&) = delete;
    RepeatingSender& operator=(const RepeatingSender&) = delete;
    void Stop();
    int Rounds() const { return Count.load(); }

private:
    std::atomic<bool> Stopping{false};
    std::atomic<int> Count{0};
    std::thread Worker;
};

}  // namespace kerrowan::test
