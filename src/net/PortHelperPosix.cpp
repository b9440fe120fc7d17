// Linux: the helper is started afresh for every ask, with its end of a
// socket pair as its standard input, no arguments and an empty environment.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstring>

#include "net/BlockSocket.h"
#include "net/PortHelper.h"

namespace kerrowan {
namespace {

// Long enough for any machine to start a small program and bind a port,
// short of the attempt's own wait.
constexpr int32_t AnswerWaitMs = 3000;

// The socket the helper handed over, when it is what it must be: an IPv4
// UDP socket bound to the trap port. Closes anything else that came.
int CheckedSocket(msghdr& Message) {
    int Socket = -1;
    for (cmsghdr* Part = CMSG_FIRSTHDR(&Message); Part != nullptr; Part = CMSG_NXTHDR(&Message, Part)) {
        if (Part->cmsg_level != SOL_SOCKET || Part->cmsg_type != SCM_RIGHTS) continue;
        const size_t Count = (Part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t Index = 0; Index < Count; ++Index) {
            int Received = -1;
            std::memcpy(&Received, CMSG_DATA(Part) + Index * sizeof(int), sizeof Received);
            if (Socket < 0) Socket = Received; else ::close(Received);
        }
    }
    if (Socket < 0) return -1;
    sockaddr_in Local{};
    socklen_t Length = sizeof Local;
    int Type = 0;
    socklen_t TypeLength = sizeof Type;
    if (getsockname(Socket, reinterpret_cast<sockaddr*>(&Local), &Length) != 0 || Local.sin_family != AF_INET ||
        ntohs(Local.sin_port) != HelperPort || getsockopt(Socket, SOL_SOCKET, SO_TYPE, &Type, &TypeLength) != 0 ||
        Type != SOCK_DGRAM) {
        ::close(Socket);
        return -1;
    }
    return Socket;
}

// The helper's answer on Channel: its error code, and the socket when it
// bound one.
int ReadAnswer(int Channel, int32_t& Error) {
    Error = TUDPBlockSocket::ErrHelperFailed;
    if (platform::WaitReadable(Channel, AnswerWaitMs) != 1) return -1;
    int32_t Code = 0;
    iovec Data{&Code, sizeof Code};
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int))];
    msghdr Message{};
    Message.msg_iov = &Data;
    Message.msg_iovlen = 1;
    Message.msg_control = Control;
    Message.msg_controllen = sizeof Control;
    if (recvmsg(Channel, &Message, MSG_CMSG_CLOEXEC) != static_cast<ssize_t>(sizeof Code)) return -1;
    const int Socket = CheckedSocket(Message);
    if (Code != 0) {
        if (Socket >= 0) ::close(Socket);
        Error = Code;
        return -1;
    }
    if (Socket >= 0) Error = 0;
    return Socket;
}

// The helper started with Child as its standard input, or -1 with Error
// saying why it could not be.
pid_t StartHelper(int Child, int32_t& Error) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Child, STDIN_FILENO);
    char Name[] = "kerrowan-bind";
    char* Arguments[] = {Name, nullptr};
    char* Environment[] = {nullptr};
    pid_t Helper = -1;
    const int Failure = posix_spawn(&Helper, PortHelperPath(), &Actions, nullptr, Arguments, Environment);
    posix_spawn_file_actions_destroy(&Actions);
    if (Failure == 0) return Helper;
    Error = Failure == ENOENT ? TUDPBlockSocket::ErrHelperMissing
            : Failure == EACCES ? TUDPBlockSocket::ErrHelperNotAllowed
                                : TUDPBlockSocket::ErrHelperFailed;
    return -1;
}

}  // namespace

const char* PortHelperPath() { return KERROWAN_PORT_HELPER; }

bool SendBoundSocket(int Channel, int Bound, int32_t Error) {
    iovec Data{&Error, sizeof Error};
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int))] = {};
    msghdr Message{};
    Message.msg_iov = &Data;
    Message.msg_iovlen = 1;
    if (Error == 0) {
        Message.msg_control = Control;
        Message.msg_controllen = sizeof Control;
        cmsghdr* Part = CMSG_FIRSTHDR(&Message);
        Part->cmsg_level = SOL_SOCKET;
        Part->cmsg_type = SCM_RIGHTS;
        Part->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(Part), &Bound, sizeof Bound);
    }
    return sendmsg(Channel, &Message, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof Error);
}

int ReceiveBoundSocket(int32_t& Error) {
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) {
        Error = errno;
        return -1;
    }
    const pid_t Helper = StartHelper(Pair[1], Error);
    // Only the helper keeps its end, so its exit ends the channel.
    ::close(Pair[1]);
    int Socket = -1;
    if (Helper > 0) {
        Socket = ReadAnswer(Pair[0], Error);
        // A helper that did not answer in time is not waited for any longer.
        if (Error == TUDPBlockSocket::ErrHelperFailed) kill(Helper, SIGKILL);
        while (waitpid(Helper, nullptr, 0) < 0 && errno == EINTR) {}
    }
    ::close(Pair[0]);
    return Socket;
}

}  // namespace kerrowan
