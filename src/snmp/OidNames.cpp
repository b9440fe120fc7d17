#include "snmp/OidNames.h"

#include <algorithm>
#include <string_view>

#include "asn1/BerReader.h"

namespace kerrowan {
namespace {

struct TName {
    std::vector<uint32_t> Arcs;
    const char* Name;
};

// From the MIB modules' own definitions: SNMPv2-MIB (RFC 3418), IF-MIB
// (RFC 2863, its ifXTable whole), SNMP-COMMUNITY-MIB (RFC 3584), BGP4-MIB (RFC 4273, and the
// notifications of RFC 1657 it replaced), ENTITY-MIB (RFC 6933), RMON-MIB
// (RFC 2819), and the snmpTraps numbering of RFC 3584 section 3.
const std::vector<TName> Names = {
    {{1, 3, 6, 1, 2, 1, 1, 1}, "sysDescr"},
    {{1, 3, 6, 1, 2, 1, 1, 2}, "sysObjectID"},
    {{1, 3, 6, 1, 2, 1, 1, 3}, "sysUpTime"},
    {{1, 3, 6, 1, 2, 1, 1, 4}, "sysContact"},
    {{1, 3, 6, 1, 2, 1, 1, 5}, "sysName"},
    {{1, 3, 6, 1, 2, 1, 1, 6}, "sysLocation"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 1}, "ifIndex"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 2}, "ifDescr"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 3}, "ifType"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 6}, "ifPhysAddress"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 7}, "ifAdminStatus"},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 8}, "ifOperStatus"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 1}, "ifName"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 2}, "ifInMulticastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 3}, "ifInBroadcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 4}, "ifOutMulticastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 5}, "ifOutBroadcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 6}, "ifHCInOctets"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 7}, "ifHCInUcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 8}, "ifHCInMulticastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 9}, "ifHCInBroadcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 10}, "ifHCOutOctets"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 11}, "ifHCOutUcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 12}, "ifHCOutMulticastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 13}, "ifHCOutBroadcastPkts"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 14}, "ifLinkUpDownTrapEnable"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 15}, "ifHighSpeed"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 16}, "ifPromiscuousMode"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 17}, "ifConnectorPresent"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 18}, "ifAlias"},
    {{1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 19}, "ifCounterDiscontinuityTime"},
    {{1, 3, 6, 1, 2, 1, 15, 0, 1}, "bgpEstablishedNotification"},
    {{1, 3, 6, 1, 2, 1, 15, 0, 2}, "bgpBackwardTransNotification"},
    {{1, 3, 6, 1, 2, 1, 15, 3, 1, 2}, "bgpPeerState"},
    {{1, 3, 6, 1, 2, 1, 15, 3, 1, 7}, "bgpPeerRemoteAddr"},
    {{1, 3, 6, 1, 2, 1, 15, 3, 1, 14}, "bgpPeerLastError"},
    {{1, 3, 6, 1, 2, 1, 15, 7, 1}, "bgpEstablished"},
    {{1, 3, 6, 1, 2, 1, 15, 7, 2}, "bgpBackwardTransition"},
    {{1, 3, 6, 1, 2, 1, 16, 0, 1}, "risingAlarm"},
    {{1, 3, 6, 1, 2, 1, 16, 0, 2}, "fallingAlarm"},
    {{1, 3, 6, 1, 2, 1, 47, 2, 0, 1}, "entConfigChange"},
    {{1, 3, 6, 1, 4, 1}, "enterprises"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 4, 1}, "snmpTrapOID"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 4, 3}, "snmpTrapEnterprise"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5}, "snmpTraps"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 1}, "coldStart"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 2}, "warmStart"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 3}, "linkDown"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 4}, "linkUp"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 5}, "authenticationFailure"},
    {{1, 3, 6, 1, 6, 3, 1, 1, 5, 6}, "egpNeighborLoss"},
    {{1, 3, 6, 1, 6, 3, 18, 1, 3}, "snmpTrapAddress"},
    {{1, 3, 6, 1, 6, 3, 18, 1, 4}, "snmpTrapCommunity"},
};

// Private Enterprise Numbers from IANA's registry, for the best-known
// vendors, by the name each vendor's own MIB modules give its number.
struct TEnterprise {
    uint32_t Number;
    const char* Vendor;
};
constexpr TEnterprise Enterprises[] = {
    {2, "ibm"},           {9, "cisco"},           {11, "hp"},           {311, "microsoft"},
    {674, "dell"},        {1916, "extremenetworks"}, {2011, "huawei"},  {2636, "juniperMIB"},
    {3375, "f5"},         {6527, "timetra"},      {8072, "netSnmp"},    {12356, "fortinet"},
    {14988, "mikrotik"},  {25461, "panRoot"},     {30065, "aristaNetworks"},
};

struct TEnum {
    std::vector<uint32_t> Object;
    std::vector<const char*> Labels;  // for 1, 2, 3, ...
};
const std::vector<TEnum> Enums = {
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 7}, {"up", "down", "testing"}},
    {{1, 3, 6, 1, 2, 1, 2, 2, 1, 8}, {"up", "down", "testing", "unknown", "dormant", "notPresent", "lowerLayerDown"}},
    {{1, 3, 6, 1, 2, 1, 15, 3, 1, 2}, {"idle", "connect", "active", "opensent", "openconfirm", "established"}},
};

// Every table entry is looked at for every name: the last arc, where they
// differ most, rules most of them out before the whole is compared.
bool StartsWith(const std::vector<uint32_t>& Arcs, const std::vector<uint32_t>& Prefix) {
    return Arcs.size() >= Prefix.size() && !Prefix.empty() && Arcs[Prefix.size() - 1] == Prefix.back() &&
           std::equal(Prefix.begin(), Prefix.end(), Arcs.begin());
}

// The arcs from From on, each after a dot.
std::string Suffix(const std::vector<uint32_t>& Arcs, size_t From) {
    if (From >= Arcs.size()) return {};
    return "." + DottedArcs(std::vector<uint32_t>(Arcs.begin() + static_cast<std::ptrdiff_t>(From), Arcs.end()));
}

}  // namespace

std::string OidName(const std::vector<uint32_t>& Arcs, size_t* Covered) {
    // Longest first, so that the first entry that fits is the best.
    static const std::vector<TName> Longest = [] {
        std::vector<TName> Sorted = Names;
        std::stable_sort(Sorted.begin(), Sorted.end(),
                         [](const TName& A, const TName& B) { return A.Arcs.size() > B.Arcs.size(); });
        return Sorted;
    }();
    const auto Best = std::find_if(Longest.begin(), Longest.end(),
                                   [&Arcs](const TName& Entry) { return StartsWith(Arcs, Entry.Arcs); });
    if (Covered != nullptr) *Covered = 0;
    if (Best == Longest.end()) return {};
    const size_t Known = Best->Arcs.size();
    if (Covered != nullptr) *Covered = Known;
    if (std::string_view(Best->Name) == "enterprises" && Arcs.size() > Known) {
        const auto Vendor = std::find_if(std::begin(Enterprises), std::end(Enterprises),
                                         [&](const TEnterprise& Entry) { return Entry.Number == Arcs[Known]; });
        if (Vendor != std::end(Enterprises)) {
            if (Covered != nullptr) *Covered = Known + 1;
            return std::string("enterprises.") + Vendor->Vendor + Suffix(Arcs, Known + 1);
        }
    }
    return Best->Name + Suffix(Arcs, Known);
}

std::string EnumLabel(const std::vector<uint32_t>& Arcs, int64_t Value) {
    for (const TEnum& Entry : Enums)
        if (StartsWith(Arcs, Entry.Object) && Value >= 1 && static_cast<size_t>(Value) <= Entry.Labels.size())
            return Entry.Labels[static_cast<size_t>(Value - 1)];
    return {};
}

}  // namespace kerrowan
