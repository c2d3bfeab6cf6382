// The rank filters as their rules read, pixel by pixel; RankFilters.cpp computes the same faster.
#include "filters/PlainColumnLoop.h"
#include "filters/RankFilters.h"

#include <array>
#include <utility>

namespace {
// Gathering offsets, column by column from the top left.
constexpr int kDx[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr int kDy[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};

bool RankFilterPlain(const CRaster& source, CRaster& result, CProgress& progress, bool bHighPass)
{
    const int w = source.Width(), h = source.Height();
    return ForEachColumnPlain(1, w, w - 2, w, true, progress, [&](int x) {
        for (int y = 1; y <= h - 2; ++y) {
            // The low-pass filter ranks blue bytes ascending, the high-pass filter red bytes descending.
            std::array<COLORREF, 9> colours;
            std::array<unsigned, 9> gathered, ranked;
            for (int k = 0; k < 9; ++k) {
                colours[k] = source.GetPixel(x + kDx[k], y + kDy[k]);
                gathered[k] = ranked[k] = bHighPass ? GetRValue(colours[k]) : GetBValue(colours[k]);
            }
            for (int i = 0; i < 8; ++i)
                for (int j = i + 1; j < 9; ++j)
                    if (bHighPass ? ranked[i] < ranked[j] : ranked[i] > ranked[j])
                        std::swap(ranked[i], ranked[j]);
            // k: the first index at which the ranked list and the gathered values agree, 9 when none.
            int k = 0;
            while (k < 9 && ranked[k] != gathered[k])
                ++k;
            // k = 0 names the centre, k >= 1 the pixel at gathering position k - 1.
            result.SetPixel(x, y, k == 0 ? colours[4] : colours[k - 1]);
        }
    });
}
} // namespace

bool LowPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress)
{
    return RankFilterPlain(source, result, progress, false);
}

bool HighPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress)
{
    return RankFilterPlain(source, result, progress, true);
}
