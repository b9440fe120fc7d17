// SNMPv3 security as a receiver meets it: keys against RFC 3414's vectors
// and an independent implementation (pysnmp), and messages that real
// senders (net-snmp's snmptrap and snmpinform, pysnmp) make with every
// protocol they offer, read, refused or answered.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>

#include <sstream>
#include <thread>

#include "base/Hex.h"
#include "show/TrapLines.h"
#include "usm/Usm.h"
#include "support/TestSupport.h"

namespace kerrowan {
namespace {

using test::Hex;
using TCheck = TSecurityOutcome::TCheck;
using TUser = TSecurityOutcome::TUser;

const char SenderEngine[] = "8000000001020304";
const std::vector<std::string> AuthNames = {"MD5", "SHA", "SHA-224", "SHA-256", "SHA-384", "SHA-512"};
const std::vector<std::string> PrivNames = {"none", "DES", "AES", "AES-192", "AES-256"};

std::string Lower(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

std::string HexRun(const std::string& Bytes) {
    std::string Pairs = HexPairs(Bytes);
    Pairs.erase(std::remove(Pairs.begin(), Pairs.end(), ' '), Pairs.end());
    return Lower(Pairs);
}

TAuthProtocol Auth(const std::string& Name) {
    TAuthProtocol Protocol = TAuthProtocol::None;
    EXPECT_TRUE(ProtocolByName(Name, Protocol)) << Name;
    return Protocol;
}

TPrivProtocol Priv(const std::string& Name) {
    TPrivProtocol Protocol = TPrivProtocol::None;
    EXPECT_TRUE(ProtocolByName(Name, Protocol)) << Name;
    return Protocol;
}

// A datagram a sender made for a port of the test's own, and what the
// security model made of it.
struct TCaught {
    std::string Datagram;
    TSnmpMessage Message;
    TSecurityOutcome Outcome;
};

TCaught Catch(TUsm& Usm, const std::function<void(const std::string& Target, uint16_t Port)>& Send) {
    TUDPBlockSocket Socket;
    test::OpenAndBind(Socket, "127.0.0.1", "0");
    Send("127.0.0.1:" + std::to_string(Socket.LocalPort()), Socket.LocalPort());
    TCaught Caught;
    Caught.Datagram = Socket.ReceivePacket(10000);
    EXPECT_EQ(Socket.ErrorCode(), 0) << "the sender sent nothing";
    Caught.Message = DecodeMessage(Caught.Datagram);
    Caught.Outcome = Usm.Process(Caught.Datagram, Caught.Message);
    return Caught;
}

// snmptrap's arguments for an SNMPv3 linkDown trap with a sysName of
// "snmptrap", as user Name with these protocols and passphrases.
std::vector<std::string> TrapArgs(const std::string& Target, const std::string& Name, const std::string& AuthName,
                                  const std::string& AuthPass, const std::string& PrivName, const std::string& PrivPass) {
    std::vector<std::string> Args = {"-v", "3", "-e", std::string("0x") + SenderEngine, "-u", Name};
    if (AuthName == "none") {
        Args.insert(Args.end(), {"-l", "noAuthNoPriv"});
    } else if (PrivName == "none") {
        Args.insert(Args.end(), {"-l", "authNoPriv", "-a", AuthName, "-A", AuthPass});
    } else {
        Args.insert(Args.end(), {"-l", "authPriv", "-a", AuthName, "-A", AuthPass, "-x", PrivName, "-X", PrivPass});
    }
    Args.insert(Args.end(), {Target, "", "1.3.6.1.6.3.1.1.5.3", "1.3.6.1.2.1.1.5.0", "s", "snmptrap"});
    return Args;
}

// The sysName the trap carried, or why there is none to read.
std::string SysName(const TSnmpMessage& Message) {
    if (Message.Encrypted) return "(still encrypted)";
    for (const TBinding& Binding : Message.Bindings)
        if (Binding.Name == std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}) return Binding.Contents;
    return "(no sysName)";
}

TEST(UsmKeys, PassphrasesGiveRfc3414sPublishedKeys) {
    const std::string Engine = Hex("00 00 00 00 00 00 00 00 00 00 00 02");
    const struct {
        const char* Reason;
        TAuthProtocol Protocol;
        const char* Key;
        const char* Localised;
    } Cases[] = {
        {"A.3.1, MD5", TAuthProtocol::Md5, "9f af 32 83 88 4e 92 83 4e bc 98 47 d8 ed d9 63",
         "52 6f 5e ed 9f cc e2 6f 89 64 c2 93 07 87 d8 2b"},
        {"A.3.2, SHA", TAuthProtocol::Sha, "9f b5 cc 03 81 49 7b 37 93 52 89 39 ff 78 8d 5d 79 14 52 11",
         "66 95 fe bc 92 88 e3 62 82 23 5f c7 15 1f 12 84 97 b3 8f 3f"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const std::string Key = PasswordToKey(Case.Protocol, "maplesyrup");
        EXPECT_EQ(Key, Hex(Case.Key));
        EXPECT_EQ(LocalizeKey(Case.Protocol, Key, Engine), Hex(Case.Localised));
    }
}

// pysnmp derives the same keys, SHA-2 and both AES key extensions included.
TEST(UsmKeys, EveryProtocolsKeysAndExtensionsAgreeWithPysnmp) {
    const std::string Engine = "800000000102030405";
    std::vector<std::string> Asked = {"keys"};
    for (const std::string& Name : AuthNames) Asked.insert(Asked.end(), {Name, "kerrowan-pass-" + Name, Engine});
    int Status = -1;
    std::istringstream Answers(test::ProgramOutput(std::string(KERROWAN_TESTS_DIR) + "/pysnmp-peer", Asked, &Status));
    ASSERT_EQ(Status, 0) << "pysnmp-peer keys failed";
    for (const std::string& Name : AuthNames) {
        SCOPED_TRACE(Name);
        std::string Key, Localised, Blumenthal, Reeder;
        ASSERT_TRUE(Answers >> Key >> Localised >> Blumenthal >> Reeder);
        const TAuthProtocol Protocol = Auth(Name);
        const std::string Ours = PasswordToKey(Protocol, "kerrowan-pass-" + Name);
        EXPECT_EQ(HexRun(Ours), Key);
        const std::string OursLocalised = LocalizeKey(Protocol, Ours, Hex(Engine));
        EXPECT_EQ(HexRun(OursLocalised), Localised);
        EXPECT_EQ(HexRun(ExtendKey(TKeyExtension::Blumenthal, Protocol, OursLocalised, Hex(Engine), 32)), Blumenthal);
        EXPECT_EQ(HexRun(ExtendKey(TKeyExtension::Reeder, Protocol, OursLocalised, Hex(Engine), 32)), Reeder);
    }
}

// Every authentication protocol net-snmp offers, with every privacy
// protocol, from snmptrap itself.
TEST(Usm, ReadsSnmptrapsTrapsWithEveryProtocol) {
    for (const std::string& AuthName : AuthNames) {
        for (const std::string& PrivName : PrivNames) {
            SCOPED_TRACE(AuthName + " with " + PrivName);
            const std::string AuthPass = "auth-" + AuthName, PrivPass = "priv-" + PrivName;
            TUsm Usm({MakeUser("u1", "", Auth(AuthName), AuthPass, Priv(PrivName), PrivPass)}, {});
            const TCaught Caught = Catch(Usm, [&](const std::string& Target, uint16_t) {
                test::RunSnmpTrap(TrapArgs(Target, "u1", AuthName, AuthPass, PrivName, PrivPass));
            });
            EXPECT_EQ(Caught.Outcome.User, TUser::Found);
            EXPECT_EQ(Caught.Outcome.Auth, TCheck::Passed);
            EXPECT_EQ(Caught.Outcome.Priv, PrivName == "none" ? TCheck::NotAsked : TCheck::Passed)
                << Caught.Outcome.PrivWords;
            EXPECT_EQ(SysName(Caught.Message), "snmptrap");
            EXPECT_TRUE(Caught.Outcome.Reply.empty()) << "a trap is never answered";
        }
    }
}

// pysnmp sends AES-192 and AES-256 with either key extension; each is read,
// and the outcome says which one it was.
TEST(Usm, ReadsEitherAesKeyExtensionFromPysnmp) {
    const struct {
        const char* Auth;
        const char* Sent;
        const char* Priv;
        const char* Words;
    } Cases[] = {
        {"MD5", "AES-192", "AES-192", "blumenthal"},   {"MD5", "AES-192-REEDER", "AES-192", "reeder"},
        {"SHA", "AES-256", "AES-256", "blumenthal"},   {"SHA", "AES-256-REEDER", "AES-256", "reeder"},
        {"SHA-224", "AES-256-REEDER", "AES-256", "reeder"},
        {"SHA-256", "AES-256", "AES-256", "aes-256"},  // no extension needed
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Auth) + " with " + Case.Sent);
        TUsm Usm({MakeUser("py", "", Auth(Case.Auth), "auth-passphrase", Priv(Case.Priv), "priv-passphrase")}, {});
        const TCaught Caught = Catch(Usm, [&](const std::string&, uint16_t Port) {
            test::ChildProgram(std::string(KERROWAN_TESTS_DIR) + "/pysnmp-peer",
                               {"trap", "127.0.0.1", std::to_string(Port), SenderEngine, "py", Case.Auth,
                                "auth-passphrase", Case.Sent, "priv-passphrase"})
                .Wait();
        });
        EXPECT_EQ(Caught.Outcome.Priv, TCheck::Passed) << Caught.Outcome.PrivWords;
        EXPECT_NE(Lower(Caught.Outcome.PrivWords).find(Case.Words), std::string::npos) << Caught.Outcome.PrivWords;
        EXPECT_EQ(SysName(Caught.Message), "pysnmp");
    }
}

// What goes wrong is told apart, and nothing is read that was not verified.
TEST(Usm, SaysWhyAMessageCouldNotBeChecked) {
    const std::string Engine = Hex(SenderEngine);
    const TUsmUser Right = MakeUser("u1", "", TAuthProtocol::Sha, "auth-pass", TPrivProtocol::Aes, "priv-pass");
    const struct {
        const char* Reason;
        std::vector<TUsmUser> Users;
        std::vector<std::string> Sent;  // user, auth, auth passphrase, priv, priv passphrase
        TUser User;
        TCheck Auth;
        TCheck Priv;
        bool Readable;
    } Cases[] = {
        {"the right keys", {Right}, {"u1", "SHA", "auth-pass", "AES", "priv-pass"}, TUser::Found, TCheck::Passed,
         TCheck::Passed, true},
        {"a wrong authentication passphrase", {Right}, {"u1", "SHA", "wrong-pass", "AES", "priv-pass"}, TUser::Found,
         TCheck::Failed, TCheck::NotTried, false},
        {"a wrong privacy passphrase", {Right}, {"u1", "SHA", "auth-pass", "AES", "wrong-pass"}, TUser::Found,
         TCheck::Passed, TCheck::Failed, false},
        {"a wrong privacy protocol", {Right}, {"u1", "SHA", "auth-pass", "DES", "priv-pass"}, TUser::Found,
         TCheck::Passed, TCheck::Failed, false},
        {"an unknown user", {Right}, {"u2", "SHA", "auth-pass", "AES", "priv-pass"}, TUser::Unknown,
         TCheck::NotTried, TCheck::NotTried, false},
        {"a user set up for another engine",
         {MakeUser("u1", Hex("80 00 00 00 09 09"), TAuthProtocol::Sha, "auth-pass", TPrivProtocol::Aes, "priv-pass")},
         {"u1", "SHA", "auth-pass", "AES", "priv-pass"}, TUser::OtherEngine, TCheck::NotTried, TCheck::NotTried, false},
        {"the entry of this engine goes before the one of any engine",
         {MakeUser("u1", "", TAuthProtocol::Sha, "other-pass", TPrivProtocol::Aes, "other-pass"),
          MakeUser("u1", Engine, TAuthProtocol::Sha, "auth-pass", TPrivProtocol::Aes, "priv-pass")},
         {"u1", "SHA", "auth-pass", "AES", "priv-pass"}, TUser::Found, TCheck::Passed, TCheck::Passed, true},
        {"an authNoPriv message from a user set up with privacy", {Right}, {"u1", "SHA", "auth-pass", "none", ""},
         TUser::Found, TCheck::Passed, TCheck::NotAsked, true},
        {"privacy for a user set up without it",
         {MakeUser("u1", "", TAuthProtocol::Sha, "auth-pass", TPrivProtocol::None, "")},
         {"u1", "SHA", "auth-pass", "AES", "priv-pass"}, TUser::Found, TCheck::Passed, TCheck::NoKey, false},
        {"authentication for a user set up without it",
         {MakeUser("u1", "", TAuthProtocol::None, "", TPrivProtocol::None, "")},
         {"u1", "SHA", "auth-pass", "none", ""}, TUser::Found, TCheck::NoKey, TCheck::NotAsked, true},
        {"a digest of another protocol's length",
         {MakeUser("u1", "", TAuthProtocol::Sha256, "auth-pass", TPrivProtocol::None, "")},
         {"u1", "SHA", "auth-pass", "none", ""}, TUser::Found, TCheck::WrongLength, TCheck::NotAsked, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TUsm Usm(Case.Users, {});
        const TCaught Caught = Catch(Usm, [&](const std::string& Target, uint16_t) {
            test::RunSnmpTrap(TrapArgs(Target, Case.Sent[0], Case.Sent[1], Case.Sent[2], Case.Sent[3], Case.Sent[4]));
        });
        EXPECT_EQ(Caught.Outcome.User, Case.User);
        EXPECT_EQ(Caught.Outcome.Auth, Case.Auth);
        EXPECT_EQ(Caught.Outcome.Priv, Case.Priv) << Caught.Outcome.PrivWords;
        // An authNoPriv PDU stays listed whatever its check said; an encrypted one is read only with the right keys.
        EXPECT_EQ(SysName(Caught.Message) == "snmptrap", Case.Readable || Case.Sent[3] == "none");
        if (Case.User == TUser::OtherEngine) {
            EXPECT_EQ(Caught.Outcome.OtherEngineId, Hex("80 00 00 00 09 09"));
        }
    }
}

// Privacy without authentication, which SNMPv3 does not allow, leaves no
// key to decrypt with: nothing is tried and nothing answered (the fuzzer's
// find, a mutated authPriv trap).
TEST(Usm, PrivacyWithoutAuthenticationIsNotTried) {
    TUsm Usm({MakeUser("kerrowan", "", TAuthProtocol::Sha, "kerrowan-auth", TPrivProtocol::Aes, "kerrowan-priv")},
             TEngine{Hex("80 00 00 00 01 0A 00 00 01"), 3});
    const std::string Datagram = Hex(
        "30 81 a0 02 01 03 30 11 02 04 15 3a 0a c6 02 03 00 ff e3 04 01 02 02 01 03 04 37 30 35 04 09 80 00 00 00 01 "
        "0a 00 00 01 02 01 01 02 03 0f 6d 92 04 08 6b 65 72 72 6f 77 61 6e 04 0c 2c d7 45 c4 2f 20 3f 31 ad a4 39 62 "
        "04 08 b1 de 56 32 92 dd 3f 71 db e5 4b d9 03 66 4e db 24 56");
    TSnmpMessage Message = DecodeMessage(Datagram);
    EXPECT_EQ(Message.Problem, "its flags ask for privacy without authentication, which SNMPv3 does not allow");
    const TSecurityOutcome Outcome = Usm.Process(Datagram, Message);
    EXPECT_EQ(Outcome.Priv, TCheck::NotTried);
    EXPECT_TRUE(Outcome.Reply.empty());
}

// A verified, decrypted trap fills the nine lines by RFC 3584 from its
// decrypted PDU, and says what was checked.
TEST(Usm, AVerifiedAndDecryptedTrapShowsTheNineLinesOfItsPdu) {
    TUsm Usm({MakeUser("u1", "", TAuthProtocol::Sha256, "auth-pass", TPrivProtocol::Aes, "priv-pass")}, {});
    const TCaught Caught = Catch(Usm, [&](const std::string& Target, uint16_t) {
        test::RunSnmpTrap(TrapArgs(Target, "u1", "SHA-256", "auth-pass", "AES", "priv-pass"));
    });
    TTrapAttempt Attempt = test::DecodedAttempt(Caught.Datagram);
    Attempt.Details.Security = Caught.Outcome;
    const std::vector<std::string> Lines = TrapLines(Attempt);
    ASSERT_GE(Lines.size(), 12u);
    EXPECT_EQ(Lines[1], "Source: 0.0.0.0");
    EXPECT_EQ(Lines[2], "Enterprise: 1.3.6.1.6.3.1.1.5");
    EXPECT_EQ(Lines[4], "Generic: 2");
    EXPECT_EQ(Lines[7], "OID: 1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(Lines[8], "Value: snmptrap");
    EXPECT_EQ(Lines[9], "An SNMPv3 Trap, read as SNMPv1 by RFC 3584; its snmpTrapOID is 1.3.6.1.6.3.1.1.5.3 (linkDown).");
    EXPECT_EQ(Lines[10].substr(0, 37), "SNMPv3 user: u1, authPriv, engine ID ");
    EXPECT_EQ(Lines[11], "SNMPv3 security: authentication verified (HMAC-SHA-256-192), decrypted (AES-128)");
}

// An inform to this program's engine, from snmpinform: it discovers the
// engine, sends its inform with keys localised to it, and hears back.
class UsmInform : public testing::Test {
protected:
    // snmpinform's exit status, run as soon as Receiver listens.
    int Inform(TTrapSNMP& Receiver, const std::vector<std::string>& Args) {
        const uint16_t Port = test::FreeUdpPort();
        Receiver.Message.Port = std::to_string(Port);
        Receiver.TimeoutMs = 10000;
        std::vector<std::string> Full = {"-r", "3", "-t", "1"};
        Full.insert(Full.end(), Args.begin(), Args.end());
        Full.insert(Full.end(), {"127.0.0.1:" + std::to_string(Port), "", "1.3.6.1.6.3.1.1.5.1",
                                 "1.3.6.1.2.1.1.5.0", "s", "snmpinform"});
        int Status = -1;
        std::thread Sender([&] {
            for (int Tick = 0; Tick < 500 && !test::UdpPortInUse(Port); ++Tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            test::PrepareSnmpEnvironment();
            Status = test::ChildProgram("snmpinform", Full).Wait();
        });
        Result = Receiver.WaitForTrap();
        Sender.join();
        return Status;
    }

    TEngine Own{NewEngineId(), 7};
    int32_t Result = 0;
};

TEST_F(UsmInform, AuthenticatedAndEncryptedInformsAreAnsweredAfterDiscovery) {
    for (const char* Level : {"authNoPriv", "authPriv"}) {
        SCOPED_TRACE(Level);
        TUsm Usm({MakeUser("u1", "", TAuthProtocol::Sha256, "auth-pass", TPrivProtocol::Aes, "priv-pass")}, Own);
        TTrapSNMP Receiver;
        Receiver.Security = &Usm;
        EXPECT_EQ(Inform(Receiver, {"-v", "3", "-u", "u1", "-l", Level, "-a", "SHA-256", "-A", "auth-pass", "-x",
                                    "AES", "-X", "priv-pass"}),
                  0)
            << "snmpinform heard no Response";
        EXPECT_EQ(Result, 1);
        EXPECT_TRUE(Receiver.Acknowledged);
        EXPECT_EQ(Receiver.SecurityOutcome.Auth, TCheck::Passed);
        EXPECT_TRUE(Receiver.SecurityOutcome.InTimeWindow);
        EXPECT_EQ(Receiver.PassedOver.Discovery.Count, 1u) << "the discovery probe";
        EXPECT_EQ(Receiver.PassedOver.Discovery.Answered, 1u);
        EXPECT_EQ(Receiver.PassedOver.TimeWindow.Count, 0u);
    }
}

// A sender whose idea of this engine's time is wrong is told the right
// one, and tries again in step.
TEST_F(UsmInform, AnInformOutsideTheTimeWindowGetsTheTimeAndComesAgain) {
    TUsm Usm({MakeUser("u1", "", TAuthProtocol::Sha, "auth-pass", TPrivProtocol::None, "")}, Own);
    TTrapSNMP Receiver;
    Receiver.Security = &Usm;
    EXPECT_EQ(Inform(Receiver, {"-v", "3", "-u", "u1", "-l", "authNoPriv", "-a", "SHA", "-A", "auth-pass", "-e",
                                "0x" + HexRun(Own.Id), "-Z", "7,99999"}),
              0);
    EXPECT_TRUE(Receiver.Acknowledged);
    EXPECT_GE(Receiver.PassedOver.TimeWindow.Count, 1u);
    EXPECT_EQ(Receiver.PassedOver.TimeWindow.Answered, Receiver.PassedOver.TimeWindow.Count);
}

TEST_F(UsmInform, AnInformOfAnUnknownUserIsShownAndRefused) {
    TUsm Usm({}, Own);
    TTrapSNMP Receiver;
    Receiver.Security = &Usm;
    EXPECT_NE(Inform(Receiver, {"-v", "3", "-u", "stranger", "-l", "authNoPriv", "-a", "SHA", "-A", "auth-pass"}), 0);
    EXPECT_EQ(Result, 1);
    EXPECT_FALSE(Receiver.Acknowledged);
    EXPECT_EQ(Receiver.SecurityOutcome.User, TUser::Unknown);
    EXPECT_EQ(Receiver.SecurityOutcome.ReplyWords, "a Report (usmStatsUnknownUserNames)");
}

// A sender that knows a user's name (it travels in clear) but not its key
// sends authenticated messages with a new engine ID each: nothing of them
// is kept. A verified engine's keys are kept and used again.
TEST(UsmKeys, OnlyVerifiedEnginesKeysAreKept) {
    TUsm Usm({MakeUser("u1", "", TAuthProtocol::Sha, "auth-pass", TPrivProtocol::Aes, "priv-pass")}, {});
    const auto Trap = [&](const std::string& Engine) {
        return Catch(Usm, [&](const std::string& Target, uint16_t) {
            std::vector<std::string> Args = TrapArgs(Target, "u1", "SHA", "auth-pass", "AES", "priv-pass");
            Args[3] = "0x" + Engine;
            test::RunSnmpTrap(Args);
        });
    };
    const TCaught First = Trap(SenderEngine);
    ASSERT_EQ(First.Outcome.Auth, TCheck::Passed);
    EXPECT_EQ(Usm.KeptKeys(), 1u);
    // The same datagram with 5,000 other engine IDs of its length: each fails its digest.
    const std::string Engine = Hex(SenderEngine);
    for (uint32_t Forged = 0; Forged < 5000; ++Forged) {
        std::string Datagram = First.Datagram;
        std::string Other = Engine;
        for (size_t Octet = 0; Octet < 4; ++Octet) Other[4 + Octet] = static_cast<char>((Forged >> (8 * Octet)) + 1);
        for (size_t At = Datagram.find(Engine); At != std::string::npos; At = Datagram.find(Engine, At + 1))
            Datagram.replace(At, Engine.size(), Other);
        TSnmpMessage Message = DecodeMessage(Datagram);
        ASSERT_EQ(Usm.Process(Datagram, Message).Auth, TCheck::Failed);
    }
    EXPECT_EQ(Usm.KeptKeys(), 1u) << "an engine whose message failed its digest was kept";
    EXPECT_EQ(Trap(SenderEngine).Outcome.Priv, TCheck::Passed);
    EXPECT_EQ(Usm.KeptKeys(), 1u) << "the verified engine's keys were made again";
    EXPECT_EQ(Trap("8000000001020305").Outcome.Auth, TCheck::Passed);
    EXPECT_EQ(Usm.KeptKeys(), 2u);
}

// Many readers check and decrypt at once, as Keep listening's do, while
// the users are set anew beside them: each message is read as it would be
// alone, a good one passing and a forged one failing, none the worse for
// keys forgotten or users replaced in the middle of its check.
TEST(UsmKeys, ManyReadersAtOnceWhileTheUsersAreSetAnew) {
    const std::vector<TUsmUser> Users = {
        MakeUser("u1", "", TAuthProtocol::Sha, "auth-pass", TPrivProtocol::Aes, "priv-pass")};
    TUsm Usm(Users, {});
    const TCaught Good = Catch(Usm, [&](const std::string& Target, uint16_t) {
        test::RunSnmpTrap(TrapArgs(Target, "u1", "SHA", "auth-pass", "AES", "priv-pass"));
    });
    ASSERT_EQ(Good.Outcome.Priv, TCheck::Passed);
    std::string Forged = Good.Datagram;
    Forged[Good.Message.V3.AuthOffset] ^= 1;
    std::atomic<int> Wrong{0};
    std::atomic<bool> Done{false};
    // Set anew again and again, far more often than any users file changes:
    // a setter that never pauses kept the readers waiting on the lock past
    // the test's time limit under Wine, which no program of this kind meets.
    std::thread Setter([&] {
        while (!Done) {
            Usm.SetUsers(Users);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::thread> Readers;
    for (int Reader = 0; Reader < 8; ++Reader)
        Readers.emplace_back([&, Reader] {
            for (int Turn = 0; Turn < 300; ++Turn) {
                const bool Forge = (Turn + Reader) % 5 == 0;
                const std::string& Datagram = Forge ? Forged : Good.Datagram;
                TSnmpMessage Message = DecodeMessage(Datagram);
                const TSecurityOutcome Outcome = Usm.Process(Datagram, Message);
                const bool AsAlone = Forge ? Outcome.Auth == TCheck::Failed && Outcome.ScopedPdu.empty()
                                           : Outcome.Priv == TCheck::Passed && SysName(Message) == SysName(Good.Message);
                if (!AsAlone) ++Wrong;
            }
        });
    for (std::thread& Reader : Readers) Reader.join();
    Done = true;
    Setter.join();
    EXPECT_EQ(Wrong.load(), 0);
    EXPECT_LE(Usm.KeptKeys(), 1u);
}

// The keys kept are bounded: past the most, the least recently used go.
TEST(UsmKeys, TheKeyCacheForgetsTheLeastRecentlyUsed) {
    TKeyCache Cache;
    for (size_t Engine = 0; Engine < TKeyCache::MaxPairs; ++Engine)
        Cache.Keep(0, std::to_string(Engine), TLocalKeys{std::to_string(Engine), {}, {}});
    ASSERT_NE(Cache.Find(0, "0"), nullptr);  // used again: now the most recent
    Cache.Keep(0, "new", TLocalKeys{"new", {}, {}});
    EXPECT_EQ(Cache.Size(), TKeyCache::MaxPairs);
    EXPECT_EQ(Cache.Find(0, "1"), nullptr) << "the least recently used stayed";
    ASSERT_NE(Cache.Find(0, "0"), nullptr);
    EXPECT_EQ(Cache.Find(0, "0")->Auth, "0");
    EXPECT_EQ(Cache.Find(0, "new")->Auth, "new");
    EXPECT_EQ(Cache.Find(1, "new"), nullptr) << "another user's pair is another pair";
}

// A flood of discovery probes, all from one address: the first are
// answered, the rest counted and not, and what reached the sender is what
// was counted as answered.
TEST(UsmInformFlood, AProbeFloodIsAnsweredAtTheLimitedRateAndCounted) {
    TUsm Usm({}, TEngine{NewEngineId(), 1});
    TReplyLimit Limit;
    TTrapSNMP Receiver;
    Receiver.Security = &Usm;
    Receiver.Replies = &Limit;
    const uint16_t Port = test::FreeUdpPort();
    Receiver.Message.Port = std::to_string(Port);
    ASSERT_TRUE(Receiver.Listen());
    TUDPBlockSocket Prober;
    test::OpenAndBind(Prober, "127.0.0.1", "0");
    const std::string Probe = test::DiscoveryProbe(77);
    std::thread Sender([&] {
        for (int Sent = 0; Sent < 2000; ++Sent) {
            EXPECT_TRUE(Prober.SendTo("127.0.0.1", Port, Probe));
            if (Sent % 20 == 19) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Probes keep each receive going to its end, each one counted; received
    // until the prober is done and nothing more comes.
    TPassedOverCount Passed;
    std::atomic<bool> Done{false};
    const auto Started = std::chrono::steady_clock::now();
    std::thread Waiter([&] {
        Sender.join();
        Done = true;
    });
    for (bool Last = false; !Last;) {
        Last = Done;
        Receiver.ReceiveNext(500);
        Passed.Add(Receiver.PassedOver.Discovery);
    }
    Waiter.join();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    uint64_t Reports = 0;
    for (std::string Report = Prober.ReceivePacket(500); Prober.ErrorCode() == 0; Report = Prober.ReceivePacket(500)) {
        ++Reports;
        EXPECT_EQ(DecodeMessage(Report).PduTag, pdu::Report);
    }
    EXPECT_GT(Passed.Count, 200u) << "the receive took too few probes to say anything";
    EXPECT_EQ(Passed.Answered + Passed.Limited, Passed.Count);
    EXPECT_EQ(Reports, Passed.Answered);
    EXPECT_GE(Passed.Answered, 50u) << "the first second's worth at once";
    // Never more than the first second's worth and the rate since, however
    // long the machine took.
    EXPECT_LE(static_cast<double>(Passed.Answered), TReplyLimit::PerAddress * (Seconds + 1) + 1);
}

}  // namespace
}  // namespace kerrowan
