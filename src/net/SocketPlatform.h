// The one place where POSIX sockets and Winsock differ; everything above it
// speaks in these names only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/PortHelper.h"

#ifdef _WIN32
// winsock2.h must come before windows.h, which would pull in Winsock 1.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include <cstring>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/filter.h>
#endif
#endif

namespace kerrowan::platform {

#ifdef _WIN32
using SocketHandle = SOCKET;
using SocketLength = int;
inline constexpr SocketHandle InvalidSocket = INVALID_SOCKET;
inline constexpr int32_t AddressInUse = WSAEADDRINUSE;
inline constexpr int32_t AccessDenied = WSAEACCES;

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

// Windows' wide text as UTF-8, the encoding of every text above this layer.
inline std::string Utf8(const std::wstring& Wide) {
    if (Wide.empty()) return {};
    const int Size =
        WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr, nullptr);
    std::string Text(static_cast<size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), Text.data(), Size, nullptr, nullptr);
    return Text;
}

// Windows' own words for a Winsock or system error code, in the user's
// language. Where Windows has none (Wine has no words for Winsock's codes),
// the two that binding the trap port meets still get words of their own;
// any other code gets none.
inline std::string SystemErrorText(int32_t Code) {
    wchar_t* Words = nullptr;
    const DWORD Length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(Code), 0, reinterpret_cast<wchar_t*>(&Words), 0, nullptr);
    std::string Text = Utf8(std::wstring(Words != nullptr ? Words : L"", Length));
    LocalFree(Words);
    // Windows ends its messages with a full stop and a line break.
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' ' || Text.back() == '.'))
        Text.pop_back();
    if (!Text.empty()) return Text;
    if (Code == WSAEADDRINUSE) return "Address already in use";
    if (Code == WSAEACCES) return "Permission denied";
    return {};
}
inline void Close(SocketHandle Handle) { closesocket(Handle); }

inline SocketHandle CreateUdpSocket(int Family = AF_INET) {
    // Winsock handles are not inherited by child processes unless asked for.
    return socket(Family, SOCK_DGRAM, IPPROTO_UDP);
}

// 1 when First is readable, 2 when Second is (and First not), 0 when the
// time ran out, -1 when the wait failed; an invalid handle is left out.
// Negative TimeoutMs waits without limit.
inline int WaitEither(SocketHandle First, SocketHandle Second, int32_t TimeoutMs) {
    fd_set Readable;
    FD_ZERO(&Readable);
    for (const SocketHandle Handle : {First, Second})
        if (Handle != InvalidSocket) FD_SET(Handle, &Readable);
    timeval Limit{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
    const int Ready = select(0, &Readable, nullptr, nullptr, TimeoutMs < 0 ? nullptr : &Limit);
    if (Ready == SOCKET_ERROR) return -1;
    if (Ready == 0) return 0;
    return First != InvalidSocket && FD_ISSET(First, &Readable) ? 1 : 2;
}

// 1 when readable, 0 when the time ran out, -1 when the wait failed.
// Negative TimeoutMs waits without limit.
inline int WaitReadable(SocketHandle Handle, int32_t TimeoutMs) { return WaitEither(Handle, InvalidSocket, TimeoutMs); }

// Windows keeps no port for a right of its own: a refused bind there means
// another program holds the port for itself, which no helper changes.
inline SocketHandle BoundByHelper(int32_t& Error, SocketHandle& Six, int32_t& SixError) {
    Error = SixError = AccessDenied;
    Six = InvalidSocket;
    return InvalidSocket;
}

// One datagram, and who sent it.
inline int Receive(SocketHandle Handle, char* Buffer, int32_t Size, sockaddr_storage& From) {
    SocketLength FromLength = sizeof From;
    return recvfrom(Handle, Buffer, Size, 0, reinterpret_cast<sockaddr*>(&From), &FromLength);
}

// One datagram to To; the number of bytes sent, or -1.
inline int SendTo(SocketHandle Handle, const std::string& Datagram, const sockaddr_storage& To) {
    const int Length = To.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    return sendto(Handle, Datagram.data(), static_cast<int>(Datagram.size()), 0,
                  reinterpret_cast<const sockaddr*>(&To), Length);
}

// An IPv6 socket that takes IPv6 alone, beside its IPv4 twin.
inline void SetV6Only(SocketHandle Handle) {
    const DWORD On = 1;
    setsockopt(Handle, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&On), sizeof On);
}

// Winsock's code for an address family the system does not have.
inline constexpr int32_t FamilyUnsupported = WSAEAFNOSUPPORT;
// Windows has no port shared among sockets that the system spreads
// datagrams over, as Linux's SO_REUSEPORT.
inline bool ShareNextBind(SocketHandle) { return false; }
inline bool SteerShared(SocketHandle, uint32_t) { return false; }
// Windows keeps no count of the datagrams it drops for want of room.
inline bool CountDrops(SocketHandle) { return false; }
inline bool DroppedNow(SocketHandle, uint32_t&) { return false; }

// A receive buffer as large as Windows lets any program have it (it sets
// no bound for a plain user): the bytes got, or 0.
inline int32_t GrowReceiveBuffer(SocketHandle Handle) {
    const int Wanted = 16 << 20;
    setsockopt(Handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&Wanted), sizeof Wanted);
    int Got = 0;
    int Length = sizeof Got;
    return getsockopt(Handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&Got), &Length) == 0 ? Got : 0;
}

// The system's way to give the local address a datagram came to with it
// (WSARecvMsg), found once; null where it has none.
inline LPFN_WSARECVMSG ReceiveMessage(SocketHandle Handle) {
    static LPFN_WSARECVMSG Found = [Handle] {
        LPFN_WSARECVMSG Function = nullptr;
        GUID Id = WSAID_WSARECVMSG;
        DWORD Bytes = 0;
        if (WSAIoctl(Handle, SIO_GET_EXTENSION_FUNCTION_POINTER, &Id, sizeof Id, &Function, sizeof Function, &Bytes,
                     nullptr, nullptr) != 0)
            return LPFN_WSARECVMSG{};
        return Function;
    }();
    return Found;
}

// Asks the system to give, with each datagram, the local address it came
// to (IP_PKTINFO, IPV6_PKTINFO); false where it cannot.
inline bool AskLocalAddress(SocketHandle Handle, int Family) {
    const DWORD On = 1;
    const bool Asked = Family == AF_INET6
                           ? setsockopt(Handle, IPPROTO_IPV6, IPV6_PKTINFO, reinterpret_cast<const char*>(&On), sizeof On) == 0
                           : setsockopt(Handle, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&On), sizeof On) == 0;
    return Asked && ReceiveMessage(Handle) != nullptr;
}

// One datagram, who sent it and, where the system tells, the local
// address it came to (family 0 where not).
inline int ReceiveWithLocal(SocketHandle Handle, char* Buffer, int32_t Size, sockaddr_storage& From, sockaddr_storage& To) {
    To = {};
    const LPFN_WSARECVMSG Receive = ReceiveMessage(Handle);
    if (Receive == nullptr) {
        SocketLength FromLength = sizeof From;
        return recvfrom(Handle, Buffer, Size, 0, reinterpret_cast<sockaddr*>(&From), &FromLength);
    }
    char Control[WSA_CMSG_SPACE(sizeof(IN6_PKTINFO))] = {};
    WSABUF Piece{static_cast<ULONG>(Size), Buffer};
    WSAMSG Message{};
    Message.name = reinterpret_cast<sockaddr*>(&From);
    Message.namelen = sizeof From;
    Message.lpBuffers = &Piece;
    Message.dwBufferCount = 1;
    Message.Control = {sizeof Control, Control};
    DWORD Received = 0;
    if (Receive(Handle, &Message, &Received, nullptr, nullptr) != 0) return -1;
    for (WSACMSGHDR* Part = WSA_CMSG_FIRSTHDR(&Message); Part != nullptr; Part = WSA_CMSG_NXTHDR(&Message, Part)) {
        if (Part->cmsg_level == IPPROTO_IP && Part->cmsg_type == IP_PKTINFO) {
            IN_PKTINFO Info;
            std::memcpy(&Info, WSA_CMSG_DATA(Part), sizeof Info);
            auto& Local = reinterpret_cast<sockaddr_in&>(To);
            Local.sin_family = AF_INET;
            Local.sin_addr = Info.ipi_addr;
        } else if (Part->cmsg_level == IPPROTO_IPV6 && Part->cmsg_type == IPV6_PKTINFO) {
            IN6_PKTINFO Info;
            std::memcpy(&Info, WSA_CMSG_DATA(Part), sizeof Info);
            auto& Local = reinterpret_cast<sockaddr_in6&>(To);
            Local.sin6_family = AF_INET6;
            Local.sin6_addr = Info.ipi6_addr;
        }
    }
    return static_cast<int>(Received);
}

// The datagrams waiting, up to Most, without waiting: one at a time here,
// while the socket says it has more.
inline int ReceiveWaiting(SocketHandle Handle, char* Buffers, int32_t Size, sockaddr_storage* From, sockaddr_storage* To,
                          int32_t* Lengths, int Most) {
    int Taken = 0;
    while (Taken < Most && WaitReadable(Handle, 0) == 1) {
        const int Received =
            ReceiveWithLocal(Handle, Buffers + static_cast<ptrdiff_t>(Taken) * Size, Size, From[Taken], To[Taken]);
        if (Received < 0) break;
        Lengths[Taken++] = Received;
    }
    return Taken;
}
#else
using SocketHandle = int;
using SocketLength = socklen_t;
inline constexpr SocketHandle InvalidSocket = -1;
inline constexpr int32_t AddressInUse = EADDRINUSE;
inline constexpr int32_t AccessDenied = EACCES;

inline void StartSockets() {}
inline int32_t LastError() { return errno; }
inline std::string SystemErrorText(int32_t Code) { return std::strerror(Code); }
inline void Close(SocketHandle Handle) { ::close(Handle); }

inline SocketHandle CreateUdpSocket(int Family = AF_INET) {
    return socket(Family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

// 1 when First is readable, 2 when Second is (and First not), 0 when the
// time ran out, -1 when the wait failed; an invalid handle is left out.
// poll() rather than select(), which breaks on descriptors above FD_SETSIZE.
// A wait that a signal interrupts goes on for what is left of its time.
// Negative TimeoutMs waits without limit.
inline int WaitEither(SocketHandle First, SocketHandle Second, int32_t TimeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    // poll() passes over an entry whose descriptor is negative.
    pollfd Entries[2] = {{First, POLLIN, 0}, {Second, POLLIN, 0}};
    int Left = TimeoutMs < 0 ? -1 : TimeoutMs;
    for (;;) {
        const int Ready = poll(Entries, 2, Left);
        if (Ready > 0) return Entries[0].revents != 0 ? 1 : 2;
        if (Ready == 0) return 0;
        if (errno != EINTR) return -1;
        if (TimeoutMs < 0) continue;
        const auto Rest = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        Left = Rest > 0 ? static_cast<int>(Rest) : 0;
    }
}

// 1 when readable, 0 when the time ran out, -1 when the wait failed.
inline int WaitReadable(SocketHandle Handle, int32_t TimeoutMs) { return WaitEither(Handle, InvalidSocket, TimeoutMs); }

// The trap port bound by the port helper, for a program without the right:
// the IPv4 socket, and the IPv6 one in Six.
inline SocketHandle BoundByHelper(int32_t& Error, SocketHandle& Six, int32_t& SixError) {
    return ReceiveBoundSockets(Error, Six, SixError);
}

// One datagram, and who sent it.
inline int Receive(SocketHandle Handle, char* Buffer, int32_t Size, sockaddr_storage& From) {
    SocketLength FromLength = sizeof From;
    return static_cast<int>(
        recvfrom(Handle, Buffer, static_cast<size_t>(Size), 0, reinterpret_cast<sockaddr*>(&From), &FromLength));
}

// One datagram to To; the number of bytes sent, or -1.
inline int SendTo(SocketHandle Handle, const std::string& Datagram, const sockaddr_storage& To) {
    const SocketLength Length = To.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    return static_cast<int>(
        sendto(Handle, Datagram.data(), Datagram.size(), 0, reinterpret_cast<const sockaddr*>(&To), Length));
}

// An IPv6 socket that takes IPv6 alone, beside its IPv4 twin.
inline void SetV6Only(SocketHandle Handle) {
    const int On = 1;
    setsockopt(Handle, IPPROTO_IPV6, IPV6_V6ONLY, &On, sizeof On);
}

// The system's count of datagrams dropped on this socket for want of room,
// read now (Linux's SO_MEMINFO), where it tells one; false where not.
inline bool DroppedNow(SocketHandle Handle, uint32_t& Drops) {
#ifdef SO_MEMINFO
    // The socket's memory figures, the drops among them (SK_MEMINFO_DROPS, the ninth,).
    uint32_t Figures[16] = {};
    socklen_t Length = sizeof Figures;
    if (getsockopt(Handle, SOL_SOCKET, SO_MEMINFO, Figures, &Length) != 0 || Length < 9 * sizeof(uint32_t)) return false;
    Drops = Figures[8];
    return true;
#else
    (void)Handle;
    (void)Drops;
    return false;
#endif
}

// Asks that the port this socket is bound to next be shared with the
// sockets of this user that ask the same, the system spreading datagrams
// over them by their senders (Linux's SO_REUSEPORT); false where it cannot.
inline bool ShareNextBind(SocketHandle Handle) {
#ifdef SO_REUSEPORT
    const int On = 1;
    return setsockopt(Handle, SOL_SOCKET, SO_REUSEPORT, &On, sizeof On) == 0;
#else
    (void)Handle;
    return false;
#endif
}

// Steers the datagrams of the port this socket shares over the first Ways
// sockets of its group, by their sender's address and port, so that each
// sender's go to one socket: Ways 1 steers all to the first. False where
// the system cannot (then it spreads them by its own hash).
inline bool SteerShared(SocketHandle Handle, uint32_t Ways) {
#if defined(__linux__) && defined(SO_ATTACH_REUSEPORT_CBPF)
    // Run with the data at the UDP payload: the sender's IPv4 address and
    // (with no IP options) its port, before it. Any bytes that are the same
    // for all of a sender's datagrams would do: its order is kept.
    sock_filter Spread[] = {
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, static_cast<uint32_t>(SKF_NET_OFF + 12)},
        {BPF_MISC | BPF_TAX, 0, 0, 0},
        {BPF_LD | BPF_H | BPF_ABS, 0, 0, static_cast<uint32_t>(SKF_NET_OFF + 20)},
        {BPF_ALU | BPF_XOR | BPF_X, 0, 0, 0},
        {BPF_ALU | BPF_MOD | BPF_K, 0, 0, Ways},
        {BPF_RET | BPF_A, 0, 0, 0},
    };
    sock_filter First[] = {{BPF_RET | BPF_K, 0, 0, 0}};
    sock_fprog Program{};
    Program.len = Ways <= 1 ? 1 : sizeof Spread / sizeof Spread[0];
    Program.filter = Ways <= 1 ? First : Spread;
    return setsockopt(Handle, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &Program, sizeof Program) == 0;
#else
    (void)Handle;
    (void)Ways;
    return false;
#endif
}

// Whether the system tells how many datagrams it dropped on this socket
// for want of room, when asked (no word comes with each datagram).
inline bool CountDrops(SocketHandle Handle) {
    uint32_t Ignored = 0;
    return DroppedNow(Handle, Ignored);
}

// A receive buffer as large as the system gives a plain user: Linux's
// net.core.rmem_max, which it doubles for its own bookkeeping. The bytes
// got, or 0.
inline int32_t GrowReceiveBuffer(SocketHandle Handle) {
    // Read once a run, not at every receive's start: a change made to it
    // while the program runs counts from its next start.
    static const int Wanted = [] {
        int Most = 0;
        if (FILE* Setting = std::fopen("/proc/sys/net/core/rmem_max", "r")) {
            if (std::fscanf(Setting, "%d", &Most) != 1) Most = 0;
            std::fclose(Setting);
        }
        return Most;
    }();
    if (Wanted > 0) setsockopt(Handle, SOL_SOCKET, SO_RCVBUF, &Wanted, sizeof Wanted);
    int Got = 0;
    socklen_t Length = sizeof Got;
    return getsockopt(Handle, SOL_SOCKET, SO_RCVBUF, &Got, &Length) == 0 ? Got : 0;
}

// Asks the system to give, with each datagram, the local address it came
// to (IP_PKTINFO, IPV6_RECVPKTINFO); false where it cannot.
inline bool AskLocalAddress(SocketHandle Handle, int Family) {
    const int On = 1;
#if defined(IP_PKTINFO) && defined(IPV6_RECVPKTINFO)
    if (Family == AF_INET6) return setsockopt(Handle, IPPROTO_IPV6, IPV6_RECVPKTINFO, &On, sizeof On) == 0;
    return setsockopt(Handle, IPPROTO_IP, IP_PKTINFO, &On, sizeof On) == 0;
#else
    (void)Handle;
    (void)Family;
    (void)On;
    return false;
#endif
}

#ifdef __linux__
// Room for what the system tells with a datagram: where it came.
inline constexpr size_t ControlRoom = CMSG_SPACE(sizeof(in6_pktinfo));

// What the system told with a datagram: the local address it came to into
// To (family 0 when it did not tell).
inline void ReadControl(msghdr& Header, sockaddr_storage& To) {
    To = {};
    for (cmsghdr* Part = CMSG_FIRSTHDR(&Header); Part != nullptr; Part = CMSG_NXTHDR(&Header, Part)) {
        if (Part->cmsg_level == IPPROTO_IP && Part->cmsg_type == IP_PKTINFO) {
            in_pktinfo Info;
            std::memcpy(&Info, CMSG_DATA(Part), sizeof Info);
            auto& Local = reinterpret_cast<sockaddr_in&>(To);
            Local.sin_family = AF_INET;
            Local.sin_addr = Info.ipi_addr;
        } else if (Part->cmsg_level == IPPROTO_IPV6 && Part->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo Info;
            std::memcpy(&Info, CMSG_DATA(Part), sizeof Info);
            auto& Local = reinterpret_cast<sockaddr_in6&>(To);
            Local.sin6_family = AF_INET6;
            Local.sin6_addr = Info.ipi6_addr;
        }
    }
}
#endif

// One datagram, who sent it and, where the system tells, the local
// address it came to (family 0 where not).
inline int ReceiveWithLocal(SocketHandle Handle, char* Buffer, int32_t Size, sockaddr_storage& From, sockaddr_storage& To) {
#ifdef __linux__
    iovec Piece{Buffer, static_cast<size_t>(Size)};
    alignas(cmsghdr) char Control[ControlRoom];
    msghdr Header{};
    Header.msg_name = &From;
    Header.msg_namelen = sizeof From;
    Header.msg_iov = &Piece;
    Header.msg_iovlen = 1;
    Header.msg_control = Control;
    Header.msg_controllen = sizeof Control;
    const ssize_t Received = recvmsg(Handle, &Header, 0);
    if (Received >= 0) ReadControl(Header, To);
    return static_cast<int>(Received);
#else
    To = {};
    return Receive(Handle, Buffer, Size, From);
#endif
}

// The datagrams waiting, up to Most, in one call and without waiting
// (recvmmsg where the system has it), each into its Size bytes of Buffers,
// its sender into From, the local address it came to into To (family 0
// where the system did not tell) and its length into Lengths; how many.
inline int ReceiveWaiting(SocketHandle Handle, char* Buffers, int32_t Size, sockaddr_storage* From, sockaddr_storage* To,
                          int32_t* Lengths, int Most) {
#ifdef __linux__
    constexpr int MostAtOnce = 64;
    if (Most > MostAtOnce) Most = MostAtOnce;
    mmsghdr Messages[MostAtOnce];
    iovec Pieces[MostAtOnce];
    alignas(cmsghdr) char Controls[MostAtOnce][ControlRoom];
    for (int Index = 0; Index < Most; ++Index) {
        Pieces[Index] = {Buffers + static_cast<ptrdiff_t>(Index) * Size, static_cast<size_t>(Size)};
        Messages[Index] = {};
        Messages[Index].msg_hdr.msg_name = &From[Index];
        Messages[Index].msg_hdr.msg_namelen = sizeof From[Index];
        Messages[Index].msg_hdr.msg_iov = &Pieces[Index];
        Messages[Index].msg_hdr.msg_iovlen = 1;
        Messages[Index].msg_hdr.msg_control = Controls[Index];
        Messages[Index].msg_hdr.msg_controllen = sizeof Controls[Index];
    }
    const int Taken = recvmmsg(Handle, Messages, static_cast<unsigned>(Most), MSG_DONTWAIT, nullptr);
    for (int Index = 0; Index < Taken; ++Index) {
        Lengths[Index] = static_cast<int32_t>(Messages[Index].msg_len);
        ReadControl(Messages[Index].msg_hdr, To[Index]);
    }
    return Taken < 0 ? 0 : Taken;
#else
    int Taken = 0;
    while (Taken < Most) {
        SocketLength FromLength = sizeof From[Taken];
        const ssize_t Received = recvfrom(Handle, Buffers + static_cast<ptrdiff_t>(Taken) * Size, static_cast<size_t>(Size),
                                          MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&From[Taken]), &FromLength);
        if (Received < 0) break;
        To[Taken] = {};
        Lengths[Taken++] = static_cast<int32_t>(Received);
    }
    return Taken;
#endif
}

inline constexpr int32_t FamilyUnsupported = EAFNOSUPPORT;
#endif

}  // namespace kerrowan::platform
