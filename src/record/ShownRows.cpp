/*
 * Follows a list by comparing its counters with those last taken in. Look only works out the
 * difference; Drop takes off the rows gone from the start, and Take then stores the new state,
 * both from the same TChange.
 */
#include "record/ShownRows.h"

#include <algorithm>

namespace kerrowan {

TShownRows::TChange TShownRows::Look() const {
    TChange Change;
    Change.Rows = List.Rows();
    Change.ResetsNow = List.Resets();
    Change.GoneNow = List.Gone();
    Change.ChangesNow = List.Changes();
    const uint64_t Gone = Change.GoneNow - GoneSeen;
    // With 10 rows shown, 3 gone and 12 now, 7 stay and 5 came: Moved. Testing Gone against Count
    // first keeps the subtraction from wrapping.
    if (Change.ResetsNow != Resets || Gone > Count || Change.Rows < Count - Gone) {
        Change.Kind = TChange::TKind::Afresh;
    } else if (Gone > 0 || Change.Rows > Count) {
        Change.Kind = TChange::TKind::Moved;
        Change.Gone = static_cast<size_t>(Gone);
    }
    // A folded row's count and rate go on as its repeats come.
    Change.Redraw = Change.Kind == TChange::TKind::None && Count > 0 && Change.ChangesNow != ChangesSeen;
    return Change;
}

void TShownRows::Drop(const TChange& Change) {
    if (Change.Kind != TChange::TKind::Moved || Change.Gone == 0) return;
    Count -= std::min(Count, Change.Gone);
    GoneSeen += Change.Gone;
    // Made is keyed by index, and each index shifts when leading rows go.
    Made.clear();
}

void TShownRows::Take(const TChange& Change) {
    if (Change.Kind == TChange::TKind::Afresh || Change.Redraw || Change.GoneNow != GoneSeen) Made.clear();
    Resets = Change.ResetsNow;
    GoneSeen = Change.GoneNow;
    ChangesSeen = Change.ChangesNow;
    Count = Change.Rows;
}

const TDatagramRow* TShownRows::At(size_t Index) {
    if (Index >= Count) return nullptr;
    if (auto Found = Made.find(Index); Found != Made.end()) return &Found->second;
    TDatagramRow Fresh;
    if (!List.Row(Index, Fresh)) return nullptr;
    // Ends every pointer At gave out before.
    if (Made.size() >= MostMade) Made.clear();
    return &Made.emplace(Index, std::move(Fresh)).first->second;
}

}  // namespace kerrowan
