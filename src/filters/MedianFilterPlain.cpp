// The median filter as its rule reads, pixel by pixel; NeighbourhoodFilters.cpp computes the same
// faster.
#include "filters/NeighbourhoodFilters.h"
#include "filters/PlainColumnLoop.h"

#include <array>
#include <utility>

namespace {
constexpr int kDx[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr int kDy[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};

// (R*R + G*G + B*B) div (R + G + B), 0 for black.
int ColourValuePlain(COLORREF c)
{
    const int r = int(GetRValue(c)), g = int(GetGValue(c)), b = int(GetBValue(c));
    return r + g + b == 0 ? 0 : (r * r + g * g + b * b) / (r + g + b);
}
} // namespace

bool MedianFilterPlain(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    return ForEachColumnPlain(1, w, w - 2, w, true, progress, [&](int x) {
        for (int y = 1; y <= h - 2; ++y) {
            std::array<COLORREF, 9> colours;
            std::array<int, 9> values, sorted;
            for (int k = 0; k < 9; ++k) {
                colours[k] = source.GetPixel(x + kDx[k], y + kDy[k]);
                values[k] = sorted[k] = ColourValuePlain(colours[k]);
            }
            for (int i = 0; i < 8; ++i)
                for (int j = i + 1; j < 9; ++j)
                    if (sorted[i] > sorted[j])
                        std::swap(sorted[i], sorted[j]);
            // The first neighbour in gathering order whose value is the median (the fifth of nine).
            int k = 0;
            while (values[k] != sorted[4])
                ++k;
            result.SetPixel(x, y, colours[k]);
        }
    });
}
