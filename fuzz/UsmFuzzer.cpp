// Arbitrary datagrams through the user-based security model, with the
// users of the corpus's SNMPv3 messages set up (so that mutations of them
// reach the digest and the ciphers) and this program's engine as their
// inform's: nothing is read outside the data, only a well-formed message is
// answered, an answer is itself well formed, and the lines that tell what
// the model made of it keep their labels.
#include <string>

#include "FuzzCheck.h"
#include "show/TrapLines.h"
#include "usm/Usm.h"
#include "support/TestSupport.h"

namespace {

using namespace kerrowan;

TUsm& Security() {
    const std::string Engine = test::Hex("80 00 00 00 01 0A 00 00 01");
    static TUsm Usm(
        {MakeUser("kerrowan", "", TAuthProtocol::Sha, "kerrowan-auth", TPrivProtocol::Aes, "kerrowan-priv"),
         MakeUser("kerrowan", Engine, TAuthProtocol::Sha, "kerrowan-auth", TPrivProtocol::Aes, "kerrowan-priv"),
         MakeUser("des", "", TAuthProtocol::Md5, "kerrowan-auth", TPrivProtocol::Des, "kerrowan-priv"),
         MakeUser("aes256", "", TAuthProtocol::Md5, "kerrowan-auth", TPrivProtocol::Aes256, "kerrowan-priv"),
         MakeUser("plain", "", TAuthProtocol::None, "", TPrivProtocol::None, "")},
        TEngine{Engine, 3});
    return Usm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    const std::string Datagram(reinterpret_cast<const char*>(Bytes), Size);
    TSnmpMessage Message = DecodeMessage(Datagram);
    const bool WellFormed = Message.Verdict == TSnmpMessage::TVerdict::WellFormed;
    const TSecurityOutcome Outcome = Security().Process(Datagram, Message);
    FUZZ_CHECK(Outcome.Checked == (Message.HasVersion && Message.Version == 3 && Message.V3.SecurityModel == 3));
    if (!Outcome.Reply.empty()) {
        FUZZ_CHECK(WellFormed || Outcome.Kind == TSecurityOutcome::TReply::Response);
        FUZZ_CHECK(DecodeMessage(Outcome.Reply).Verdict == TSnmpMessage::TVerdict::WellFormed);
    }
    FUZZ_CHECK(Outcome.ScopedPdu.empty() || Outcome.Priv == TSecurityOutcome::TCheck::Passed);
    TTrapAttempt Attempt = test::DecodedAttempt(Datagram);
    Attempt.Details.Security = Outcome;
    if (Attempt.Result == 0) return 0;
    const std::vector<std::string> Lines = TrapLines(Attempt);
    // The nine and what it was, or "Nothing..." and what it is.
    FUZZ_CHECK(Lines.size() >= 10 || (Lines.size() >= 2 && Lines[0] == "Nothing..."));
    for (const std::string& Line : Lines) FUZZ_CHECK(Line.find('\n') == std::string::npos && Line.find('\r') == std::string::npos);
    return 0;
}
