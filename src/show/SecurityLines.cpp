#include "show/SecurityLines.h"

#include "base/Hex.h"
#include "show/HonestText.h"
#include "show/Reasons.h"
#include "show/ValueText.h"

namespace kerrowan {
namespace {

using TCheck = TSecurityOutcome::TCheck;
using TReply = TSecurityOutcome::TReply;
using TUser = TSecurityOutcome::TUser;

}  // namespace

std::string SecurityLevel(uint8_t Flags) {
    switch (Flags & (v3flag::Auth | v3flag::Priv)) {
        case 0: return "noAuthNoPriv";
        case v3flag::Auth: return "authNoPriv";
        case v3flag::Auth | v3flag::Priv: return "authPriv";
        default: return "privacy without authentication, which SNMPv3 does not allow";
    }
}

namespace {

std::string UserWords(const TSnmpMessage& Message) { return "user " + ShowBytes(Message.V3.UserName); }

// The authentication protocol a digest's length tells, or empty when two
// protocols make digests of that length.
std::string AuthByLength(size_t Length) {
    for (const TAuthProtocol Protocol : {TAuthProtocol::Sha224, TAuthProtocol::Sha256, TAuthProtocol::Sha384,
                                         TAuthProtocol::Sha512})
        if (DigestLength(Protocol) == Length) return ProtocolName(Protocol);
    return {};
}

}  // namespace

std::string AddUserCommand(const TSnmpMessage& Message, const std::string& Program) {
    const TV3Header& V3 = Message.V3;
    std::string Command = Program + " --add-v3-user " + ShowBytes(ShellWord(V3.UserName));
    if (!V3.EngineId.empty()) Command += " --engine-id " + EngineIdText(V3.EngineId);
    if ((V3.Flags & v3flag::Auth) != 0) {
        const std::string Auth = AuthByLength(V3.AuthParameters.size());
        Command += " --auth " + (Auth.empty() ? std::string("AUTH") : Auth);
    }
    if ((V3.Flags & v3flag::Priv) != 0) Command += " --priv PRIV";
    return Command;
}

namespace {

// The command that sets up the message's user for its engine, with the
// protocols its security level asks for, and what to put for those its
// message cannot tell.
std::string AddUserAdvice(const TSnmpMessage& Message, const std::string& Program) {
    const TV3Header& V3 = Message.V3;
    const std::string Command = AddUserCommand(Message, Program);
    std::string Hints;
    if ((V3.Flags & v3flag::Auth) != 0) {
        if (AuthByLength(V3.AuthParameters.size()).empty())
            Hints = "AUTH: " + std::string(V3.AuthParameters.size() == 12 ? "MD5 or SHA, by its 12-octet digest"
                                                                           : "the protocol its sender uses");
    }
    if ((V3.Flags & v3flag::Priv) != 0) {
        Hints += (Hints.empty() ? "" : "; ") + std::string("PRIV: DES, AES, AES-192 or AES-256, as its sender has it");
    }
    // The window's own users dialog is named where a window shows it.
    const std::string Window = Program == WindowProgram ? ", or in this window's SNMPv3 users" : "";
    return "Add it with: " + Command + ", which then asks for its passphrases" + Window +
           (Hints.empty() ? "" : " (" + Hints + ")");
}

std::string UnknownUser(const TSnmpMessage& Message, const TSecurityOutcome& Outcome, const std::string& Program) {
    const std::string Engine = EngineIdText(Message.V3.EngineId);
    const std::string Who =
        Outcome.User == TUser::OtherEngine
            ? UserWords(Message) + " is set up only for engine " + EngineIdText(Outcome.OtherEngineId) +
                  ", not for this message's engine " + Engine
            : UserWords(Message) + " is not set up" + (Message.V3.EngineId.empty() ? "" : " for engine " + Engine);
    const bool Encrypted = (Message.V3.Flags & v3flag::Priv) != 0;
    return Who + ": nothing of the message was verified" + (Encrypted ? " or decrypted" : "") + ". " +
           AddUserAdvice(Message, Program);
}

// What became of the PDU when authentication did not pass.
std::string UnverifiedPdu(const TSnmpMessage& Message) {
    return (Message.V3.Flags & v3flag::Priv) != 0 ? " Its PDU was not decrypted." : " Its PDU, listed below, is not verified.";
}

std::string AuthFailed(const TSnmpMessage& Message, const TSecurityOutcome& Outcome) {
    const std::string Algorithm = AlgorithmName(Outcome.UserAuth);
    const size_t Length = Message.V3.AuthParameters.size();
    if (Outcome.Auth == TCheck::WrongLength) {
        const std::string Sent = AuthByLength(Length);
        return "authentication failed for " + UserWords(Message) + ": its digest is " + std::to_string(Length) +
               " octets long, where " + Algorithm + " makes " + std::to_string(DigestLength(Outcome.UserAuth)) +
               "; the likely cause: its sender uses " + (Sent.empty() ? "another authentication protocol" : Sent) +
               ", not the one set up for this user." + UnverifiedPdu(Message);
    }
    return "authentication failed for " + UserWords(Message) + " (" + Algorithm +
           "): the digest does not match; the likely causes: a wrong authentication passphrase or protocol for this "
           "user, or a message altered on its way." +
           UnverifiedPdu(Message);
}

// After authentication passed: what became of the privacy.
std::string PrivacyWords(const TSnmpMessage& Message, const TSecurityOutcome& Outcome) {
    switch (Outcome.Priv) {
        case TCheck::NotAsked: return ", not encrypted";
        case TCheck::Passed: return ", decrypted (" + Outcome.PrivWords + ")";
        case TCheck::NoKey:
            return "; its PDU is encrypted, and " + UserWords(Message) + " is set up without privacy, so it was not "
                   "decrypted";
        case TCheck::NotTried: return "; not decrypted, as it is outside this program's time window";
        default:
            return "; decryption failed: no well-formed scoped PDU came out with " + Outcome.PrivWords +
                   "; the likely cause: a wrong privacy passphrase or protocol for this user";
    }
}

}  // namespace

std::string SecurityWords(const TSnmpMessage& Message, const TSecurityOutcome& Outcome, const std::string& Program) {
    const TV3Header& V3 = Message.V3;
    if (V3.SecurityModel != 3)
        return "security model " + std::to_string(V3.SecurityModel) + ", which this program does not know: nothing "
               "was checked";
    if (!Outcome.Checked)
        return (V3.Flags & v3flag::Auth) == 0 ? "noAuthNoPriv: nothing to verify or decrypt"
               : Message.Encrypted
                   ? "not checked, with no SNMPv3 users at hand: its PDU is encrypted and cannot be read without "
                     "the user's keys"
                   : "not checked, with no SNMPv3 users at hand";
    if (Outcome.User != TUser::Found && (V3.Flags & v3flag::Auth) == 0)
        return "noAuthNoPriv: nothing to verify or decrypt; " + UserWords(Message) + " is not set up here" +
               (Outcome.Authoritative ? ", so its inform was refused" : "");
    if (Outcome.User != TUser::Found) return UnknownUser(Message, Outcome, Program);
    switch (Outcome.Auth) {
        case TCheck::NotAsked:
            return "noAuthNoPriv: nothing to verify or decrypt" +
                   (Outcome.UserAuth == TAuthProtocol::None
                        ? std::string()
                        : "; " + UserWords(Message) + " is set up with authentication (" +
                              ProtocolName(Outcome.UserAuth) + "), which this message does not use");
        case TCheck::NoKey:
            return UserWords(Message) + " is set up without authentication, but the message is " +
                   SecurityLevel(V3.Flags) + ": it was not verified; set the user up with the authentication "
                   "protocol its sender uses";
        case TCheck::Passed: break;
        default: return AuthFailed(Message, Outcome);
    }
    const bool Lower = (V3.Flags & v3flag::Priv) == 0 && Outcome.UserPriv != TPrivProtocol::None;
    return "authentication verified (" + AlgorithmName(Outcome.UserAuth) + ")" + PrivacyWords(Message, Outcome) +
           (Lower ? "; the message is authNoPriv, though " + UserWords(Message) + " is set up for privacy (" +
                        ProtocolName(Outcome.UserPriv) + ")"
                  : "");
}

namespace {

// The engine time's word on replay: a trap's engine is its sender's, whose
// clock one attempt cannot follow; an inform's is this program's own.
std::string ReplyWords(const TSecurityOutcome& Outcome) {
    if (!Outcome.Authoritative) return "; not checked for replay";
    return Outcome.InTimeWindow ? "; in this program's time window" : "";
}

// What one kind of passed-over datagram was, how many came and whence, and
// what they were answered with.
std::string PassedOverWords(const TPassedOverCount& Passed, bool Discovery, bool BootsAtMost) {
    const std::string Kind = Discovery ? "SNMPv3 engine-discovery probe" : "SNMPv3 message";
    const std::string Outside = Discovery ? "" : " outside this program's time window";
    const std::string Report = Discovery ? "a Report of this program's engine ID, boots and time"
                                         : "a Report of this program's engine boots and time";
    const bool One = Passed.Count == 1;
    const std::string Why = Discovery ? ""
                            : BootsAtMost ? "; its engine boots are at their most, so no message can be in its time "
                                            "window until its engine is made anew"
                            : One ? ", so that its sender sends it again in step"
                                  : ", so that their senders send them again in step";
    const std::string From = AddressAndPort(Passed.LastAddress, Passed.LastPort);
    const uint64_t Unsent = Passed.Count - Passed.Answered - Passed.Limited;
    if (One) {
        const std::string Answer = Passed.Answered == 1 ? ", answered with " + Report + Why
                                   : Passed.Limited == 1 ? ", not answered: " + LimitWords()
                                                         : ", not answered: its Report could not be sent";
        return "an " + Kind + " from " + From + Outside + Answer;
    }
    std::string Words = Counted(Passed.Count) + " " + Kind + "s" + Outside + ", the last from " + From + "; ";
    Words += Passed.Answered == Passed.Count ? "each answered with " + Report + Why
                                             : Counted(Passed.Answered) + " answered with " + Report + Why;
    if (Passed.Limited > 0) Words += "; " + Counted(Passed.Limited) + " not answered: " + LimitWords();
    if (Unsent > 0) Words += "; " + Counted(Unsent) + " whose Report could not be sent";
    return Words;
}

}  // namespace

std::string EngineIdText(const std::string& EngineId) {
    return EngineId.empty() ? std::string("(none)") : "0x" + HexRun(EngineId);
}

std::vector<std::string> SecurityLines(const TSnmpMessage& Message, const TSecurityOutcome& Outcome) {
    const TV3Header& V3 = Message.V3;
    return {"SNMPv3 user: " + ShowBytes(V3.UserName) + ", " + SecurityLevel(V3.Flags) + ", engine ID " +
                EngineIdText(V3.EngineId) + ", engine boots " + std::to_string(V3.EngineBoots) + ", engine time " +
                std::to_string(V3.EngineTime) + (Outcome.Checked ? ReplyWords(Outcome) : ""),
            "SNMPv3 security: " + SecurityWords(Message, Outcome)};
}

std::string InformAnswer(const TSnmpMessage& Message, const TSecurityOutcome& Outcome, bool Acknowledged, bool AnswerLimited) {
    if (Acknowledged) {
        const uint8_t Flags = Message.V3.Flags & (v3flag::Auth | v3flag::Priv);
        return std::string(" It was acknowledged: its Response went back to its sender") +
               (Message.Version != 3 || Flags == 0 ? "."
                : Flags == v3flag::Auth           ? ", authenticated as it came."
                                                  : ", authenticated and encrypted as it came.");
    }
    if (AnswerLimited) return " It was not acknowledged: its answer was held back, as " + LimitWords() + ".";
    if (Message.Version == 3) {
        if (!Outcome.ReplyWords.empty()) return " It was not acknowledged: its sender was told why with " + Outcome.ReplyWords + ".";
        return Outcome.Checked ? " It was not acknowledged: it could not be verified, so no Response went back."
                               : " It was not acknowledged: with no SNMPv3 users at hand, no Response could be made.";
    }
    if (!ReadWhole(Message)) return " It was not acknowledged: a broken message gets no Response.";
    return " It could not be acknowledged: its Response could not be sent.";
}

std::vector<std::string> PassedOverLines(const TPassedOver& Passed) {
    std::vector<std::string> Lines;
    if (Passed.Discovery.Count > 0) Lines.push_back("Passed over: " + PassedOverWords(Passed.Discovery, true, false));
    if (Passed.TimeWindow.Count > 0)
        Lines.push_back("Passed over: " + PassedOverWords(Passed.TimeWindow, false, Passed.BootsAtMost));
    return Lines;
}

std::string LimitWords() {
    return "more came than this program answers (" + Counted(static_cast<uint64_t>(TReplyLimit::PerAddress)) +
           " a second to one address, " + Counted(static_cast<uint64_t>(TReplyLimit::InAll)) +
           " in all), so that no sender can make it flood another";
}

std::vector<std::string> SettingsNotice(const std::string& UsersProblem, const std::string& EngineProblem) {
    std::vector<std::string> Lines;
    // A settings folder refused is one reason for both: said once.
    if (!UsersProblem.empty() && UsersProblem == EngineProblem) {
        Lines.push_back("Settings: none read: " + ShowBytes(UsersProblem) +
                        "; until then no SNMPv3 message can be verified, and no SNMPv3 inform is answered");
        return Lines;
    }
    if (!UsersProblem.empty())
        Lines.push_back("SNMPv3 users: none read: " + ShowBytes(UsersProblem) +
                        "; no SNMPv3 message can be verified until it is mended or removed");
    if (!EngineProblem.empty())
        Lines.push_back("SNMPv3 engine: " + ShowBytes(EngineProblem) +
                        "; SNMPv3 informs are not answered until it is mended or removed");
    return Lines;
}

std::string OnlyPassedOverReason(const TPassedOver& Passed, const std::string& PortAndWait) {
    std::string Words;
    for (const std::string& Line : PassedOverLines(Passed))
        Words += (Words.empty() ? "" : "; and ") + Line.substr(std::string("Passed over: ").size());
    return "Only " + Words + ", came to " + PortAndWait + "; nothing else came.";
}

}  // namespace kerrowan
