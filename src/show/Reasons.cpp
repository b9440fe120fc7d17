#include "show/Reasons.h"

#include <cstddef>
#include <string_view>

#include "base/Hex.h"
#include "net/BlockSocket.h"
#include "net/PortHelper.h"
#include "show/HonestText.h"
#include "show/SecurityLines.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

constexpr size_t PreviewBytes = 64;

// The holder of a port in words, the process's name shown honestly and its
// id and user outside it; empty when no holder was found.
std::string HolderWords(const TBindFailure& Failure) {
    const std::string Process = "process " + std::to_string(Failure.HolderProcess);
    if (Failure.HolderIsTrapService)
        return "the Windows SNMP Trap service (" + ShowBytes(Failure.HolderName) + ", " + Process +
               "); stop it from an administrator's command prompt with: sc stop SNMPTRAP";
    if (Failure.HolderProcess != 0) {
        std::string Words = Failure.HolderName.empty() ? "a program that cannot be asked its name"
                                                       : ShowBytes(Failure.HolderName);
        Words += ", " + Process;
        if (!Failure.HolderUser.empty()) Words += ", of user " + ShowBytes(Failure.HolderUser);
        return Words;
    }
    if (!Failure.SocketCreator.empty())
        return "a program this user cannot see (its socket was made by user " + ShowBytes(Failure.SocketCreator) + ")";
    return {};
}

std::string SetcapCommand(const std::string& Path) {
    return "sudo setcap cap_net_bind_service=+ep " + ShowBytes(ShellWord(Path));
}

// What would let this user listen: joining the helper's group, or the
// helper given the right it lacks.
std::string HelperAdvice(int32_t Code, const TBindFailure& Failure) {
    const std::string Helper = ShowBytes(ShellWord(Failure.HelperPath));
    switch (Code) {
        case TUDPBlockSocket::ErrHelperNotAllowed:
            if (Failure.HelperGroup.empty()) return " (" + Helper + ")";
            if (Failure.JoinedSince)
                return "; you are in the group " + ShowBytes(Failure.HelperGroup) +
                       " now, but this login session began before you joined it. Log out and in again, or run: newgrp " +
                       ShowBytes(ShellWord(Failure.HelperGroup)) + " (and start Kerrowan from there)";
            return "; only members of the group " + ShowBytes(Failure.HelperGroup) +
                   " may. An administrator adds you with: sudo usermod -aG " + ShowBytes(ShellWord(Failure.HelperGroup)) +
                   " " + ShowBytes(ShellWord(Failure.UserName)) + " (then log in again)";
        case TUDPBlockSocket::ErrHelperMissing:
            return " (" + Helper + "); build or reinstall it, then grant it the right once with: " +
                   SetcapCommand(Failure.HelperPath);
        default:
            return "; only root or the port helper with CAP_NET_BIND_SERVICE may listen on it. Grant the helper "
                   "that once with: " + SetcapCommand(Failure.HelperPath);
    }
}

std::string BindFailureLine(int32_t Code, const TBindFailure& Failure, const TListeningPlace& Place) {
    std::string Line = "Cannot listen on " + Place.PortWords() + ": " + SocketErrorText(Code);
    if (Failure.PrivilegedPort != 0)
        return Line + "; ports below 1024 are root's alone unless the system says otherwise, and the port helper "
                      "binds UDP port " + std::to_string(HelperPort) + " alone. Choose a port of 1024 or above, or an "
                      "administrator lets every user listen on ports from " + std::to_string(Failure.PrivilegedPort) +
                      " up with: sudo sysctl net.ipv4.ip_unprivileged_port_start=" +
                      std::to_string(Failure.PrivilegedPort);
    if (!Failure.HelperPath.empty()) return Line + HelperAdvice(Code, Failure);
    if (const std::string Holder = HolderWords(Failure); !Holder.empty())
        Line += "; it is held by " + Holder;
    else if (Code == TUDPBlockSocket::ErrAddressInUse)
        Line += "; which program holds it could not be found";
    if (Failure.HolderProcess == 0 && !Failure.LookCommand.empty()) Line += "; see which with: " + Failure.LookCommand;
    return Line;
}

// "UDP port 162 within 5 s", with the word given before the wait.
std::string PortAndWait(const TListeningPlace& Place, const std::string& Before) {
    return Place.PortWords() + " " + Before + " " + Place.WaitWords();
}

}  // namespace

std::string NothingReason(const TTrapAttempt& Attempt) {
    const TFetchDetails& Details = Attempt.Details;
    if (Details.BindError != 0) return BindFailureLine(Details.BindError, Attempt.BindFailure, Attempt.Place);
    switch (Details.ReceiveError) {
        case TUDPBlockSocket::ErrTimedOut:
            if (!Details.PassedOver.Empty())
                return OnlyPassedOverReason(Details.PassedOver, PortAndWait(Attempt.Place, "within"));
            return "No datagram came to " + PortAndWait(Attempt.Place, "within") + ".";
        case TUDPBlockSocket::ErrEmptyDatagram: return "An empty datagram came from " + SenderText(Details) + ".";
        case 0:
            return "A datagram of " + std::to_string(Details.Packet.size()) + " bytes from " + SenderText(Details) +
                   " is not an SNMP message: " + FirstBytes(Details.Packet);
        default: return "Receiving failed: " + SocketErrorText(Details.ReceiveError);
    }
}

std::string FirstBytes(std::string_view Datagram) {
    return HexPairs(Datagram.substr(0, PreviewBytes)) + (Datagram.size() > PreviewBytes ? " \u2026" : "");
}

std::string ShellWord(const std::string& Text) {
    if (!Text.empty() && Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                                "@%+=:,./_-") == std::string::npos)
        return Text;
    std::string Quoted = "'";
    for (const char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Quoted + "'";
}

std::string Ipv6Line(int32_t Bind6Error, uint16_t Listened) {
    const std::string Port = "UDP port " + std::to_string(Listened);
    if (Bind6Error == TUDPBlockSocket::ErrFamilyUnsupported)
        return "IPv6: this machine has none, so only IPv4 senders could reach " + Port + ".";
    return "IPv6: " + Port + " could not be listened on over IPv6 (" + SocketErrorText(Bind6Error) +
           "), so only IPv4 senders could reach it.";
}

std::string ListeningTitle(const TListeningPlace& Place) { return "Kerrowan - listening on " + PortAndWait(Place, "for up to") + "..."; }

std::string KeepListeningTitle(const TListeningPlace& Place, std::chrono::system_clock::time_point Since, uint64_t Count,
                               uint64_t PassedOver) {
    // The local time of day out of the whole date and time.
    return "Kerrowan - listening on " + Place.PortWords() + " since " +
           LocalTime(Since).substr(11, 8) + ", " + Counted(Count) + (Count == 1 ? " datagram" : " datagrams") +
           (PassedOver > 0 ? ", " + Counted(PassedOver) + " passed over" : "");
}

}  // namespace kerrowan
