// A first-in, first-out queue of many small items, kept in chunks of a
// fixed count: each item costs its own size and no more (a std::deque of
// 112-byte items spends an eighth on rounding its blocks), what is taken
// from the front is let go a chunk at a time, and any item is reached by
// its place. Items are default-constructible and movable.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>

namespace kerrowan {

template <typename T, size_t ChunkItems = 1024>
class TChunkedQueue {
public:
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    T& operator[](size_t Index) { return At(Index); }
    const T& operator[](size_t Index) const { return At(Index); }
    T& front() { return At(0); }
    const T& front() const { return At(0); }
    T& back() { return At(Count - 1); }
    const T& back() const { return At(Count - 1); }

    void push_back(T Item) {
        if (Chunks.empty() || First + Count == Chunks.size() * ChunkItems) Chunks.push_back(std::make_unique<T[]>(ChunkItems));
        At(Count) = std::move(Item);
        ++Count;
    }
    void pop_front() {
        // What the item held goes now; its chunk once every item in it went.
        At(0) = T{};
        --Count;
        if (++First == ChunkItems || Count == 0) {
            Chunks.pop_front();
            First = Count == 0 ? 0 : First - ChunkItems;
            if (Count == 0) Chunks.clear();
        }
    }
    // The bytes it takes beside what its items hold elsewhere.
    size_t Bytes() const { return Chunks.size() * (ChunkItems * sizeof(T) + sizeof(void*)); }

    // A place in the queue, for the standard algorithms.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const TChunkedQueue* Queue, size_t Index) : Queue(Queue), Index(Index) {}
        reference operator*() const { return (*Queue)[Index]; }
        pointer operator->() const { return &(*Queue)[Index]; }
        reference operator[](difference_type Ahead) const { return (*Queue)[Index + static_cast<size_t>(Ahead)]; }
        const_iterator& operator++() { return ++Index, *this; }
        const_iterator operator++(int) { return {Queue, Index++}; }
        const_iterator& operator--() { return --Index, *this; }
        const_iterator& operator+=(difference_type Ahead) { return Index += static_cast<size_t>(Ahead), *this; }
        const_iterator& operator-=(difference_type Back) { return Index -= static_cast<size_t>(Back), *this; }
        const_iterator operator+(difference_type Ahead) const { return {Queue, Index + static_cast<size_t>(Ahead)}; }
        const_iterator operator-(difference_type Back) const { return {Queue, Index - static_cast<size_t>(Back)}; }
        difference_type operator-(const const_iterator& Other) const {
            return static_cast<difference_type>(Index) - static_cast<difference_type>(Other.Index);
        }
        bool operator==(const const_iterator& Other) const { return Index == Other.Index; }
        auto operator<=>(const const_iterator& Other) const { return Index <=> Other.Index; }

    private:
        const TChunkedQueue* Queue = nullptr;
        size_t Index = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count}; }

private:
    T& At(size_t Index) const {
        const size_t Place = First + Index;
        return Chunks[Place / ChunkItems][Place % ChunkItems];
    }

    std::deque<std::unique_ptr<T[]>> Chunks;
    size_t First = 0;  // the front item's place in the first chunk
    size_t Count = 0;
};

}  // namespace kerrowan
