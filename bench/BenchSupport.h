#pragma once
// Inputs shared by the benchmarks.
#include "platform/Raster.h"

// A deterministic photo-like colour image: smooth gradients, a few shapes with sharp edges, and
// mild noise, so that no command sees a degenerate (flat or random) picture.
CRaster MakePhotoLikeRaster(int nWidth, int nHeight);
