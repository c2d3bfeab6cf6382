#include "filters/RankFilters.h"
#include "FilterTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {
using CFilterFn = bool (*)(const CRaster&, CRaster&, CProgress&);

// The filter as the per-pixel loop computes it: exchange sort in the filter's direction, then k =
// the first index where the ranked list and the gathered values agree (9 when none); k = 0 names
// the centre, k >= 1 gathering position k-1.
CRaster ReferenceRank(const CRaster& source, bool bHighPass)
{
    CRaster result = BlackLike(source);
    for (int x = 1; x <= source.Width() - 2; ++x)
        for (int y = 1; y <= source.Height() - 2; ++y) {
            std::array<COLORREF, 9> colours;
            std::array<unsigned, 9> values, copy;
            for (int k = 0; k < 9; ++k) {
                colours[k] = source.GetPixel(x + kGatherDx[k], y + kGatherDy[k]);
                values[k] = copy[k] = bHighPass ? GetRValue(colours[k]) : GetBValue(colours[k]);
            }
            for (int i = 0; i < 8; ++i)
                for (int j = i + 1; j < 9; ++j)
                    if (bHighPass ? values[i] < values[j] : values[i] > values[j])
                        std::swap(values[i], values[j]);
            int k = 0;
            while (k < 9 && values[k] != copy[k])
                ++k;
            result.SetPixel(x, y, k == 0 ? source.GetPixel(x, y) : colours[k - 1]);
        }
    return result;
}

CRaster Filtered(CFilterFn pfnFilter, const CRaster& source)
{
    CRaster result = BlackLike(source);
    CNullProgress progress;
    pfnFilter(source, result, progress);
    return result;
}

// A 3 x 3 image whose ranked channel holds `gathered` in gathering order; the green byte names the
// gathering position, so the chosen pixel can be told.
CRaster FromGathered(const std::array<unsigned, 9>& gathered, bool bHighPass)
{
    CRaster raster;
    raster.Create(3, 3);
    for (int k = 0; k < 9; ++k) {
        const unsigned v = gathered[k];
        raster.SetPixel(1 + kGatherDx[k], 1 + kGatherDy[k], bHighPass ? RGB(v, 10 * k, 0) : RGB(0, 10 * k, v));
    }
    return raster;
}
} // namespace

TEST(RankFilters, PickRuleOnHandMadeNeighbourhoods)
{
    const struct {
        std::array<unsigned, 9> lowPassBlue; // ascending ranks
        int nPosition;                       // gathering position of the chosen pixel
    } cases[] = {
        {{1, 9, 8, 7, 6, 5, 4, 3, 2}, 4}, // agree at index 0: the centre
        {{9, 1, 2, 3, 8, 4, 5, 6, 7}, 8}, // never agree: k = 9
        {{2, 3, 1, 4, 9, 8, 7, 6, 5}, 2}, // agree first at index 3
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 4}, // uniform: the centre
        {{3, 3, 1, 1, 2, 2, 9, 9, 9}, 5}, // sorted 1 1 2 2 3 3 9 9 9: index 6
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetGValue(Filtered(LowPassFilter, FromGathered(c.lowPassBlue, false)).GetPixel(1, 1)),
                  10u * unsigned(c.nPosition));
        // The same ranks mirrored (255 - v) give the same pick under the descending high-pass order.
        std::array<unsigned, 9> red;
        for (int k = 0; k < 9; ++k)
            red[k] = 255 - c.lowPassBlue[k];
        EXPECT_EQ(GetGValue(Filtered(HighPassFilter, FromGathered(red, true)).GetPixel(1, 1)),
                  10u * unsigned(c.nPosition));
    }
}

TEST(RankFilters, UniformChannelGivesTheCentreColour)
{
    // Blue and red are uniform, green differs: both filters keep each pixel.
    CRaster source;
    source.Create(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            source.SetPixel(x, y, RGB(40, unsigned(10 * x + y), 90));
    CRaster expected = source;
    expected.FrameRect(0, 0, 6, 5, 0);
    EXPECT_EQ(Filtered(LowPassFilter, source), expected);
    EXPECT_EQ(Filtered(HighPassFilter, source), expected);
}

TEST(RankFilters, MatchTheExchangeSortReference)
{
    const struct {
        CFilterFn pfnFilter;
        bool bHighPass;
    } filters[] = {{LowPassFilter, false}, {HighPassFilter, true}};
    for (const auto& f : filters)
        for (auto [w, h] : KernelTestSizes())
            for (std::uint32_t seed : {11u, 12u, 13u}) {
                // Few levels make agreements at every index likely; wide ones make k = 9 common.
                const CRaster few = RandomRaster(w, h, seed, {0, 1, 255});
                EXPECT_EQ(Filtered(f.pfnFilter, few), ReferenceRank(few, f.bHighPass)) << w << " x " << h;
                const CRaster many = RandomRaster(w, h, seed, {0, 3, 9, 27, 60, 81, 128, 200, 243, 255});
                EXPECT_EQ(Filtered(f.pfnFilter, many), ReferenceRank(many, f.bHighPass)) << w << " x " << h;
            }
}

TEST(RankFilters, ProgressAndTinyImages)
{
    for (CFilterFn pfnFilter : {LowPassFilter, HighPassFilter}) {
        const CRaster source = RandomRaster(9, 2, 4, {0, 255});
        CRaster result = BlackLike(source);
        CRecordingProgress progress;
        pfnFilter(source, result, progress);
        EXPECT_EQ(result, BlackLike(source));
        EXPECT_EQ(progress.percents.size(), 8u);
        EXPECT_EQ(progress.nSteps, 8);
        EXPECT_EQ(progress.percents.back(), float(8) / float(9) * 100.0f);
    }
}
