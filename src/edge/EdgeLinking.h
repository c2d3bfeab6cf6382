#pragma once
// Edge linking: the Sobel magnitude of each 3 x 3-smoothed colour channel.
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <cstdint>

// Bytes of working memory per pixel: three planes for each of the three channels.
inline constexpr std::uint64_t kEdgeLinkingBytesPerPixel = 9 * 4;

// Writes every inner pixel of `result` (same size as `source`, at least 2 x 2) with the low 8 bits of
// the truncated gradient magnitudes of the smoothed red, green and blue channels; the border ring is
// left untouched. Shows the stage texts through `progress`.
void EdgeLinking(const CRaster& source, CRaster& result, CProgress& progress);
