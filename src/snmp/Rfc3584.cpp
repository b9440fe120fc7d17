#include "snmp/Rfc3584.h"

#include <algorithm>

namespace kerrowan {
namespace {

using TArcs = std::vector<uint32_t>;

const TArcs SysUpTime0 = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const TArcs SnmpTrapOid0 = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
const TArcs SnmpTrapEnterprise0 = {1, 3, 6, 1, 6, 3, 1, 1, 4, 3, 0};
const TArcs SnmpTrapAddress0 = {1, 3, 6, 1, 6, 3, 18, 1, 3, 0};
// snmpTraps: coldStart (.1) to egpNeighborLoss (.6) below it.
const TArcs SnmpTraps = {1, 3, 6, 1, 6, 3, 1, 1, 5};

const TBinding* Find(const TSnmpMessage& Message, const TArcs& Name) {
    const auto Found = std::find_if(Message.Bindings.begin(), Message.Bindings.end(),
                                    [&](const TBinding& Binding) { return Binding.Name == Name; });
    return Found == Message.Bindings.end() ? nullptr : &*Found;
}

bool StandardTrap(const TArcs& TrapOid) {
    return TrapOid.size() == SnmpTraps.size() + 1 && std::equal(SnmpTraps.begin(), SnmpTraps.end(), TrapOid.begin()) &&
           TrapOid.back() >= 1 && TrapOid.back() <= 6;
}

}  // namespace

bool ReadAsV1(const TSnmpMessage& Message, TV1Reading& Reading) {
    const bool Readable = ReadWhole(Message) && Message.HasPdu && !Message.Encrypted &&
                          (Message.Version == 1 || Message.Version == 3);
    const auto& Bindings = Message.Bindings;
    if (!Readable || (Message.PduTag != pdu::TrapV2 && Message.PduTag != pdu::InformRequest) || Bindings.size() < 2 ||
        Bindings[0].Name != SysUpTime0 || Bindings[0].Tag != ber::TimeTicks || Bindings[1].Name != SnmpTrapOid0 ||
        Bindings[1].Tag != ber::ObjectId || Bindings[1].Arcs.size() < 2)
        return false;
    Reading = {};
    Reading.TimeStamp = Bindings[0].Unsigned;
    Reading.TrapOid = Bindings[1].Arcs;
    const TArcs& TrapOid = Reading.TrapOid;
    if (StandardTrap(TrapOid)) {
        Reading.Generic = TrapOid.back() - 1;
        const TBinding* Enterprise = Find(Message, SnmpTrapEnterprise0);
        Reading.Enterprise = Enterprise != nullptr && Enterprise->Tag == ber::ObjectId ? Enterprise->Arcs : SnmpTraps;
    } else {
        Reading.Generic = 6;
        Reading.Specific = TrapOid.back();
        // An enterprise's notifications sit below its enterprise.0.
        const size_t Drop = TrapOid.size() > 2 && TrapOid[TrapOid.size() - 2] == 0 ? 2 : 1;
        Reading.Enterprise.assign(TrapOid.begin(), TrapOid.end() - static_cast<std::ptrdiff_t>(Drop));
    }
    const TBinding* Address = Find(Message, SnmpTrapAddress0);
    Reading.AgentAddress = Address != nullptr && Address->Tag == ber::IpAddress ? Address->Contents : std::string(4, '\0');
    if (Bindings.size() > 2) Reading.First = &Bindings[2];
    return true;
}

std::vector<uint32_t> TrapOidOfV1(const TSnmpMessage& Message) {
    if (Message.GenericTrap >= 0 && Message.GenericTrap <= 5)
        return {1, 3, 6, 1, 6, 3, 1, 1, 5, static_cast<uint32_t>(Message.GenericTrap + 1)};
    if (Message.GenericTrap != 6 || Message.SpecificTrap < 0 || Message.SpecificTrap > UINT32_MAX || Message.Enterprise.empty())
        return {};
    std::vector<uint32_t> TrapOid = Message.Enterprise;
    TrapOid.push_back(0);
    TrapOid.push_back(static_cast<uint32_t>(Message.SpecificTrap));
    return TrapOid;
}

}  // namespace kerrowan
