// Where the window goes on the screen, for every front end: its designed
// place and outer size, moved just enough to be wholly on the screen it
// opens on when the designed place does not fit there.
#pragma once

#include <algorithm>

namespace kerrowan {

struct TPlace {
    int Left;
    int Top;
    bool operator==(const TPlace&) const = default;
};

inline constexpr TPlace DesignedPlace{192, 107};
inline constexpr int DesignedWidth = 544;
inline constexpr int DesignedHeight = 375;

// A window of Width x Height at Wanted, moved as little as possible to lie
// wholly inside the screen's work area; when it cannot fit, its top left
// (title bar and first controls) stays on the screen.
constexpr TPlace PlaceOnScreen(TPlace Wanted, int Width, int Height, int ScreenLeft, int ScreenTop, int ScreenWidth,
                               int ScreenHeight) {
    return {std::max(std::min(Wanted.Left, ScreenLeft + ScreenWidth - Width), ScreenLeft),
            std::max(std::min(Wanted.Top, ScreenTop + ScreenHeight - Height), ScreenTop)};
}

}  // namespace kerrowan
