#include "snmp/Security.h"

#include <array>
#include <utility>

namespace kerrowan {
namespace {

// Each protocol with its name and its algorithm's, in the enumeration's order.
constexpr std::array<std::pair<const char*, const char*>, 7> AuthNames = {{
    {"none", "none"},
    {"MD5", "HMAC-MD5-96"},
    {"SHA", "HMAC-SHA-96"},
    {"SHA-224", "HMAC-SHA-224-128"},
    {"SHA-256", "HMAC-SHA-256-192"},
    {"SHA-384", "HMAC-SHA-384-256"},
    {"SHA-512", "HMAC-SHA-512-384"},
}};
constexpr std::array<std::pair<const char*, const char*>, 5> PrivNames = {{
    {"none", "none"},
    {"DES", "DES"},
    {"AES", "AES-128"},
    {"AES-192", "AES-192"},
    {"AES-256", "AES-256"},
}};

template <typename TProtocol, size_t Size>
bool ByName(const std::array<std::pair<const char*, const char*>, Size>& Names, std::string_view Name,
            TProtocol& Protocol) {
    for (size_t Index = 0; Index < Size; ++Index) {
        if (Name != Names[Index].first) continue;
        Protocol = static_cast<TProtocol>(Index);
        return true;
    }
    return false;
}

}  // namespace

std::string ProtocolName(TAuthProtocol Protocol) { return AuthNames[static_cast<size_t>(Protocol)].first; }
std::string ProtocolName(TPrivProtocol Protocol) { return PrivNames[static_cast<size_t>(Protocol)].first; }
std::string AlgorithmName(TAuthProtocol Protocol) { return AuthNames[static_cast<size_t>(Protocol)].second; }
std::string AlgorithmName(TPrivProtocol Protocol) { return PrivNames[static_cast<size_t>(Protocol)].second; }

bool ProtocolByName(std::string_view Name, TAuthProtocol& Protocol) { return ByName(AuthNames, Name, Protocol); }
bool ProtocolByName(std::string_view Name, TPrivProtocol& Protocol) { return ByName(PrivNames, Name, Protocol); }

std::vector<std::string> AuthProtocolNames() {
    std::vector<std::string> Names;
    for (const TAuthProtocol Protocol : AuthProtocols) Names.push_back(ProtocolName(Protocol));
    return Names;
}

std::vector<std::string> PrivProtocolNames() {
    std::vector<std::string> Names;
    for (const TPrivProtocol Protocol : PrivProtocols) Names.push_back(ProtocolName(Protocol));
    return Names;
}

size_t DigestLength(TAuthProtocol Protocol) {
    switch (Protocol) {
        case TAuthProtocol::None: return 0;
        case TAuthProtocol::Md5:
        case TAuthProtocol::Sha: return 12;
        case TAuthProtocol::Sha224: return 16;
        case TAuthProtocol::Sha256: return 24;
        case TAuthProtocol::Sha384: return 32;
        case TAuthProtocol::Sha512: return 48;
    }
    return 0;
}

}  // namespace kerrowan
