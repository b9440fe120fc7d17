// Any SNMP message read strictly into one typed model: its version, its
// community or SNMPv3 header, its PDU and every binding with its typed
// value, and whether it is well formed or, if not, what is wrong with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kerrowan {

// The PDU identifiers.
namespace pdu {
inline constexpr uint8_t GetRequest = 0xA0;
inline constexpr uint8_t GetNextRequest = 0xA1;
inline constexpr uint8_t Response = 0xA2;
inline constexpr uint8_t SetRequest = 0xA3;
inline constexpr uint8_t TrapV1 = 0xA4;
inline constexpr uint8_t GetBulkRequest = 0xA5;
inline constexpr uint8_t InformRequest = 0xA6;
inline constexpr uint8_t TrapV2 = 0xA7;
inline constexpr uint8_t Report = 0xA8;
}  // namespace pdu

// The value types a binding may carry, by their identifiers.
namespace ber {
inline constexpr uint8_t Boolean = 0x01;
inline constexpr uint8_t Integer = 0x02;
inline constexpr uint8_t OctetString = 0x04;
inline constexpr uint8_t Null = 0x05;
inline constexpr uint8_t ObjectId = 0x06;
inline constexpr uint8_t Sequence = 0x30;
inline constexpr uint8_t IpAddress = 0x40;
inline constexpr uint8_t Counter32 = 0x41;
inline constexpr uint8_t Gauge32 = 0x42;
inline constexpr uint8_t TimeTicks = 0x43;
inline constexpr uint8_t Opaque = 0x44;
inline constexpr uint8_t Counter64 = 0x46;
inline constexpr uint8_t NoSuchObject = 0x80;
inline constexpr uint8_t NoSuchInstance = 0x81;
inline constexpr uint8_t EndOfMibView = 0x82;
}  // namespace ber

struct TBinding {
    std::vector<uint32_t> Name;
    uint8_t Tag = 0;
    std::string Contents;  // the value's content octets as they came
    uint32_t ContentsAt = 0;  // where they stand in what the PDU was read from
    // Whether the contents are a valid value of the type; if so, the value
    // read by its type: INTEGER in Signed; Counter32, Gauge32, TimeTicks and
    // Counter64 in Unsigned; OBJECT IDENTIFIER in Arcs.
    bool Valid = false;
    int64_t Signed = 0;
    uint64_t Unsigned = 0;
    std::vector<uint32_t> Arcs;
    // The encoding rule a valid value breaks, in words ("not in the fewest
    // octets"), or empty: the value is read all the same.
    std::string Break;
};

// The flags of an SNMPv3 message.
namespace v3flag {
inline constexpr uint8_t Auth = 1;
inline constexpr uint8_t Priv = 2;
inline constexpr uint8_t Reportable = 4;
}  // namespace v3flag

struct TV3Header {
    int64_t MessageId = 0;
    int64_t MaxSize = 0;
    uint8_t Flags = 0;  // v3flag: authenticated, encrypted, reportable
    int64_t SecurityModel = 0;
    // The user-based security parameters.
    std::string EngineId;
    int64_t EngineBoots = 0;
    int64_t EngineTime = 0;
    std::string UserName;
    std::string AuthParameters;
    size_t AuthOffset = 0;  // where AuthParameters stand in the datagram
    std::string PrivParameters;
    std::string EncryptedPdu;  // with privacy: the scoped PDU as it came
    // The scoped PDU's context, once it could be read.
    std::string ContextEngineId;
    std::string ContextName;
};

struct TSnmpMessage {
    enum class TVerdict {
        WellFormed,  // every part as SNMP has it
        Broken,      // an SNMP message with something wrong; Problem says what
        NotSnmp,     // not an SNMP message at all; Problem says why
    };
    TVerdict Verdict = TVerdict::NotSnmp;
    std::string Problem;
    // Broken only by how values are encoded or their ranges, never by its
    // structure: it was read as wholly as a well-formed one.
    bool ValueRulesOnly = false;

    bool HasVersion = false;
    int64_t Version = 0;  // 0: SNMPv1, 1: SNMPv2c, 3: SNMPv3
    std::string Community;
    TV3Header V3;
    bool Encrypted = false;  // SNMPv3 with privacy: the PDU cannot be read without keys

    bool HasPdu = false;  // a PDU identifier was seen, however much of the PDU was read
    uint8_t PduTag = 0;
    // SNMPv1 Trap-PDU header.
    std::vector<uint32_t> Enterprise;
    std::string AgentAddress;  // four octets
    int64_t GenericTrap = 0;
    int64_t SpecificTrap = 0;
    uint64_t TimeStamp = 0;
    // Every other PDU's header.
    int64_t RequestId = 0;
    int64_t ErrorStatus = 0;
    int64_t ErrorIndex = 0;
    std::vector<TBinding> Bindings;

    // Where parts stand in the bytes they were read from, so that what is
    // kept of a message can point to them rather than copy them: the
    // community (an SNMPv3 user's name, for SNMPv3) in the datagram; an
    // SNMPv1 trap's enterprise and agent address, and each binding's
    // contents, in what the PDU was read from: the datagram, or for an
    // SNMPv3 PDU decrypted, its plaintext (PduInPlaintext).
    uint32_t CommunityAt = 0;
    uint32_t EnterpriseAt = 0;
    uint32_t EnterpriseLength = 0;
    uint32_t AgentAt = 0;
    bool PduInPlaintext = false;
};

TSnmpMessage DecodeMessage(std::string_view Datagram);

// Whether a message was read whole: well formed, or broken only by how its
// values are encoded.
bool ReadWhole(const TSnmpMessage& Message);

// Reads the plaintext of an encrypted scoped PDU into Message (its context
// and PDU), by the scoped PDU's own BER length, whatever padding follows.
// False, leaving the PDU unread, when the plaintext does not start with a
// whole, well-formed scoped PDU: a sign of the wrong key.
bool DecodeScopedPdu(TSnmpMessage& Message, std::string_view Plaintext);

// The Response an agent's community-based InformRequest asks for (RFC 3416,
// 4.2.7): the same version, community, request-id and bindings, no error.
// Empty for any other message, or one not well formed.
std::string InformResponse(const TSnmpMessage& Message);

// Whether a datagram may ask to be answered: an SNMPv3 message (engine
// discovery, an inform, a message outside the time window), or an SNMPv1 or
// SNMPv2c InformRequest. Read only as far as its version and, past its
// community, its PDU's identifier, so that the many datagrams that ask
// nothing cost no more.
bool MayAskAnAnswer(std::string_view Datagram);

// That Response PDU alone, for a message of any version.
std::string ResponsePdu(const TSnmpMessage& Message);

// The PDU's name as SNMP calls it ("SNMPv2-Trap"), or empty for an unknown one.
std::string PduName(uint8_t Tag);

// A value type's name ("Counter64"), or empty for an unknown one.
std::string TypeName(uint8_t Tag);

// What an item that claims more bytes than what it stands in holds is said
// to be, alike in a broken trap's reason and where its bytes show reading
// stopped: "binding 2's value (tag 0x02) says it is longer than the 3
// bytes left in binding 2".
std::string LongerThanLeft(const std::string& Subject, uint8_t Tag, size_t Left, const std::string& Within);

}  // namespace kerrowan
