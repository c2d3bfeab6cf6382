// The result drawn pixel by pixel; DrawEdgeMap writes the same in tiles, eight rows at a time.
#include "genetic/GeneticPlain.h"

#include <algorithm>

void DrawEdgeMapPlain(const CGrid& grid, CRaster& result)
{
    const int w = std::min(grid.Width(), result.Width()), h = std::min(grid.Height(), result.Height());
    for (int y = 0; y <= h - 2; ++y)
        for (int x = 0; x <= w - 2; ++x)
            result.SetPixel(x, y, grid.At(x, y) ? RGB(0, 0, 0) : RGB(255, 255, 255));
}
