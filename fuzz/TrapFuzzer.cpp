// Decodes arbitrary datagrams as traps: rejected only by the first two
// bytes, the binding loop ends within a number of passes bounded by the
// length, and a second decode of the same bytes gives the same message.
#include <string>

#include "FuzzCheck.h"
#include "snmp/SNMPTrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    kerrowan::TTrapPDU Message;
    Message.Packet.assign(reinterpret_cast<const char*>(Bytes), Size);
    const bool Parsed = Message.Parse();
    FUZZ_CHECK(Parsed == (Size >= 2 && (Bytes[0] & 0x20) != 0));
    // Every pass that adds a binding moves the read position two bytes or more.
    FUZZ_CHECK(Message.Bindings.size() <= Size / 2 + 1);
    for (const kerrowan::TSNMPMib& Binding : Message.Bindings)
        FUZZ_CHECK(Binding.ValueTag >= 0 && Binding.ValueTag <= 0xFF);

    kerrowan::TTrapPDU Again;
    Again.Packet = Message.Packet;
    FUZZ_CHECK(Again.Parse() == Parsed);
    FUZZ_CHECK(Again.Version == Message.Version && Again.PduType == Message.PduType &&
               Again.Community == Message.Community && Again.Enterprise == Message.Enterprise &&
               Again.AgentAddress == Message.AgentAddress && Again.GenericTrap == Message.GenericTrap &&
               Again.SpecificTrap == Message.SpecificTrap && Again.TimeStamp == Message.TimeStamp &&
               Again.Bindings == Message.Bindings);
    return 0;
}
