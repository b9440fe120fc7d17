// The parts of the test helpers that speak to Windows itself: the system's
// UDP table and starting snmptrap. Under Wine, CreateProcess starts the
// Linux snmptrap named by KERROWAN_SNMPTRAP as readily as a Windows program.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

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

// Wine passes the environment on to the Linux programs it starts, and
// tests/windows/run-in-wine has set snmptrap's there already.
void PrepareSnmpEnvironment() {}

// The Linux programs the tests start come from Debian's packages; Wine
// does not search Linux's PATH, so they are named in full. Wine gives no
// waitable handle for a Linux process, so its end is seen as the end of its
// standard output, a pipe that it alone holds open.
ChildProgram::ChildProgram(const std::string& Program, const std::vector<std::string>& Args) {
    std::wstring Line = Quoted("/usr/bin/" + Program);
    for (const std::string& Arg : Args) Line += L" " + Quoted(Arg);
    SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
    HANDLE Read = nullptr, ChildOutput = nullptr;
    if (!CreatePipe(&Read, &ChildOutput, &Inheritable, 0)) return;
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdOutput = ChildOutput;
    Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION Started{};
    const BOOL Ok = CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Started);
    CloseHandle(ChildOutput);
    if (!Ok) {
        CloseHandle(Read);
        return;
    }
    CloseHandle(Started.hThread);
    CloseHandle(Started.hProcess);
    Process = reinterpret_cast<intptr_t>(Read);
}

ChildProgram::~ChildProgram() { Wait(); }

void ChildProgram::Wait() {
    if (Process == -1) return;
    const HANDLE Output = reinterpret_cast<HANDLE>(Process);
    char Discarded[512];
    DWORD Count = 0;
    while (ReadFile(Output, Discarded, sizeof Discarded, &Count, nullptr)) {
    }
    CloseHandle(Output);
    Process = -1;
}

}  // namespace kerrowan::test
