#pragma once
// The menus as data: the GUI builds its menu bar from them, the CLI takes command names from them.
#include <string>
#include <vector>

struct CMenuItem {
    int nId = 0;               // 0 with empty text: a separator; 0 with children: a submenu
    std::string strText;       // with "&" mnemonics and "\t" shortcut hints, as shown
    std::vector<CMenuItem> children;
    bool bGreyed = false;      // shown but never enabled (the recent-file placeholder)
};

// Menu 128, the main menu: one CMenuItem per top-level popup.
const std::vector<CMenuItem>& MainMenu();
// Menu 115, the formula drop-down; menu 135, the resolution drop-down.
const CMenuItem& FormulaMenu();
const CMenuItem& ResolutionMenu();

// The text of the main-menu item with this id ("" if none), and the same without "&" and hints.
std::string MenuTextOf(int nId);
std::string PlainMenuTextOf(int nId);
// Where the item sits, e.g. "Pre-Processing > Fliping > Horizontally" ("" if nowhere).
std::string MenuPathOf(int nId);
