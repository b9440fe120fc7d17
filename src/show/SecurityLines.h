// What an SNMPv3 message's security made of it, in words: its user and
// engine, what was verified and decrypted or why not, how to set up a user
// that is missing, and what its sender heard back.
#pragma once

#include <string>
#include <vector>

#include "snmp/SNMPTrap.h"
#include "snmp/SnmpMessage.h"

namespace kerrowan {

// An engine ID as one run of hex that commands take ("0x8000000001020304").
std::string EngineIdText(const std::string& EngineId);

// An SNMPv3 message's security level by its flags: "authPriv".
std::string SecurityLevel(uint8_t Flags);

// The window program, whose lines name its users dialog beside the command.
inline constexpr const char* WindowProgram = "kerrowan";

// What its security made of an SNMPv3 message, in words: the security
// line's, after its label; a user not set up is told the command of
// Program that sets it up.
std::string SecurityWords(const TSnmpMessage& Message, const TSecurityOutcome& Outcome,
                          const std::string& Program = WindowProgram);

// The command Program takes to set up an SNMPv3 message's user for its
// engine, with the protocols its security level asks for (AUTH and PRIV
// where its message cannot tell which).
std::string AddUserCommand(const TSnmpMessage& Message, const std::string& Program);

// The user line and the security line of an SNMPv3 message.
std::vector<std::string> SecurityLines(const TSnmpMessage& Message, const TSecurityOutcome& Outcome);

// A sentence on what an inform's sender heard back, to follow the line that
// names the inform.
std::string InformAnswer(const TSnmpMessage& Message, const TSecurityOutcome& Outcome, bool Acknowledged, bool AnswerLimited);

// A line for each kind of datagram a receive answered and went on
// listening past: how many, the last sender, and how many were answered.
std::vector<std::string> PassedOverLines(const TPassedOver& Passed);

// Why an answer was held back, in a few words: the rates at which this
// program answers.
std::string LimitWords();

// What a window says when it opens and its stored SNMPv3 users or engine
// could not be read: none, or a line for each.
std::vector<std::string> SettingsNotice(const std::string& UsersProblem, const std::string& EngineProblem);

// Why an attempt that answered only such datagrams ended with nothing.
std::string OnlyPassedOverReason(const TPassedOver& Passed, const std::string& PortAndWait);

}  // namespace kerrowan
