#pragma once
// Edge linking: the Sobel magnitude of each 3 x 3-smoothed colour channel.
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <cstdint>

// Bytes of working memory per pixel: the three channels as bytes, and the integer planes S and M and
// the float plane G that each channel's pass uses in turn.
inline constexpr std::uint64_t kEdgeLinkingBytesPerPixel = 3 + 3 * 4;

// Writes every inner pixel of `result` (same size as `source`, at least 2 x 2) with the low 8 bits of
// the truncated gradient magnitudes of the smoothed red, green and blue channels; the border ring is
// left untouched. Shows the stage texts through `progress`.
// False when it stopped at a cancel request.
bool EdgeLinking(const CRaster& source, CRaster& result, CProgress& progress);
