// The window logic's menus (desk/Commands.h) as Qt draws them.
#pragma once

#include <QColor>
#include <QKeySequence>
#include <functional>
#include <vector>

#include "desk/Commands.h"

class QMenu;

namespace kerrowan {

// Adds Items to Menu, each calling Chosen with its command.
void AddMenuItems(QMenu& Menu, const std::vector<TMenuItem>& Items, const std::function<void(TCommand)>& Chosen);

// Ctrl and Key (a capital letter).
QKeySequence CtrlKey(char Key);

QColor ColourFor(TColourRole Role);

}  // namespace kerrowan
