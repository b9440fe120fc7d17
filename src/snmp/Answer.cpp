#include "snmp/Answer.h"

namespace kerrowan {

bool AsksAnAnswer(const TSnmpMessage& Message) {
    return Message.HasVersion && (Message.Version == 3 || (Message.HasPdu && Message.PduTag == pdu::InformRequest));
}

TAnswered AnswerDatagram(std::string_view Datagram, TSnmpMessage& Message, TSecurity* Security, TReplyLimit* Replies,
                         const std::function<std::string()>& SenderAddress,
                         const std::function<bool(const std::string& Reply)>& Send) {
    TAnswered Answered;
    std::string Reply = InformResponse(Message);
    if (Reply.empty() && Security != nullptr) {
        Answered.Security = Security->Process(Datagram, Message);
        Reply = Answered.Security.Reply;
    }
    Answered.Limited = !Reply.empty() && Replies != nullptr && !Replies->Allow(SenderAddress());
    Answered.Sent = !Reply.empty() && !Answered.Limited && Send(Reply);
    const TSecurityOutcome& Outcome = Answered.Security;
    Answered.PassedOver = Outcome.KeepListening;
    Answered.Acknowledged = !Answered.PassedOver && Answered.Sent &&
                            (!Outcome.Checked || Outcome.Kind == TSecurityOutcome::TReply::Response);
    return Answered;
}

}  // namespace kerrowan
