// The lines an attempt shows, and how received bytes are made readable.
#include <gtest/gtest.h>


#include "net/BlockSocket.h"
#include "ui/TrapLines.h"

namespace kerrowan {
namespace {

TTrapAttempt ReceivedTrap() {
    TTrapAttempt Attempt;
    Attempt.Result = 1;
    Attempt.Source = "192.0.2.7";
    Attempt.Enterprise = "1.3.6.1.4.1.8072";
    Attempt.Community = "public";
    Attempt.Generic = 6;
    Attempt.Specific = 3;
    Attempt.Seconds = 300;
    Attempt.Names.Add("1.3.6.1.2.1.1.5.0");
    Attempt.Values.Add("first");
    Attempt.Names.Add("1.3.6.1.2.1.1.6.0");
    Attempt.Values.Add("second");
    return Attempt;
}

TEST(TrapLines, NineLinesShowOnlyTheFirstBinding) {
    EXPECT_EQ(TrapLines(ReceivedTrap()), (std::vector<std::string>{
                                             "Destination: ",
                                             "Source: 192.0.2.7",
                                             "Enterprise: 1.3.6.1.4.1.8072",
                                             "Community: public",
                                             "Generic: 6",
                                             "Specific: 3",
                                             "Seconds: 300",
                                             "OID: 1.3.6.1.2.1.1.5.0",
                                             "Value: first",
                                         }));
}

TEST(TrapLines, NumbersKeepTheirSign) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Generic = -2;
    Attempt.Specific = -2147483647 - 1;
    Attempt.Seconds = -1;
    const auto Lines = TrapLines(Attempt);
    EXPECT_EQ(Lines[4], "Generic: -2");
    EXPECT_EQ(Lines[5], "Specific: -2147483648");
    EXPECT_EQ(Lines[6], "Seconds: -1");
}

TEST(TrapLines, TrapWithoutBindingsKeepsTheLabelsAlone) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Names.Clear();
    Attempt.Values.Clear();
    const auto Lines = TrapLines(Attempt);
    ASSERT_EQ(Lines.size(), 9u);
    EXPECT_EQ(Lines[7], "OID: ");
    EXPECT_EQ(Lines[8], "Value: ");
}

TEST(TrapLines, NothingAndTheReasonWhenThePortWasNotBound) {
    TTrapAttempt Attempt;
    EXPECT_EQ(TrapLines(Attempt), std::vector<std::string>{"Nothing..."});
    Attempt.BindError = TUDPBlockSocket::ErrAccessDenied;
    EXPECT_EQ(TrapLines(Attempt), (std::vector<std::string>{"Nothing...", "Cannot listen on UDP port 162: " +
                                                                              SocketErrorText(Attempt.BindError)}));
}

TEST(TrapLines, EveryReceivedTextIsShownReadably) {
    TTrapAttempt Attempt = ReceivedTrap();
    Attempt.Source = "\x01";
    Attempt.Enterprise = "\n";
    Attempt.Community = "\xE9";
    Attempt.Names.Clear();
    Attempt.Names.Add("\r");
    Attempt.Values.Clear();
    Attempt.Values.Add(std::string(1, '\0'));
    const auto Lines = TrapLines(Attempt);
    EXPECT_EQ(Lines[1], "Source: \\x01");
    EXPECT_EQ(Lines[2], "Enterprise: \\x0A");
    EXPECT_EQ(Lines[3], "Community: \\xE9");
    EXPECT_EQ(Lines[7], "OID: \\x0D");
    EXPECT_EQ(Lines[8], "Value: \\x00");
}

TEST(ShowBytes, ReadableTextStaysAndEveryOtherByteIsEscaped) {
    const struct {
        const char* Reason;
        std::string Bytes;
        std::string Shown;
    } Cases[] = {
        {"plain ASCII", "public", "public"},
        {"empty", "", ""},
        {"valid UTF-8 shows as its characters", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"four-byte UTF-8", "\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},
        {"a lone Latin-1 byte", "caf\xE9", "caf\\xE9"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"line feed and carriage return", "a\r\nb", "a\\x0D\\x0Ab"},
        {"tab", "\t", "\\x09"},
        {"escape", "\x1B[2J", "\\x1B[2J"},
        {"DEL", "\x7F", "\\x7F"},
        {"C1 control NEL, each byte", "\xC2\x85", "\\xC2\\x85"},
        {"first printable after C1", "\xC2\xA0", "\xC2\xA0"},
        {"line separator", "a\xE2\x80\xA8" "b", "a\\xE2\\x80\\xA8b"},
        {"paragraph separator", "\xE2\x80\xA9", "\\xE2\\x80\\xA9"},
        {"right-to-left override", "\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
        {"bidi isolate", "\xE2\x81\xA6", "\\xE2\\x81\\xA6"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"truncated sequence at the end", "ok\xE2\x82", "ok\\xE2\\x82"},
        {"lead byte followed by ASCII", "\xC3" "A", "\\xC3" "A"},
        {"lone continuation byte", "\x80", "\\x80"},
        {"mixed", "\x01Gr\xC3\xBC\xC3\x9F" "e\xE9", "\\x01Gr\xC3\xBC\xC3\x9F" "e\\xE9"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        EXPECT_EQ(ShowBytes(Case.Bytes), Case.Shown);
    }
}

}  // namespace
}  // namespace kerrowan
