#include "net/BlockSocket.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace kerrowan {
namespace {

constexpr int32_t BatchRoom = 65536;
constexpr size_t BatchMost = 64;

// Batches' room handed from one receiver to the next, a few kept: a press
// after a press takes what the last one used (never cleared: what the
// system writes is all that is read of it) instead of the heap growing and
// shrinking by megabytes each time. The spares are owned by a holder made
// once and never destroyed, so that a socket closed as the program ends
// still has somewhere to give its room back.
struct TSpareRooms {
    std::mutex Lock;
    std::vector<std::unique_ptr<char[]>> Rooms;
};
constexpr size_t MostSpare = 4;

TSpareRooms& Spares() {
    static TSpareRooms* const Held = new TSpareRooms;
    return *Held;
}

char* BatchRoomOnce() {
    TSpareRooms& Spare = Spares();
    {
        const std::lock_guard<std::mutex> Hold(Spare.Lock);
        if (!Spare.Rooms.empty()) {
            char* Room = Spare.Rooms.back().release();
            Spare.Rooms.pop_back();
            return Room;
        }
    }
    return new char[static_cast<size_t>(BatchRoom) * BatchMost];
}

uint16_t PortOf(const sockaddr_storage& Address) {
    if (Address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(Address).sin_port);
    if (Address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(Address).sin6_port);
    return 0;
}

}  // namespace

void TUDPBlockSocket::TBatchGiveBack::operator()(char* Room) const {
    std::unique_ptr<char[]> Owned(Room);
    TSpareRooms& Spare = Spares();
    const std::lock_guard<std::mutex> Hold(Spare.Lock);
    if (Spare.Rooms.size() < MostSpare) Spare.Rooms.push_back(std::move(Owned));
}

TUDPBlockSocket::TUDPBlockSocket() { platform::StartSockets(); }

TUDPBlockSocket::~TUDPBlockSocket() { CloseSocket(); }

void TUDPBlockSocket::OpenSocket(int Family) {
    CloseSocket();
    AddressFamily = Family;
    Handle = platform::CreateUdpSocket(Family);
    LastErrorCode = Handle == platform::InvalidSocket ? platform::LastError() : 0;
    if (Handle != platform::InvalidSocket && Family == AF_INET6) platform::SetV6Only(Handle);
}

void TUDPBlockSocket::BindLocal(const std::string& Address, const std::string& Port) {
    // A socket that could not be opened keeps the reason it was not opened.
    if (Handle == platform::InvalidSocket) return;
    addrinfo Hints{};
    Hints.ai_family = AddressFamily;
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
    ReadBound();
}

void TUDPBlockSocket::ReadBound() {
    platform::SocketLength LocalLength = sizeof Bound;
    if (getsockname(Handle, reinterpret_cast<sockaddr*>(&Bound), &LocalLength) == 0) BoundPort = PortOf(Bound);
}

TAddress TUDPBlockSocket::LocalOf(const sockaddr_storage& To) const {
    TAddress Local = TAddress::Of(To.ss_family != 0 ? To : Bound);
    Local.Port = BoundPort;
    return Local;
}

void TUDPBlockSocket::BindThroughHelper(TUDPBlockSocket* Six) {
    int32_t Error = 0, SixError = 0;
    platform::SocketHandle SixBound = platform::InvalidSocket;
    const platform::SocketHandle Bound = platform::BoundByHelper(Error, SixBound, SixError);
    TakeBound(Bound, Error, AF_INET);
    if (Six != nullptr) Six->TakeBound(SixBound, SixError, AF_INET6);
    else if (SixBound != platform::InvalidSocket) platform::Close(SixBound);
}

void TUDPBlockSocket::TakeBound(platform::SocketHandle Given, int32_t Error, int Family) {
    LastErrorCode = Error;
    if (Given == platform::InvalidSocket) return;
    CloseSocket();
    Handle = Given;
    AddressFamily = Family;
    ReadBound();
    if (BoundPort == 0) BoundPort = HelperPort;
}

sockaddr_storage TUDPBlockSocket::BoundAddress(platform::SocketHandle Given) {
    sockaddr_storage Where{};
    platform::SocketLength Length = sizeof Where;
    if (getsockname(Given, reinterpret_cast<sockaddr*>(&Where), &Length) != 0) return {};
    return Where;
}

void TUDPBlockSocket::Adopt(platform::SocketHandle Given) {
    const int Family = FamilyOf(Given);
    TakeBound(Given, 0, Family == AF_INET6 ? AF_INET6 : AF_INET);
}

TUDPBlockSocket* TUDPBlockSocket::WaitForEither(TUDPBlockSocket& First, TUDPBlockSocket& Second, int32_t TimeoutMs) {
    const auto Usable = [](const TUDPBlockSocket& Socket) {
        return Socket.BoundPort != 0 ? Socket.Handle : platform::InvalidSocket;
    };
    const int Ready = platform::WaitEither(Usable(First), Usable(Second), TimeoutMs);
    if (Ready == 1) return &First;
    if (Ready == 2) return &Second;
    First.LastErrorCode = ErrTimedOut;
    return nullptr;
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
    sockaddr_storage To{};
    const int Received = platform::ReceiveWithLocal(Handle, Buffer, sizeof Buffer, LastSender, To);
    LastLocal = LocalOf(To);
    if (Received < 0) {
        LastErrorCode = platform::LastError();
        return {};
    }
    if (Received == 0) LastErrorCode = ErrEmptyDatagram;
    return std::string(Buffer, static_cast<size_t>(Received));
}

size_t TUDPBlockSocket::ReceiveWaiting(std::vector<TTaken>& Into, size_t Most) {
    constexpr int32_t Room = BatchRoom;
    constexpr size_t MostAtOnce = BatchMost;
    if (Handle == platform::InvalidSocket || BoundPort == 0) return 0;
    // Taken once per socket, from the last receiver's where there is one, so
    // that a press costs what a socket costs.
    if (!Batch) Batch.reset(BatchRoomOnce());
    sockaddr_storage From[MostAtOnce];
    sockaddr_storage To[MostAtOnce];
    int32_t Lengths[MostAtOnce];
    const int Taken = platform::ReceiveWaiting(Handle, Batch.get(), Room, From, To, Lengths,
                                               static_cast<int>(std::min(Most, MostAtOnce)));
    for (int Index = 0; Index < Taken; ++Index)
        Into.push_back({std::string(Batch.get() + static_cast<ptrdiff_t>(Index) * Room, static_cast<size_t>(Lengths[Index])),
                        From[Index], LocalOf(To[Index])});
    return static_cast<size_t>(Taken < 0 ? 0 : Taken);
}

void TUDPBlockSocket::Took(const TTaken& Taken) {
    LastSender = Taken.From;
    LastLocal = Taken.To;
    LastErrorCode = Taken.Bytes.empty() ? ErrEmptyDatagram : 0;
}

uint64_t TUDPBlockSocket::Dropped() const {
    uint32_t Now = 0;
    if (Handle != platform::InvalidSocket && platform::DroppedNow(Handle, Now)) return Now;
    return 0;
}

void TUDPBlockSocket::BindShareable(const std::string& Address, const std::string& Port) {
    // Where no port is shared so, the bind is as any other.
    if (Handle == platform::InvalidSocket || !platform::ShareNextBind(Handle)) return BindLocal(Address, Port);
    // A socket that asks to share binds even beside another program's
    // that asked the same: first the port is bound alone, so that a port
    // held by any other program is refused as it always is.
    TUDPBlockSocket Alone;
    Alone.OpenSocket(AddressFamily);
    Alone.BindLocal(Address, Port);
    if (Alone.ErrorCode() != 0) {
        LastErrorCode = Alone.ErrorCode();
        return;
    }
    const std::string BoundPortText = std::to_string(Alone.LocalPort());
    Alone.CloseSocket();
    BindLocal(Address, BoundPortText);
    Shareable = LastErrorCode == 0;
}

bool TUDPBlockSocket::JoinShare(const TUDPBlockSocket& First) {
    if (!First.Shareable || First.Handle == platform::InvalidSocket) return false;
    OpenSocket(First.AddressFamily);
    if (Handle == platform::InvalidSocket || !platform::ShareNextBind(Handle)) return false;
    const platform::SocketLength Length = First.Bound.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (bind(Handle, reinterpret_cast<const sockaddr*>(&First.Bound), Length) != 0) {
        LastErrorCode = platform::LastError();
        CloseSocket();
        return false;
    }
    LastErrorCode = 0;
    ReadBound();
    return true;
}

int32_t TUDPBlockSocket::PrepareForFlood() {
    if (Handle == platform::InvalidSocket) return 0;
    Counting = platform::CountDrops(Handle);
    platform::AskLocalAddress(Handle, AddressFamily);
    return platform::GrowReceiveBuffer(Handle);
}

bool TUDPBlockSocket::SendToSender(const std::string& Datagram) {
    if (Handle == platform::InvalidSocket || LastSender.ss_family != AddressFamily) return false;
    return platform::SendTo(Handle, Datagram, LastSender) == static_cast<int>(Datagram.size());
}

bool TUDPBlockSocket::SendTo(const std::string& Address, uint16_t Port, const std::string& Datagram) {
    sockaddr_storage To{};
    To.ss_family = static_cast<decltype(To.ss_family)>(AddressFamily);
    void* Where = AddressFamily == AF_INET6 ? static_cast<void*>(&reinterpret_cast<sockaddr_in6&>(To).sin6_addr)
                                            : static_cast<void*>(&reinterpret_cast<sockaddr_in&>(To).sin_addr);
    if (AddressFamily == AF_INET6) reinterpret_cast<sockaddr_in6&>(To).sin6_port = htons(Port);
    else reinterpret_cast<sockaddr_in&>(To).sin_port = htons(Port);
    if (Handle == platform::InvalidSocket || inet_pton(AddressFamily, Address.c_str(), Where) != 1) return false;
    return platform::SendTo(Handle, Datagram, To) == static_cast<int>(Datagram.size());
}

int32_t TUDPBlockSocket::ErrorCode() const { return LastErrorCode; }

void TUDPBlockSocket::CloseSocket() {
    if (Handle == platform::InvalidSocket) return;
    platform::Close(Handle);
    Handle = platform::InvalidSocket;
    BoundPort = 0;
    Bound = {};
    Shareable = false;
}

uint16_t TUDPBlockSocket::LocalPort() const { return BoundPort; }

std::string TUDPBlockSocket::SenderAddress() const { return Sender().Text(); }

uint16_t TUDPBlockSocket::SenderPort() const { return PortOf(LastSender); }

TAddress TAddress::Of(const sockaddr_storage& Address) {
    TAddress Made;
    if (Address.ss_family == AF_INET) {
        const auto& Four = reinterpret_cast<const sockaddr_in&>(Address);
        std::memcpy(Made.Bytes, &Four.sin_addr, 4);
    } else if (Address.ss_family == AF_INET6) {
        const auto& Six = reinterpret_cast<const sockaddr_in6&>(Address);
        static constexpr uint8_t Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        // An IPv4 sender on a socket that takes both (one a service manager
        // made, say) is the IPv4 sender it is.
        if (std::memcmp(&Six.sin6_addr, Mapped, sizeof Mapped) == 0) {
            std::memcpy(Made.Bytes, reinterpret_cast<const uint8_t*>(&Six.sin6_addr) + 12, 4);
            Made.Family = AF_INET;
            Made.Port = PortOf(Address);
            return Made;
        }
        std::memcpy(Made.Bytes, &Six.sin6_addr, 16);
    } else {
        return Made;
    }
    Made.Family = static_cast<uint8_t>(Address.ss_family);
    Made.Port = PortOf(Address);
    return Made;
}

TAddress TAddress::FromText(const std::string& Text, uint16_t Port) {
    TAddress Made;
    for (const int Family : {AF_INET, AF_INET6}) {
        if (inet_pton(Family, Text.c_str(), Made.Bytes) != 1) continue;
        Made.Family = static_cast<uint8_t>(Family);
        Made.Port = Port;
        break;
    }
    return Made;
}

std::string TAddress::Text() const {
    char Written[INET6_ADDRSTRLEN] = {};
    return Family != 0 && inet_ntop(Family, Bytes, Written, sizeof Written) != nullptr ? Written : "";
}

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
