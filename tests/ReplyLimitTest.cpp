// No sender can make this program flood another: answers go at most at a
// rate to one address and in all, on a clock the test sets, and the table
// of addresses stays bounded whatever the senders claim to be.
#include <gtest/gtest.h>

#include "net/ReplyLimit.h"

namespace kerrowan {
namespace {

using TClock = TReplyLimit::TClock;
using std::chrono::milliseconds;

int Allowed(TReplyLimit& Limit, const std::string& Address, int Asked, TClock::time_point Now) {
    int Count = 0;
    for (int Ask = 0; Ask < Asked; ++Ask) Count += Limit.Allow(Address, Now) ? 1 : 0;
    return Count;
}

TEST(ReplyLimit, OneAddressGetsItsRateAndNoMore) {
    TReplyLimit Limit;
    const TClock::time_point Start{};
    EXPECT_EQ(Allowed(Limit, "192.0.2.1", 1000, Start), 50) << "the first second's worth at once";
    EXPECT_EQ(Allowed(Limit, "192.0.2.1", 1000, Start + milliseconds(100)), 5) << "then a tenth of a second's worth";
    EXPECT_EQ(Allowed(Limit, "192.0.2.2", 1000, Start + milliseconds(100)), 50) << "another address has its own";
    EXPECT_EQ(Allowed(Limit, "192.0.2.1", 1000, Start + milliseconds(10100)), 50) << "refilled, never beyond a second's";
}

TEST(ReplyLimit, AllAddressesTogetherGetTheOverallRate) {
    TReplyLimit Limit;
    const TClock::time_point Start{};
    int Count = 0;
    for (int Address = 0; Address < 1000; ++Address)
        Count += Allowed(Limit, "10.0.0." + std::to_string(Address), 1, Start);
    EXPECT_EQ(Count, 200);
    EXPECT_FALSE(Limit.Allow("10.9.9.9", Start)) << "a new address waits too";
    EXPECT_TRUE(Limit.Allow("10.9.9.9", Start + milliseconds(10)));
}

// Forged source addresses by the hundred thousand, each asking once: the
// table holds only those answered within the last second.
TEST(ReplyLimit, ForgedAddressesCannotGrowTheTable) {
    TReplyLimit Limit;
    TClock::time_point Now{};
    uint64_t Answered = 0;
    for (int Sent = 0; Sent < 200000; ++Sent) {
        Now += std::chrono::microseconds(50);  // 20,000 a second
        Answered += Limit.Allow(std::to_string(Sent) + ".example", Now) ? 1 : 0;
        ASSERT_LE(Limit.Addresses(), TReplyLimit::MaxAddresses);
    }
    // 10 s at 200 a second, and the first second's at once.
    EXPECT_LE(Answered, 2200u);
    EXPECT_GE(Answered, 1900u);
}

}  // namespace
}  // namespace kerrowan
