#pragma once
// Edge detection: every interior pixel (1 <= x <= w-2, 1 <= y <= h-2) becomes an edge or not by the
// settings' mask and formula against the threshold 20.
#include "command/ViewSettings.h"
#include "platform/Progress.h"
#include "platform/Raster.h"

inline constexpr int kEdgeThreshold = 20;

// Writes each interior pixel of `result` (at least as large as `source`): m_crBackground when it is no
// edge, else m_crEdge, or the source colour with m_bColourOutput. The outermost rows and columns are
// left to the border. Images narrower or lower than 3 pixels get nothing. After each column x = 1..w-2
// (walked even when h < 3): the percentage x / w x 100 and one step of the progress control.
// False when it stopped at a cancel request.
bool EdgeDetect(const CRaster& source, const CViewSettings& settings, CRaster& result, CProgress& progress);
