// Helpers shared by the tests: byte texts written in hex, plain UDP sends on
// loopback, a sender that repeats until the receiver is done, and
// net-snmp's snmptrap as a real peer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kerrowan::test {

// "30 03 02 01 00" -> the five bytes; whitespace between pairs is ignored.
std::string Hex(std::string_view Pairs);

// Sends Payload as one datagram to 127.0.0.1:Port from a fresh socket.
void SendUdp(uint16_t Port, const std::string& Payload);

// Runs snmptrap with Args (everything after the program name), with a
// private persistent directory and no MIB loading; returns its exit status.
int RunSnmpTrap(const std::vector<std::string>& Args);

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
