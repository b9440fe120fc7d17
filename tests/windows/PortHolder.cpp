// A Windows program that holds UDP port 162 until a datagram reaches it (or
// a minute passes), built as snmptrap.exe: what the Windows SNMP Trap
// service looks like to a program asking who holds the port.
#include <winsock2.h>

#include <cstdio>

int main() {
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
    const DWORD Minute = 60000;
    setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&Minute), sizeof Minute);
    char Byte = 0;
    recv(Socket, &Byte, 1, 0);
    closesocket(Socket);
    WSACleanup();
    return 0;
}
