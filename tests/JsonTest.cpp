// One JSON object a line: no value can end the line, pass for a field or
// carry bytes that are not UTF-8; and the time every record carries.
#include <gtest/gtest.h>

#include "show/Json.h"
#include "show/JsonLines.h"

namespace kerrowan {
namespace {

TEST(JsonLine, ValuesAreEscapedSoThatNoneEndsTheLineOrPassesForAField) {
    const struct {
        const char* Reason;
        // A std::string, not a char pointer, because a value may hold a NUL: the control case is
        // six bytes long, with the NUL as its fifth.
        std::string Value;
        std::string Written;
    } Cases[] = {
        {"plain text as it is", "core-1", "\"core-1\""},
        {"a quote and a backslash escaped", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"a quote that would close the string and open a field", "x\",\"type\":\"stats", "\"x\\\",\\\"type\\\":\\\"stats\""},
        {"line ends escaped", "a\nb\rc", "\"a\\nb\\rc\""},
        {"other controls as \\u00XX", std::string("\x1b[2J\x00\x7f", 6), "\"\\u001b[2J\\u0000\\u007f\""},
        {"the line separator, which some readers break at", "a\xE2\x80\xA8" "b", "\"a\\u2028b\""},
        {"valid UTF-8 as it is", "caf\xC3\xA9 \xF0\x9F\x93\xA1", "\"caf\xC3\xA9 \xF0\x9F\x93\xA1\""},
        {"a lone continuation byte", "a\x80" "b", "\"a\\ufffdb\""},
        {"an overlong form", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"a surrogate in UTF-8", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"a sequence cut at the end", "ok\xE2\x82", "\"ok\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TJsonLine Line;
        Line.Text("v", Case.Value);
        EXPECT_EQ(std::move(Line).Finish(), "{\"v\":" + Case.Written + "}\n");
    }
}

TEST(JsonLine, MembersNestAndCloseInOrder) {
    TJsonLine Line;
    // UINT64_MAX must come out digit for digit, which neither a signed 64-bit integer nor a double
    // could hold.
    Line.Number("a", -5).Unsigned("b", UINT64_MAX).Object("c").Bool("d", true).Null("e").End();
    // Inside an array the key is empty and is not written. The first End closes the object, the
    // second the array, so "h\"" is a member of the record again, and its key is escaped as a
    // value is.
    Line.Array("f").Text("", "x").Object("").Number("g", 1).End().End().Text("h\"", "i");
    EXPECT_EQ(std::move(Line).Finish(),
              "{\"a\":-5,\"b\":18446744073709551615,\"c\":{\"d\":true,\"e\":null},\"f\":[\"x\",{\"g\":1}],\"h\\\"\":\"i\"}\n");
    // One End too many never closes the record itself early.
    TJsonLine Closed;
    Closed.End().Text("a", "b");
    EXPECT_EQ(std::move(Closed).Finish(), "{\"a\":\"b\"}\n");
}

TEST(JsonLine, TimeIsRfc3339InUtcToTheMillisecond) {
    using namespace std::chrono;
    EXPECT_EQ(Rfc3339(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(Rfc3339(system_clock::time_point{milliseconds(1798979600123)}), "2027-01-03T12:33:20.123Z");
    EXPECT_EQ(Rfc3339(system_clock::time_point{milliseconds(4102444799999)}), "2099-12-31T23:59:59.999Z")
        << "past 2038, where a 32-bit time_t ends";
    EXPECT_EQ(Rfc3339(system_clock::time_point{milliseconds(951782400000)}), "2000-02-29T00:00:00.000Z") << "a leap day";
    // Seconds must be rounded down, not toward zero: -1 ms is second -1 plus 999 ms, where
    // truncation would leave second 0 and a negative fraction.
    EXPECT_EQ(Rfc3339(system_clock::time_point{milliseconds(-1)}), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace kerrowan
