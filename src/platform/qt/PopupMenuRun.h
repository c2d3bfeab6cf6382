#pragma once
// Pop-up menus run through RunPopupMenu, so that a test can look at the menu and choose an item
// instead of a user.
#include <QAction>
#include <QMenu>
#include <QPoint>

#include <functional>

// Shows the menu at the global position and returns the chosen action (nullptr when dismissed).
QAction* RunPopupMenu(QMenu& menu, const QPoint& globalPos);

using PopupMenuHook = std::function<QAction*(QMenu&, const QPoint&)>;
// Installs a hook and returns the previous one; an empty hook restores QMenu::exec.
PopupMenuHook SetPopupMenuHook(PopupMenuHook hook);
