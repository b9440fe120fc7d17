// The parts of the test helpers that speak to Windows itself: the system's
// UDP table and starting snmptrap. Under Wine, CreateProcess starts the
// Linux snmptrap named by KERROWAN_SNMPTRAP as readily as a Windows program.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdlib>
#include <vector>

#include "support/TestSupport.h"

namespace kerrowan::test {

size_t OpenHandleCount() {
    DWORD Count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &Count);
    return Count;
}

bool UdpPortInUse(uint16_t Port) {
    ULONG Size = 0;
    std::vector<char> Table;
    DWORD Status = ERROR_INSUFFICIENT_BUFFER;
    while (Status == ERROR_INSUFFICIENT_BUFFER) {
        Table.resize(Size + sizeof(MIB_UDPTABLE));
        Size = static_cast<ULONG>(Table.size());
        Status = GetUdpTable(reinterpret_cast<MIB_UDPTABLE*>(Table.data()), &Size, FALSE);
    }
    if (Status != NO_ERROR) return false;
    const auto* Rows = reinterpret_cast<const MIB_UDPTABLE*>(Table.data());
    for (DWORD Index = 0; Index < Rows->dwNumEntries; ++Index)
        if (ntohs(static_cast<u_short>(Rows->table[Index].dwLocalPort)) == Port) return true;
    return false;
}

namespace {

// One argument as the C runtime splits a command line back into arguments.
std::wstring Quoted(const std::string& Arg) {
    std::wstring Wide(Arg.begin(), Arg.end());
    if (!Wide.empty() && Wide.find_first_of(L" \t\"") == std::wstring::npos) return Wide;
    std::wstring Out = L"\"";
    for (const wchar_t C : Wide) {
        if (C == L'"') Out += L'\\';
        Out += C;
    }
    return Out + L"\"";
}

}  // namespace

int RunSnmpTrap(const std::vector<std::string>& Args) {
    const char* Program = std::getenv("KERROWAN_SNMPTRAP");
    std::wstring Line = Quoted(Program != nullptr ? Program : "snmptrap");
    for (const std::string& Arg : Args) Line += L" " + Quoted(Arg);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process))
        return -1;
    WaitForSingleObject(Process.hProcess, INFINITE);
    DWORD Status = 0;
    GetExitCodeProcess(Process.hProcess, &Status);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return static_cast<int>(Status);
}

}  // namespace kerrowan::test
