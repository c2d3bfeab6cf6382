#pragma once
// Fixtures shared by the filter tests.
#include "platform/Random.h"
#include "platform/Raster.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// A w x h raster whose channels are drawn from `levels`; few levels make ties and equal values common.
inline CRaster RandomRaster(int w, int h, std::uint32_t nSeed, std::initializer_list<unsigned> levels)
{
    const std::vector<unsigned> pick(levels);
    CRandom random(nSeed);
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned r = pick[random.rand() % pick.size()], g = pick[random.rand() % pick.size()],
                           b = pick[random.rand() % pick.size()];
            raster.SetPixel(x, y, RGB(r, g, b));
        }
    return raster;
}

// The offsets of the median and rank filters' gathering positions 0..8: column by column from the
// top left, written out here rather than taken from the code under test.
inline constexpr int kGatherDx[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
inline constexpr int kGatherDy[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};

// The all-black raster the frame hands a command as its result.
inline CRaster BlackLike(const CRaster& source)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    return result;
}

// The odd and tiny sizes every fast kernel is checked on; 4099 crosses a column strip.
struct CSize {
    int w, h;
};
inline const std::vector<CSize>& KernelTestSizes()
{
    static const std::vector<CSize> sizes = {{1, 1},  {2, 2},  {3, 1},  {1, 3},   {3, 3},   {5, 4},
                                             {17, 9}, {4, 17}, {33, 5}, {600, 4}, {4099, 3}};
    return sizes;
}
