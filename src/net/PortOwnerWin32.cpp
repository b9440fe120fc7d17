// Windows: the system's UDP table with each socket's owning process, and
// that process's image name. The Windows SNMP Trap service is named as the
// service it is, with the command that stops it, when its service manager
// says the holder is its process.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "net/BlockSocket.h"
#include "net/PortOwner.h"

namespace kerrowan {
namespace {

// The process that owns an IPv4 socket bound to Port, 0 when none does.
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

// The process of the running SNMP Trap service, 0 when it does not run.
DWORD TrapServiceProcess() {
    const SC_HANDLE Manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (Manager == nullptr) return 0;
    DWORD Process = 0;
    if (const SC_HANDLE Service = OpenServiceW(Manager, L"SNMPTRAP", SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS_PROCESS Status{};
        DWORD Needed = 0;
        if (QueryServiceStatusEx(Service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&Status), sizeof Status,
                                 &Needed) &&
            Status.dwCurrentState != SERVICE_STOPPED)
            Process = Status.dwProcessId;
        CloseServiceHandle(Service);
    }
    CloseServiceHandle(Manager);
    return Process;
}

void ExplainHeldPort(uint16_t Port, TBindFailure& Failure) {
    const DWORD Owner = PortOwnerId(Port);
    if (Owner == 0) return;
    Failure.HolderProcess = Owner;
    Failure.HolderName = platform::Utf8(ImageName(Owner));
    Failure.HolderIsTrapService = Owner == TrapServiceProcess();
}

}  // namespace

// On Windows a port held for one program alone is refused as access denied.
TBindFailure ExplainBindFailure(int32_t Code, uint16_t Port) {
    TBindFailure Failure;
    if (Code == TUDPBlockSocket::ErrAddressInUse || Code == TUDPBlockSocket::ErrAccessDenied)
        ExplainHeldPort(Port, Failure);
    return Failure;
}

}  // namespace kerrowan
