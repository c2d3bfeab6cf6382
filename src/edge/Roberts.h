#pragma once
// The Roberts cross on the colour magnitude of each pixel, thresholded at 20.
#include "platform/Progress.h"
#include "platform/Raster.h"

// The colour magnitude: the root of R x R + G x G + B x B (an integer sum, the root in double),
// truncated (0 to 441).
int ColourMagnitude(COLORREF c);

// Writes each interior pixel (x, y) of `result` (at least as large as `source`) black when the
// gradient of the magnitudes of (x, y), (x+1, y), (x, y+1), (x+1, y+1) exceeds 20, else white. The
// outermost rows and columns are left to the border. After each column x = 1..w-2: x / w x 100 and
// one step.
// False when it stopped at a cancel request.
bool RobertOperator(const CRaster& source, CRaster& result, CProgress& progress);
