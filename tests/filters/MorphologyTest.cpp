/*
 * Checks Erode and Dilate on hand-picked shapes and against a slow reference that counts
 * neighbours. Filtered fills the result with a marker colour before the filter runs, and
 * ReferenceMorphology starts from the same marker, so comparing whole rasters also checks which
 * pixels stay untouched: the last column and the last row. One reference serves both filters, and
 * the callers tell it which rule to use by comparing the function pointer with Erode.
 */
#include "filters/Morphology.h"
#include "FilterTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = 0, kMarker = RGB(1, 2, 3);

using CFilterFn = bool (*)(const CRaster&, CRaster&, CProgress&);

// The per-pixel loop with reads through GetPixel, so outside neighbours read as CLR_INVALID.
CRaster ReferenceMorphology(const CRaster& source, bool bErode)
{
    CRaster result = MakeUniform(source.Width(), source.Height(), kMarker);
    // The loops start at 0 but stop at width - 2 and height - 2: the first row and column are
    // computed with neighbours outside the image, the last ones keep the marker. A width or height
    // of 1 computes nothing.
    for (int x = 0; x <= source.Width() - 2; ++x)
        for (int y = 0; y <= source.Height() - 2; ++y) {
            // The mask turns CLR_INVALID (0xFFFFFFFF) into 0xFFFFFF, which equals kWhite, so
            // outside neighbours count for erosion and never for dilation.
            const COLORREF centre = source.GetPixel(x, y) & 0xFFFFFF;
            const COLORREF counted = bErode ? kWhite : kBlack;
            int n = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if ((dx || dy) && (source.GetPixel(x + dx, y + dy) & 0xFFFFFF) == counted)
                        ++n;
            // Erosion keeps a black centre with at most five white neighbours; dilation keeps a
            // white centre with at most two black ones. A centre of another colour ends white
            // under erosion and black under dilation.
            if (bErode)
                result.SetPixel(x, y, centre == kBlack && n <= 5 ? kBlack : kWhite);
            else
                result.SetPixel(x, y, centre == kWhite && n <= 2 ? kWhite : kBlack);
        }
    return result;
}

CRaster Filtered(CFilterFn pfnFilter, const CRaster& source)
{
    CRaster result = MakeUniform(source.Width(), source.Height(), kMarker);
    CNullProgress progress;
    pfnFilter(source, result, progress);
    return result;
}

CRaster BlackOnWhite(const std::vector<std::pair<int, int>>& blacks)
{
    CRaster raster = MakeUniform(9, 9, kWhite);
    for (auto [x, y] : blacks)
        raster.SetPixel(x, y, kBlack);
    return raster;
}
} // namespace

TEST(Morphology, ShapesOnWhite)
{
    // Several cases sit on the limits. The square's corner has three black neighbours, thus
    // exactly five white ones, and stays black. Beside the line, (3, 4) touches the three blacks
    // (4, 3), (4, 4) and (4, 5) and is filled, while (4, 1) touches (4, 2) alone and stays white.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> blacks;
        CFilterFn pfnFilter;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {"dot eroded", {{4, 4}}, Erode, 4, 4, kWhite},
        {"dot dilated stays", {{4, 4}}, Dilate, 4, 4, kBlack},
        {"dot's neighbour", {{4, 4}}, Dilate, 5, 5, kWhite},
        {"pair eroded", {{4, 4}, {5, 4}}, Erode, 4, 4, kWhite},
        {"straight edge survives", {{3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}}, Erode, 4, 4, kBlack},
        {"square corner survives",
         {{4, 4}, {5, 4}, {4, 5}, {5, 5}, {6, 4}, {6, 5}, {4, 6}, {5, 6}, {6, 6}},
         Erode,
         4,
         4,
         kBlack},
        {"L notch filled", {{3, 3}, {3, 4}, {3, 5}, {4, 5}, {5, 5}}, Dilate, 4, 4, kBlack},
        {"line thickens left", {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}, Dilate, 3, 4, kBlack},
        {"line thickens right", {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}, Dilate, 5, 4, kBlack},
        {"two away from the line", {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}, Dilate, 6, 4, kWhite},
        {"line end has one", {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}, Dilate, 4, 1, kWhite},
    };
    for (const auto& c : cases) {
        const CRaster source = BlackOnWhite(c.blacks);
        const CRaster result = Filtered(c.pfnFilter, source);
        EXPECT_EQ(result.GetPixel(c.x, c.y), c.expected) << c.name;
        EXPECT_EQ(result, ReferenceMorphology(source, c.pfnFilter == Erode)) << c.name;
    }
}

TEST(Morphology, OnlyPureColoursCount)
{
    // No level is 0 or 255, so no pixel is black or white and the centre alone decides: eroded all
    // white, dilated all black.
    const CRaster photo = RandomRaster(12, 7, 21, {1, 90, 254});
    EXPECT_EQ(Filtered(Erode, photo), ReferenceMorphology(MakeUniform(12, 7, kWhite), true));
    EXPECT_EQ(Filtered(Dilate, photo), ReferenceMorphology(MakeUniform(12, 7, kBlack), false));
    const CRaster erodedPhoto = Filtered(Erode, photo);
    EXPECT_EQ(erodedPhoto.GetPixel(10, 5), kWhite);
    EXPECT_EQ(erodedPhoto.GetPixel(11, 5), kMarker); // the last column is not computed
}

TEST(Morphology, OutsideReadsAsWhite)
{
    // All black: the top-left pixel has five outside (white) neighbours and stays black; dilation of
    // all white finds no black outside.
    const CRaster black = MakeUniform(4, 4, kBlack);
    EXPECT_EQ(Filtered(Erode, black).GetPixel(0, 0), kBlack);
    EXPECT_EQ(Filtered(Dilate, MakeUniform(4, 4, kWhite)).GetPixel(0, 0), kWhite);
    CRaster corner = MakeUniform(4, 4, kBlack);
    corner.SetPixel(1, 0, kWhite); // a sixth white neighbour of (0, 0)
    EXPECT_EQ(Filtered(Erode, corner).GetPixel(0, 0), kWhite);
}

TEST(Morphology, MatchesTheReference)
{
    for (auto [w, h] : KernelTestSizes())
        for (std::uint32_t seed : {31u, 32u}) {
            // Mostly pure colours, with some grey so that the centre test matters too.
            CRaster source = RandomRaster(w, h, seed, {0, 0, 255, 255, 255});
            CRandom random(seed);
            // Yellow is neither kBlack nor kWhite. The division rounds down: 33 x 5 gets 20 draws,
            // an image below eight pixels none.
            for (int n = 0; n < w * h / 8; ++n)
                source.SetPixel(random.rand() % w, random.rand() % h, RGB(255, 255, 0));
            for (CFilterFn pfnFilter : {Erode, Dilate})
                EXPECT_EQ(Filtered(pfnFilter, source), ReferenceMorphology(source, pfnFilter == Erode))
                    << w << " x " << h;
        }
}

TEST(Morphology, ProgressPerComputedColumn)
{
    const CRaster source = MakeUniform(5, 1, kBlack);
    CRaster result = MakeUniform(5, 1, kMarker);
    CRecordingProgress progress;
    Erode(source, result, progress);
    EXPECT_EQ(result, MakeUniform(5, 1, kMarker)); // one row high: nothing computed
    // Columns 0..3 report 0, 20, 40 and 60 percent although no row is computed. The ASSERT ends
    // the test before front() and back() could touch an empty vector.
    ASSERT_EQ(progress.percents.size(), 4u);
    EXPECT_EQ(progress.percents.front(), 0.0f);
    EXPECT_EQ(progress.percents.back(), float(3) / float(5) * 100.0f);
    EXPECT_EQ(progress.nSteps, 4);
}
