#pragma once
// The 3x3 binomial smoothing (1 2 1 / 2 4 2 / 1 2 1, divided by 16) of each colour channel.
#include "platform/Progress.h"
#include "platform/Raster.h"

// Writes each interior pixel of `result` (at least as large as `source`) with the smoothed channels
// of its 3x3 neighbourhood in `source`, truncated. The outermost rows and columns are left to the
// border. After each column x = 1..w-2: x / w x 100 and one step.
// False when it stopped at a cancel request.
bool Convolution(const CRaster& source, CRaster& result, CProgress& progress);
