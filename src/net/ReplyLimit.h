// How many answers this program sends: token buckets, one for all senders
// and one for each sender's address, so that no sender (whose source
// address may be forged, to aim the answers at someone else) can make it
// flood another host. What is refused is counted by the caller and said.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kerrowan {

class TReplyLimit {
public:
    using TClock = std::chrono::steady_clock;

    // Answers a second, to one address and in all; each may come at once up
    // to its rate, then no faster than it.
    static constexpr double PerAddress = 50;
    static constexpr double InAll = 200;
    // How many addresses' buckets are kept at most. Only an address that got
    // an answer has one, and a bucket full again is the same as none, so at
    // most about twice InAll are ever in use.
    static constexpr size_t MaxAddresses = 1024;

    // Whether an answer may go to Address now; takes its token when it may.
    bool Allow(const std::string& Address, TClock::time_point Now = TClock::now());
    size_t Addresses() const;

    // The one every receiver of this program answers through.
    static TReplyLimit& Shared();

private:
    struct TBucket {
        double Tokens = 0;
        TClock::time_point Filled;
    };
    static void Refill(TBucket& Bucket, double Rate, TClock::time_point Now);
    void ForgetFull(TClock::time_point Now);

    mutable std::mutex Lock;
    TBucket All{InAll, TClock::time_point{}};
    bool Started = false;
    std::unordered_map<std::string, TBucket> Buckets;
};

}  // namespace kerrowan
