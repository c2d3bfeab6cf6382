/*
 * Formats progress to one decimal: 12.5 gives "12.5 percent complete...".
 */
#include "platform/Progress.h"

#include <cstdio>

std::string FormatProgressPercent(float fPercent)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f percent complete...", double(fPercent));
    return text;
}
