// The one place where POSIX sockets and Winsock differ; everything above it
// speaks in these names only.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kerrowan::platform {

#ifdef _WIN32
using SocketHandle = SOCKET;
using SocketLength = int;
inline constexpr SocketHandle InvalidSocket = INVALID_SOCKET;

// Winsock is started once per process, by the first socket object, and
// released when the process ends.
inline void StartSockets() {
    struct Session {
        Session() {
            WSADATA Data;
            WSAStartup(MAKEWORD(1, 1), &Data);
        }
        ~Session() { WSACleanup(); }
    };
    static Session Started;
}

inline int32_t LastError() { return WSAGetLastError(); }
inline void Close(SocketHandle Handle) { closesocket(Handle); }

inline SocketHandle CreateUdpSocket() {
    // Winsock handles are not inherited by child processes unless asked for.
    return socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
}

// 1 when readable, 0 when the time ran out, -1 when the wait failed.
// Negative TimeoutMs waits without limit.
inline int WaitReadable(SocketHandle Handle, int32_t TimeoutMs) {
    fd_set Readable;
    FD_ZERO(&Readable);
    FD_SET(Handle, &Readable);
    timeval Limit{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
    const int Ready = select(0, &Readable, nullptr, nullptr, TimeoutMs < 0 ? nullptr : &Limit);
    return Ready == SOCKET_ERROR ? -1 : Ready;
}

// One datagram; the sender's address is not kept, nothing here reads it.
inline int Receive(SocketHandle Handle, char* Buffer, int32_t Size) { return recv(Handle, Buffer, Size, 0); }
#else
using SocketHandle = int;
using SocketLength = socklen_t;
inline constexpr SocketHandle InvalidSocket = -1;

inline void StartSockets() {}
inline int32_t LastError() { return errno; }
inline void Close(SocketHandle Handle) { ::close(Handle); }

inline SocketHandle CreateUdpSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

// 1 when readable, 0 when the time ran out, -1 when the wait failed.
// poll() rather than select(), which breaks on descriptors above FD_SETSIZE.
// Negative TimeoutMs waits without limit.
inline int WaitReadable(SocketHandle Handle, int32_t TimeoutMs) {
    pollfd Entry{Handle, POLLIN, 0};
    int Ready = 0;
    do Ready = poll(&Entry, 1, TimeoutMs < 0 ? -1 : TimeoutMs);
    while (Ready < 0 && errno == EINTR);
    return Ready < 0 ? -1 : Ready;
}

// One datagram; the sender's address is not kept, nothing here reads it.
inline int Receive(SocketHandle Handle, char* Buffer, int32_t Size) {
    return static_cast<int>(recv(Handle, Buffer, static_cast<size_t>(Size), 0));
}
#endif

}  // namespace kerrowan::platform
