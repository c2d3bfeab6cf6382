#pragma once
// The string table: status-bar prompts (before "\n") and tooltips (after it), and the program's
// fixed texts.
#include <string>

// The string of an id, or an empty string when the table has none.
std::string LoadString(int nId);
// The prompt part (before the first "\n") and the tooltip part (after it).
std::string PromptOf(int nId);
std::string TooltipOf(int nId);
