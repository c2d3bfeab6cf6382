/*
 * Shows a menu through QMenu::exec unless a hook is installed, in which case the hook's answer is
 * returned and the menu is not executed here.
 */
#include "platform/qt/PopupMenuRun.h"

#include <utility>

namespace {
PopupMenuHook& CurrentHook()
{
    static PopupMenuHook hook;
    return hook;
}
} // namespace

QAction* RunPopupMenu(QMenu& menu, const QPoint& globalPos)
{
    if (const PopupMenuHook& hook = CurrentHook())
        return hook(menu, globalPos);
    return menu.exec(globalPos);
}

PopupMenuHook SetPopupMenuHook(PopupMenuHook hook)
{
    PopupMenuHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}
