#include "base/KeyedHash.h"

#include <random>

namespace kerrowan {
namespace {

constexpr uint64_t Rotated(uint64_t Value, int Bits) { return (Value << Bits) | (Value >> (64 - Bits)); }

struct TState {
    uint64_t V0, V1, V2, V3;

    void Round() {
        V0 += V1;
        V1 = Rotated(V1, 13);
        V1 ^= V0;
        V0 = Rotated(V0, 32);
        V2 += V3;
        V3 = Rotated(V3, 16);
        V3 ^= V2;
        V0 += V3;
        V3 = Rotated(V3, 21);
        V3 ^= V0;
        V2 += V1;
        V1 = Rotated(V1, 17);
        V1 ^= V2;
        V2 = Rotated(V2, 32);
    }
    void Take(uint64_t Word) {
        V3 ^= Word;
        Round();
        Round();
        V0 ^= Word;
    }
    uint64_t Finish() {
        for (int Count = 0; Count < 4; ++Count) Round();
        return V0 ^ V1 ^ V2 ^ V3;
    }
};

uint64_t Little64(const char* Bytes, size_t Count) {
    uint64_t Word = 0;
    for (size_t Index = 0; Index < Count; ++Index) Word |= uint64_t{static_cast<uint8_t>(Bytes[Index])} << (8 * Index);
    return Word;
}

}  // namespace

TKeyedHash KeyedHash(std::string_view Bytes, uint64_t Key0, uint64_t Key1) {
    TState State{Key0 ^ 0x736f6d6570736575ULL, Key1 ^ 0x646f72616e646f6dULL ^ 0xee, Key0 ^ 0x6c7967656e657261ULL,
                 Key1 ^ 0x7465646279746573ULL};
    const size_t Whole = Bytes.size() / 8 * 8;
    for (size_t At = 0; At < Whole; At += 8) State.Take(Little64(Bytes.data() + At, 8));
    State.Take(Little64(Bytes.data() + Whole, Bytes.size() - Whole) | (uint64_t{Bytes.size() & 0xFF} << 56));
    TKeyedHash Hash;
    State.V2 ^= 0xee;
    Hash.Low = State.Finish();
    State.V1 ^= 0xdd;
    Hash.High = State.Finish();
    return Hash;
}

TKeyedHash KeyedHash(std::string_view Bytes) {
    static const uint64_t* const Key = [] {
        static uint64_t Drawn[2];
        std::random_device Source;
        for (uint64_t& Part : Drawn) Part = (uint64_t{Source()} << 32) ^ Source();
        return Drawn;
    }();
    return KeyedHash(Bytes, Key[0], Key[1]);
}

}  // namespace kerrowan
