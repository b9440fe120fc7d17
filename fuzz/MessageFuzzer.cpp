// Decodes arbitrary datagrams as SNMP messages: the same bytes give the
// same model, bindings are bounded by the bytes, a well-formed message has
// no problem named, and the strict trap check agrees with the model.
#include <string>

#include "FuzzCheck.h"
#include "snmp/SnmpMessage.h"
#include "snmp/TrapCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Datagram(reinterpret_cast<const char*>(Bytes), Size);
    const kerrowan::TSnmpMessage Message = kerrowan::DecodeMessage(Datagram);
    using TVerdict = kerrowan::TSnmpMessage::TVerdict;
    FUZZ_CHECK((Message.Verdict == TVerdict::WellFormed) == Message.Problem.empty());
    FUZZ_CHECK(Message.HasVersion == (Message.Verdict != TVerdict::NotSnmp));
    // Every binding takes at least a SEQUENCE header, a name and a value header.
    FUZZ_CHECK(Message.Bindings.size() * 6 <= Size);
    for (const kerrowan::TBinding& Binding : Message.Bindings) FUZZ_CHECK(Binding.Contents.size() <= Size);

    const kerrowan::TSnmpMessage Again = kerrowan::DecodeMessage(Datagram);
    FUZZ_CHECK(Again.Problem == Message.Problem && Again.Bindings.size() == Message.Bindings.size() &&
               Again.PduTag == Message.PduTag && Again.Community == Message.Community);

    const bool Trap = Message.HasVersion && Message.Version == 0 && Message.HasPdu && Message.PduTag == 0xA4;
    const kerrowan::TTrapCheck Check = kerrowan::CheckTrap(Datagram);
    FUZZ_CHECK((Check.Kind == kerrowan::TTrapCheck::TKind::WellFormedTrap) ==
               (Trap && Message.Verdict == TVerdict::WellFormed));
    FUZZ_CHECK(Check.Kind == kerrowan::TTrapCheck::TKind::WellFormedTrap || !Check.What.empty());
    return 0;
}
