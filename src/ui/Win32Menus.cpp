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
        const UINT Flags = MF_STRING | (Item.Enabled ? 0 : MF_GRAYED) | (Item.Checked ? MF_CHECKED : 0);
        AppendMenuW(Menu, Flags, FirstId + static_cast<UINT>(Index), Widen(Text).c_str());
    }
}

HMENU MakeMenuBar(const std::vector<TMenu>& Menus) {
    HMENU Bar = CreateMenu();
    for (size_t Index = 0; Index < Menus.size(); ++Index) {
        HMENU Popup = CreatePopupMenu();
        AppendMenuItems(Popup, Menus[Index].Items, MenuBarFrom + static_cast<UINT>(Index) * MenuBarStep);
        AppendMenuW(Bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup), Widen(Menus[Index].Title).c_str());
    }
    return Bar;
}

bool RefillMenuBar(HMENU Bar, HMENU Menu, const std::vector<TMenu>& Menus) {
    for (size_t Index = 0; Index < Menus.size(); ++Index) {
        if (GetSubMenu(Bar, static_cast<int>(Index)) != Menu) continue;
        while (GetMenuItemCount(Menu) > 0) DeleteMenu(Menu, 0, MF_BYPOSITION);
        AppendMenuItems(Menu, Menus[Index].Items, MenuBarFrom + static_cast<UINT>(Index) * MenuBarStep);
        return true;
    }
    return false;
}

std::optional<TCommand> MenuBarCommand(UINT Id, const std::vector<TMenu>& Menus) {
    if (Id < MenuBarFrom) return std::nullopt;
    const size_t Menu = (Id - MenuBarFrom) / MenuBarStep, Item = (Id - MenuBarFrom) % MenuBarStep;
    if (Menu >= Menus.size() || Item >= Menus[Menu].Items.size()) return std::nullopt;
    return Menus[Menu].Items[Item].Command;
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
