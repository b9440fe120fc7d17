#include "ui/Menus.h"

#include <QMenu>

namespace kerrowan {

QKeySequence CtrlKey(char Key) { return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (Key - 'A'))); }

void AddMenuItems(QMenu& Menu, const std::vector<TMenuItem>& Items, const std::function<void(TCommand)>& Chosen) {
    for (const TMenuItem& Item : Items) {
        if (Item.Separator()) {
            Menu.addSeparator();
            continue;
        }
        QAction* Action = Menu.addAction(QString::fromUtf8(Item.Text), [Chosen, Command = Item.Command] { Chosen(Command); });
        // Shown beside it; the window's own shortcut is what acts on the
        // key, so that the menu bar's actions, always there, never make it
        // ambiguous.
        if (Item.Key != 0) {
            Action->setShortcut(CtrlKey(Item.Key));
            Action->setShortcutContext(Qt::WidgetShortcut);
        }
        Action->setEnabled(Item.Enabled);
        if (Item.Checked) {
            Action->setCheckable(true);
            Action->setChecked(true);
        }
    }
}

QColor ColourFor(TColourRole Role) {
    const TRgb Colour = ColourOf(Role);
    return QColor(Colour.Red, Colour.Green, Colour.Blue);
}

}  // namespace kerrowan
