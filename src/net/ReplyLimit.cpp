/*
 * Decides whether one more answer may go out: Allow tops up the shared bucket and the address's
 * own for the time passed, then takes a token from both or from neither, all under Lock.
 */
#include "net/ReplyLimit.h"

#include <algorithm>

namespace kerrowan {

void TReplyLimit::Refill(TBucket& Bucket, double Rate, TClock::time_point Now) {
    // Callers can read Now before they wait for the lock, so an earlier time may arrive late; it
    // adds nothing.
    if (Now <= Bucket.Filled) return;
    const double Seconds = std::chrono::duration<double>(Now - Bucket.Filled).count();
    // At Rate 50, 10 tokens and 0.2 seconds give 20; a long pause stops at 50.
    Bucket.Tokens = std::min(Rate, Bucket.Tokens + Seconds * Rate);
    Bucket.Filled = Now;
}

void TReplyLimit::ForgetFull(TClock::time_point Now) {
    for (auto At = Buckets.begin(); At != Buckets.end();) {
        // Without this, an idle address's bucket would still look spent and never be dropped.
        Refill(At->second, PerAddress, Now);
        At = At->second.Tokens >= PerAddress ? Buckets.erase(At) : std::next(At);
    }
}

bool TReplyLimit::Allow(const std::string& Address, TClock::time_point Now) {
    const std::lock_guard<std::mutex> Held(Lock);
    if (!Started) {
        All.Filled = Now;
        Started = true;
    }
    Refill(All, InAll, Now);
    auto Found = Buckets.find(Address);
    if (Found != Buckets.end()) Refill(Found->second, PerAddress, Now);
    // Tested before anything is taken or added, so a refusal costs no token and a new address no
    // entry.
    if ((Found != Buckets.end() && Found->second.Tokens < 1) || All.Tokens < 1) return false;
    if (Found == Buckets.end()) {
        if (Buckets.size() >= MaxAddresses) ForgetFull(Now);
        // Every bucket still in use got a token within the last second, and
        // no more than InAll did: the table cannot be full of them.
        if (Buckets.size() >= MaxAddresses) return false;
        Found = Buckets.emplace(Address, TBucket{PerAddress, Now}).first;
    }
    Found->second.Tokens -= 1;
    All.Tokens -= 1;
    return true;
}

size_t TReplyLimit::Addresses() const {
    const std::lock_guard<std::mutex> Held(Lock);
    return Buckets.size();
}

TReplyLimit& TReplyLimit::Shared() {
    static TReplyLimit Limit;
    return Limit;
}

}  // namespace kerrowan
