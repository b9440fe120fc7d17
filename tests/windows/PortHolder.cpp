// A Windows program that holds UDP port 162 until a datagram reaches it (or
// a minute passes), built as snmptrap.exe. Started with "service" it runs as
// a service under the service manager, as the Windows SNMP Trap service
// does; started plainly it is any program that happens to share that name.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

SERVICE_STATUS_HANDLE StatusHandle = nullptr;

void Report(DWORD State) {
    if (StatusHandle == nullptr) return;
    SERVICE_STATUS Status{};
    Status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    Status.dwCurrentState = State;
    Status.dwControlsAccepted = State == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(StatusHandle, &Status);
}

int HoldPort() {
    WSADATA Data;
    WSAStartup(MAKEWORD(2, 2), &Data);
    const SOCKET Socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    Local.sin_port = htons(162);
    if (bind(Socket, reinterpret_cast<sockaddr*>(&Local), sizeof Local) != 0) {
        std::fprintf(stderr, "cannot bind UDP port 162: %d\n", WSAGetLastError());
        return 1;
    }
    Report(SERVICE_RUNNING);
    const DWORD Minute = 60000;
    setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&Minute), sizeof Minute);
    char Byte = 0;
    recv(Socket, &Byte, 1, 0);
    closesocket(Socket);
    WSACleanup();
    return 0;
}

DWORD WINAPI Control(DWORD, DWORD, void*, void*) { return NO_ERROR; }

void WINAPI ServiceMain(DWORD, wchar_t**) {
    StatusHandle = RegisterServiceCtrlHandlerExW(L"SNMPTRAP", Control, nullptr);
    Report(SERVICE_START_PENDING);
    HoldPort();
    Report(SERVICE_STOPPED);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "service") == 0) {
        wchar_t Name[] = L"SNMPTRAP";
        const SERVICE_TABLE_ENTRYW Table[] = {{Name, ServiceMain}, {nullptr, nullptr}};
        return StartServiceCtrlDispatcherW(Table) ? 0 : 1;
    }
    return HoldPort();
}
