// A keyed hash of bytes, 128 bits of SipHash-2-4 (Aumasson and Bernstein)
// under a key drawn once per process: what a sender sends cannot be made to
// meet another's hash, so a hash can stand for bytes too long to keep.
#pragma once

#include <cstdint>
#include <string_view>

namespace kerrowan {

struct TKeyedHash {
    uint64_t Low = 0;
    uint64_t High = 0;
    bool operator==(const TKeyedHash&) const = default;
};

// The hash of Bytes under this process's key.
TKeyedHash KeyedHash(std::string_view Bytes);
// The same under a key of the caller's, for the published test vectors.
TKeyedHash KeyedHash(std::string_view Bytes, uint64_t Key0, uint64_t Key1);

}  // namespace kerrowan
