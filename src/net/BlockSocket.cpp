#include "net/BlockSocket.h"

#include <memory>

namespace kerrowan {

TUDPBlockSocket::TUDPBlockSocket() { platform::StartSockets(); }

TUDPBlockSocket::~TUDPBlockSocket() { CloseSocket(); }

void TUDPBlockSocket::OpenSocket() {
    CloseSocket();
    Handle = platform::CreateUdpSocket();
    LastErrorCode = Handle == platform::InvalidSocket ? platform::LastError() : 0;
}

void TUDPBlockSocket::BindLocal(const std::string& Address, const std::string& Port) {
    // A socket that could not be opened keeps the reason it was not opened.
    if (Handle == platform::InvalidSocket) return;
    addrinfo Hints{};
    Hints.ai_family = AF_INET;
    Hints.ai_socktype = SOCK_DGRAM;
    Hints.ai_protocol = IPPROTO_UDP;
    Hints.ai_flags = AI_PASSIVE;
    addrinfo* Found = nullptr;
    if (getaddrinfo(Address.c_str(), Port.c_str(), &Hints, &Found) != 0 || Found == nullptr) {
        LastErrorCode = ErrAddressNotFound;
        return;
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> Owned(Found, &freeaddrinfo);
    if (bind(Handle, Found->ai_addr, static_cast<platform::SocketLength>(Found->ai_addrlen)) != 0) {
        LastErrorCode = platform::LastError();
        return;
    }
    LastErrorCode = 0;
    sockaddr_in Local{};
    platform::SocketLength LocalLength = sizeof Local;
    if (getsockname(Handle, reinterpret_cast<sockaddr*>(&Local), &LocalLength) == 0)
        BoundPort = ntohs(Local.sin_port);
}

void TUDPBlockSocket::BindThroughHelper() {
    int32_t Error = 0;
    const platform::SocketHandle Bound = platform::BoundByHelper(Error);
    if (Bound == platform::InvalidSocket) {
        LastErrorCode = Error;
        return;
    }
    CloseSocket();
    Handle = Bound;
    BoundPort = HelperPort;
    LastErrorCode = 0;
}

std::string TUDPBlockSocket::ReceivePacket(int32_t TimeoutMs) {
    LastErrorCode = 0;
    if (Handle == platform::InvalidSocket || platform::WaitReadable(Handle, TimeoutMs) != 1) {
        LastErrorCode = ErrTimedOut;
        return {};
    }
    // Room for the largest datagram, so that one call takes it whole; a
    // separate ask for the pending size would cost another system call on
    // the path every trap takes.
    char Buffer[65536];
    const int Received = platform::Receive(Handle, Buffer, sizeof Buffer, Sender);
    if (Received < 0) {
        LastErrorCode = platform::LastError();
        return {};
    }
    if (Received == 0) LastErrorCode = ErrEmptyDatagram;
    return std::string(Buffer, static_cast<size_t>(Received));
}

bool TUDPBlockSocket::SendToSender(const std::string& Datagram) {
    if (Handle == platform::InvalidSocket || Sender.sin_family != AF_INET) return false;
    return platform::SendTo(Handle, Datagram, Sender) == static_cast<int>(Datagram.size());
}

int32_t TUDPBlockSocket::ErrorCode() const { return LastErrorCode; }

void TUDPBlockSocket::CloseSocket() {
    if (Handle == platform::InvalidSocket) return;
    platform::Close(Handle);
    Handle = platform::InvalidSocket;
    BoundPort = 0;
}

uint16_t TUDPBlockSocket::LocalPort() const { return BoundPort; }

std::string TUDPBlockSocket::SenderAddress() const {
    if (Sender.sin_family != AF_INET) return {};
    char Text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &Sender.sin_addr, Text, sizeof Text) != nullptr ? Text : "";
}

uint16_t TUDPBlockSocket::SenderPort() const { return Sender.sin_family == AF_INET ? ntohs(Sender.sin_port) : 0; }

std::string SocketErrorText(int32_t Code) {
    switch (Code) {
        case TUDPBlockSocket::ErrTimedOut: return "Timed out";
        case TUDPBlockSocket::ErrEmptyDatagram: return "Empty datagram";
        case TUDPBlockSocket::ErrAddressNotFound: return "Address not found";
        case TUDPBlockSocket::ErrHelperMissing: return "The port helper is missing";
        case TUDPBlockSocket::ErrHelperNotAllowed: return "Not allowed to start the port helper";
        case TUDPBlockSocket::ErrHelperFailed: return "The port helper failed or did not answer";
        default: break;
    }
    const std::string Words = platform::SystemErrorText(Code);
    return Words.empty() ? "Socket error " + std::to_string(Code) : Words;
}

}  // namespace kerrowan
