// Bytes kept first in, first out, in chunks of a mebibyte: each run of
// bytes put in costs its own length (no allocation of its own, nor the
// allocator's rounding), and a chunk goes once every run in it is let go.
// A run is never split across chunks: at most 64 KiB, as any datagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>

namespace kerrowan {

class TByteRing {
public:
    static constexpr size_t ChunkBytes = size_t{1} << 20;
    static constexpr size_t MostRun = size_t{1} << 16;

    // Keeps Bytes (at most MostRun of them); where they stand.
    uint64_t Put(std::string_view Bytes) {
        if (Bytes.size() > MostRun) Bytes = Bytes.substr(0, MostRun);
        if (Chunks.empty() || End % ChunkBytes + Bytes.size() > ChunkBytes || End % ChunkBytes == 0) {
            // A fresh chunk: where the last one ends, or at the start.
            if (!Chunks.empty() && End % ChunkBytes != 0) End = (End / ChunkBytes + 1) * ChunkBytes;
            if (Chunks.empty()) FirstChunk = End / ChunkBytes;
            Chunks.push_back(std::unique_ptr<char[]>(new char[ChunkBytes]));
        }
        const uint64_t At = End;
        if (!Bytes.empty()) std::memcpy(Chunk(At) + At % ChunkBytes, Bytes.data(), Bytes.size());
        End += Bytes.size();
        return At;
    }
    std::string_view At(uint64_t Place, size_t Length) const { return {Chunk(Place) + Place % ChunkBytes, Length}; }
    // Every run before Place is let go: the chunks that held only those go.
    void LetGoBefore(uint64_t Place) {
        while (!Chunks.empty() && (FirstChunk + 1) * ChunkBytes <= Place) {
            Chunks.pop_front();
            ++FirstChunk;
        }
    }
    size_t Bytes() const { return Chunks.size() * ChunkBytes; }

private:
    char* Chunk(uint64_t Place) const { return Chunks[static_cast<size_t>(Place / ChunkBytes - FirstChunk)].get(); }

    std::deque<std::unique_ptr<char[]>> Chunks;
    uint64_t FirstChunk = 0;  // the first chunk's number, counting from where the ring began
    uint64_t End = 0;         // where the next run goes
};

}  // namespace kerrowan
