#include "snmp/FetchTrap.h"

#include <utility>

namespace kerrowan {

void DescribeReceive(TTrapSNMP& Receiver, TFetchDetails& Details) {
    Details.BindError = Receiver.BindError;
    Details.Bind6Error = Receiver.Bind6Error;
    Details.ReceiveError = Receiver.BindError != 0 ? 0 : Receiver.ReceiveError;
    Details.Packet = std::move(Receiver.Message.Packet);
    Details.SenderAddress = Receiver.From->SenderAddress();
    Details.SenderPort = Receiver.From->SenderPort();
    Details.Local = Receiver.From->Local();
    Details.Acknowledged = Receiver.Acknowledged;
    Details.AnswerLimited = Receiver.AnswerLimited;
    Details.Security = std::move(Receiver.SecurityOutcome);
    Details.PassedOver = std::move(Receiver.PassedOver);
}

void CopyTrap(const TTrapPDU& Message, std::string& Source, std::string& Enterprise, std::string& Community,
              int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names, TStringList& Values) {
    Source = Message.AgentAddress;
    Enterprise = Message.Enterprise;
    Community = Message.Community;
    Generic = Message.GenericTrap;
    Specific = Message.SpecificTrap;
    Seconds = Message.TimeStamp;
    Names.Clear();
    Values.Clear();
    for (const TSNMPMib& Binding : Message.Bindings) {
        Names.Add(Binding.ObjectId);
        Values.Add(Binding.Value);
    }
}

int32_t FetchTrap(std::string& Dest, std::string& Source, std::string& Enterprise, std::string& Community,
                  int32_t& Generic, int32_t& Specific, int32_t& Seconds, TStringList& Names,
                  TStringList& Values, TFetchDetails* Details, TSecurity* Security) {
    TTrapSNMP Receiver;
    Receiver.Host = Dest;
    Receiver.Security = Security;
    const int32_t Result = Receiver.WaitForTrap();
    if (Result != 0) {
        Dest = Receiver.Host;
        CopyTrap(Receiver.Message, Source, Enterprise, Community, Generic, Specific, Seconds, Names, Values);
    }
    // The receiver goes with this call; its datagram is handed on, not copied.
    if (Details != nullptr) DescribeReceive(Receiver, *Details);
    return Result;
}

}  // namespace kerrowan
