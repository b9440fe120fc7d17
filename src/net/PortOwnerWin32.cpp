// Windows: the system's UDP table with each socket's owning process, and
// that process's image name. The Windows SNMP Trap service is named as the
// service it is, with the command that stops it.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "net/BlockSocket.h"
#include "net/PortOwner.h"

namespace kerrowan {
namespace {

// The process that owns a socket bound to Port, 0 when none does.
DWORD PortOwnerId(uint16_t Port) {
    std::vector<char> Table;
    ULONG Size = 0;
    DWORD Status = ERROR_INSUFFICIENT_BUFFER;
    while (Status == ERROR_INSUFFICIENT_BUFFER) {
        Table.resize(Size + sizeof(MIB_UDPTABLE_OWNER_PID));
        Size = static_cast<ULONG>(Table.size());
        Status = GetExtendedUdpTable(Table.data(), &Size, FALSE, AF_INET, UDP_TABLE_OWNER_PID, 0);
    }
    if (Status != NO_ERROR) return 0;
    const auto* Rows = reinterpret_cast<const MIB_UDPTABLE_OWNER_PID*>(Table.data());
    for (DWORD Index = 0; Index < Rows->dwNumEntries; ++Index)
        if (ntohs(static_cast<u_short>(Rows->table[Index].dwLocalPort)) == Port) return Rows->table[Index].dwOwningPid;
    return 0;
}

// The file name of a process's program, empty when it cannot be asked.
std::wstring ImageName(DWORD ProcessId) {
    const HANDLE Process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessId);
    if (Process == nullptr) return {};
    wchar_t Path[MAX_PATH] = {};
    DWORD Length = MAX_PATH;
    const BOOL Ok = QueryFullProcessImageNameW(Process, 0, Path, &Length);
    CloseHandle(Process);
    if (!Ok) return {};
    const std::wstring Full(Path, Length);
    const size_t Slash = Full.find_last_of(L"\\/");
    return Slash == std::wstring::npos ? Full : Full.substr(Slash + 1);
}

std::string UdpPortHolder(uint16_t Port) {
    const DWORD Owner = PortOwnerId(Port);
    if (Owner == 0) return {};
    const std::wstring Name = ImageName(Owner);
    const std::string Process = "process " + std::to_string(Owner);
    if (Name.empty()) return "a program that cannot be asked its name, " + Process;
    if (_wcsicmp(Name.c_str(), L"snmptrap.exe") == 0)
        return "the Windows SNMP Trap service (snmptrap.exe, " + Process +
               "); stop it from an administrator's command prompt with: sc stop SNMPTRAP";
    return platform::Utf8(Name) + ", " + Process;
}

}  // namespace

// On Windows a port held for one program alone is refused as access denied.
TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port) {
    TBindFailure Failure;
    if (Code == TUDPBlockSocket::ErrAddressInUse || Code == TUDPBlockSocket::ErrAccessDenied)
        Failure.Holder = UdpPortHolder(Port);
    return Failure;
}

}  // namespace kerrowan
