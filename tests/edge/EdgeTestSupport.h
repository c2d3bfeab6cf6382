#pragma once
// Fixtures shared by the edge tests: random rasters, the odd sizes the row kernels must get right,
// and a command run as the frame runs it (result created black, border drawn afterwards).
#include "command/CommandTable.h"
#include "edge/MaskOperators.h"
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

// Channels drawn uniformly from lo..hi.
inline CRaster RandomRaster(int nWidth, int nHeight, unsigned nSeed, int lo = 0, int hi = 255)
{
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> channel(lo, hi);
    CRaster raster;
    raster.Create(nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
        for (auto& c : raster.row(y))
            c = RGB(unsigned(channel(random)), unsigned(channel(random)), unsigned(channel(random)));
    return raster;
}

// Tiny and odd sizes, sizes across the strips (512 columns) and bands (64 rows) of the kernels.
inline const std::vector<std::pair<int, int>> kOddSizes = {{1, 1},  {2, 2},  {3, 1},   {1, 3},  {2, 5},
                                                           {5, 2},  {3, 3},  {4, 3},   {5, 4},  {17, 9},
                                                           {9, 17}, {31, 7}, {515, 4}, {6, 131}};

// Runs the table's command `nId` on `source` as the frame does and returns the result with its border.
inline CRaster RunFramed(int nId, const CRaster& source, const CCommandParams& params, CProgress& progress)
{
    const CCommandInfo* pCommand = FindCommand(nId);
    EXPECT_NE(pCommand, nullptr);
    CRaster result;
    result.Create(source.Width(), source.Height());
    const CCommandStatus status = pCommand->pfnRun(source, params, result, progress);
    EXPECT_TRUE(status.bOk) << status.strMessage;
    result.FrameRect(0, 0, source.Width(), source.Height(), pCommand->crBorder);
    return result;
}

inline CRaster RunFramed(int nId, const CRaster& source, const CCommandParams& params = {})
{
    CNullProgress progress;
    return RunFramed(nId, source, params, progress);
}

// The percentages a columns-outside command reports: x / w x 100 after each column x = 1..w-2.
inline std::vector<float> InteriorColumnPercents(int nWidth)
{
    std::vector<float> percents;
    for (int x = 1; x <= nWidth - 2; ++x)
        percents.push_back(float(x) / float(nWidth) * 100.0f);
    return percents;
}
