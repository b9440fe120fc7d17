// Where the window goes on the screen, for every front end: its designed
// place and outer size, moved just enough to be wholly on the screen it
// opens on when the designed place does not fit there; and where the
// buttons below the record go as the window grows or shrinks.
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

// The window's outer place and size once the list opens or closes beside
// the record: Growth wider or narrower; as it opens, at least LeastHeight
// tall (as tall as its screen at most), so that the list shows more than a
// few rows, and moved as little as it must to stay wholly on its screen's
// work area; as it closes, left where it is and as tall as it was, which
// keeps it on its screen.
struct TListedWindow {
    TPlace Place;
    int Width;
    int Height;
    bool operator==(const TListedWindow&) const = default;
};
constexpr TListedWindow PlaceWithList(bool Open, TPlace Frame, int FrameWidth, int FrameHeight, int Growth,
                                      int LeastHeight, int ScreenLeft, int ScreenTop, int ScreenWidth,
                                      int ScreenHeight) {
    if (!Open) return {Frame, FrameWidth - Growth, FrameHeight};
    const int Width = FrameWidth + Growth;
    const int Height = std::max(FrameHeight, std::min(LeastHeight, ScreenHeight));
    return {PlaceOnScreen(Frame, Width, Height, ScreenLeft, ScreenTop, ScreenWidth, ScreenHeight), Width, Height};
}

// The row of buttons below the record, in designed pixels (96 per inch):
// "SNMPv3 users..." and "Keep listening" from the left, "Save..." and
// "Clear" from the right edge of the record, and "Receive" centred below the
// record as designed, moved only as far as it must to stay between them.
struct TButtonRow {
    int Users;
    int Keep;
    int Receive;
    int Save;
    int Clear;
};

inline constexpr int RowTop = 272;
inline constexpr int RowHeight = 25;
inline constexpr int WideButton = 100;  // SNMPv3 users..., Keep listening
inline constexpr int Button = 75;       // Receive, Save..., Clear
inline constexpr int ButtonGap = 4;
inline constexpr int DesignedReceive = 224;
inline constexpr int DesignedRecordRight = 521;

// The row for a client area Grown pixels wider than designed (less when negative).
constexpr TButtonRow LayButtonRow(int Grown) {
    const int Clear = DesignedRecordRight + Grown - Button;
    const int Save = Clear - ButtonGap - Button;
    const int Keep = 8 + WideButton + ButtonGap;
    const int Receive = std::min(std::max(DesignedReceive + Grown / 2, Keep + WideButton + ButtonGap),
                                 Save - ButtonGap - Button);
    return {8, Keep, Receive, Save, Clear};
}

// How much narrower than designed the client area may become, every button
// of the row still apart from the others.
inline constexpr int MostNarrowing = 70;
// How much shorter than designed: a few rows of the record stay in view.
inline constexpr int MostShortening = 150;

// A control's place in the client area, in designed pixels.
struct TRect {
    int Left;
    int Top;
    int Width;
    int Height;
    bool operator==(const TRect&) const = default;
};

// Where the record and each button (in TButton's order: Receive, Keep
// listening, Save, Clear, SNMPv3 users) go in a client area GrownX and
// GrownY designed pixels larger than designed (less when negative): the
// record grows with the window, and the buttons keep their distance from
// the bottom, in the row LayButtonRow gives. Below them, the filter of the
// list of datagrams: its label, its field and "Fold repeats". With the list
// open, the record keeps its designed width and the list beside it takes
// what the window grew.
struct TWindowLayout {
    TRect Record;
    TRect Buttons[5];
    TRect FilterLabel;
    TRect Filter;
    TRect Fold;
    TRect List;  // zero wide when the list is closed
};

inline constexpr TRect DesignedRecord{8, 8, 513, 209};
// How much wider the window grows when the list opens beside the record:
// the designed window and the list fit a screen 1024 pixels wide.
inline constexpr int ListWidth = 460;
// The window's outer height, at least, with the list open.
inline constexpr int ListedHeight = 600;
inline constexpr int FilterHeight = 21;

constexpr TWindowLayout LayWindow(int GrownX, int GrownY, bool ListOpen = false) {
    const int RecordGrowX = ListOpen ? 0 : GrownX;
    const TButtonRow Row = LayButtonRow(RecordGrowX);
    const int Top = RowTop + GrownY;
    const int Right = DesignedRecord.Left + DesignedRecord.Width + RecordGrowX;
    const int FilterTop = Top + RowHeight + 8;
    constexpr int FoldWidth = 104;
    return {{DesignedRecord.Left, DesignedRecord.Top, DesignedRecord.Width + RecordGrowX, DesignedRecord.Height + GrownY},
            {{Row.Receive, Top, Button, RowHeight},
             {Row.Keep, Top, WideButton, RowHeight},
             {Row.Save, Top, Button, RowHeight},
             {Row.Clear, Top, Button, RowHeight},
             {Row.Users, Top, WideButton, RowHeight}},
            {8, FilterTop + 3, 40, FilterHeight - 4},
            {52, FilterTop, Right - 52 - FoldWidth - ButtonGap, FilterHeight},
            {Right - FoldWidth, FilterTop, FoldWidth, FilterHeight},
            {Right + 8, DesignedRecord.Top, ListOpen ? std::max(GrownX - 16, 0) : 0, FilterTop + FilterHeight - DesignedRecord.Top}};
}

}  // namespace kerrowan
