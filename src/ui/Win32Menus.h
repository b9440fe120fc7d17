// The window logic's menus (desk/Commands.h) as the Windows API draws them.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "desk/Commands.h"

namespace kerrowan {

// Appends Items to Menu, item i with the identifier FirstId + i, each with
// its key beside it, greyed or checked as it says.
void AppendMenuItems(HMENU Menu, const std::vector<TMenuItem>& Items, UINT FirstId);

// The window logic's menu bar, menu m's item i with the identifier
// MenuBarFrom + m * MenuBarStep + i; drawn afresh as each menu opens.
inline constexpr UINT MenuBarFrom = 0x2000;
inline constexpr UINT MenuBarStep = 0x40;
HMENU MakeMenuBar(const std::vector<TMenu>& Bar);
// Menu, one of the bar's, filled again from Bar; false when it is none of them.
bool RefillMenuBar(HMENU Bar, HMENU Menu, const std::vector<TMenu>& Menus);
// The command of a menu bar's identifier, if it is one.
std::optional<TCommand> MenuBarCommand(UINT Id, const std::vector<TMenu>& Menus);

// Items, after what Menu already holds, shown at At (screen coordinates)
// for Owner: the command chosen among Items, if one was; what Menu held
// before them is the caller's, returned as its identifier in Other.
std::optional<TCommand> TrackMenu(HMENU Menu, HWND Owner, POINT At, const std::vector<TMenuItem>& Items, UINT& Other);

inline COLORREF ColourFor(TColourRole Role) {
    const TRgb Colour = ColourOf(Role);
    return RGB(Colour.Red, Colour.Green, Colour.Blue);
}

}  // namespace kerrowan
