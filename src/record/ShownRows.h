// The rows a window draws of the list of datagrams, followed as the list
// changes, each made once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "record/DatagramList.h"

namespace kerrowan {

// The rows a window shows of a list, followed as the list changes: how many
// it has told its view of, and the rows it drew lately, each made once
// (a window asks for a row every time it paints one of its cells).
class TShownRows {
public:
    explicit TShownRows(const TDatagramList& List) : List(List) {}

    // What changed since the window last took it in: every row made afresh
    // (a new filter, a clear), or rows that left at the start (Gone of
    // them: their datagrams let go) and rows that came at the end (Moved);
    // and whether the rows shown must be drawn again though none came or
    // went (a fold's count).
    struct TChange {
        enum class TKind : uint8_t { None, Afresh, Moved } Kind = TKind::None;
        size_t Gone = 0;
        size_t Rows = 0;  // the rows once it is taken in
        bool Redraw = false;
        // What the list said when it was looked at.
        uint64_t ResetsNow = 0, GoneNow = 0, ChangesNow = 0;
    };
    TChange Look() const;
    // Takes in the rows that left at the start, before those that came.
    void Drop(const TChange& Change);
    // Takes Change in: the rows now, the rows made forgotten where they may
    // have changed.
    void Take(const TChange& Change);

    size_t Rows() const { return Count; }
    // Row Index, made when first asked for; null past the end.
    const TDatagramRow* At(size_t Index);

private:
    static constexpr size_t MostMade = 512;
    const TDatagramList& List;
    size_t Count = 0;
    uint64_t Resets = 0;
    uint64_t GoneSeen = 0;
    uint64_t ChangesSeen = 0;
    std::map<size_t, TDatagramRow> Made;
};

}  // namespace kerrowan
