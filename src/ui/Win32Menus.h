// The window logic's menus (desk/Commands.h) as the Windows API draws them.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "desk/Commands.h"

namespace kerrowan {

// Appends Items to Menu, item i with the identifier FirstId + i, each with
// its key beside it.
void AppendMenuItems(HMENU Menu, const std::vector<TMenuItem>& Items, UINT FirstId);

// Items, after what Menu already holds, shown at At (screen coordinates)
// for Owner: the command chosen among Items, if one was; what Menu held
// before them is the caller's, returned as its identifier in Other.
std::optional<TCommand> TrackMenu(HMENU Menu, HWND Owner, POINT At, const std::vector<TMenuItem>& Items, UINT& Other);

inline COLORREF ColourFor(TColourRole Role) {
    const TRgb Colour = ColourOf(Role);
    return RGB(Colour.Red, Colour.Green, Colour.Blue);
}

}  // namespace kerrowan
