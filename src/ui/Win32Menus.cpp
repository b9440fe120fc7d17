#include "ui/Win32Menus.h"

#include "ui/Win32Text.h"

namespace kerrowan {
namespace {

// Above any identifier a caller gives its own items.
constexpr UINT ItemsFrom = 0x1000;

}  // namespace

void AppendMenuItems(HMENU Menu, const std::vector<TMenuItem>& Items, UINT FirstId) {
    for (size_t Index = 0; Index < Items.size(); ++Index) {
        const TMenuItem& Item = Items[Index];
        if (Item.Separator()) {
            AppendMenuW(Menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string Text = Item.Text;
        if (Item.Key != 0) Text += "\t" + KeyWords(Item.Key);
        AppendMenuW(Menu, MF_STRING, FirstId + static_cast<UINT>(Index), Widen(Text).c_str());
    }
}

std::optional<TCommand> TrackMenu(HMENU Menu, HWND Owner, POINT At, const std::vector<TMenuItem>& Items, UINT& Other) {
    AppendMenuItems(Menu, Items, ItemsFrom);
    const UINT Chosen = static_cast<UINT>(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, At.x, At.y, 0, Owner, nullptr));
    Other = 0;
    if (Chosen >= ItemsFrom && Chosen - ItemsFrom < Items.size()) return Items[Chosen - ItemsFrom].Command;
    Other = Chosen;
    return std::nullopt;
}

}  // namespace kerrowan
