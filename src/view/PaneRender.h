#pragma once
// The pixels the view puts on screen for one pane, for display only: the data stays as it is.
#include "platform/Raster.h"
#include "view/ViewLayout.h"

#include <cstddef>
#include <cstdint>

// Fills cx x cy device pixels, from device pixel (dx, dy) of a pane that shows the top nRows rows of
// `raster` at `zoom`, with 0xFFRRGGBB words (the row at pOut + y * nStride). At 100 % and above each
// device pixel takes its image pixel, so magnified pixels are crisp squares; below 100 % it takes the
// rounded average of the image pixels it covers. Device pixels past the pane's end repeat its edge.
void RenderPane(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                std::ptrdiff_t nStride);
