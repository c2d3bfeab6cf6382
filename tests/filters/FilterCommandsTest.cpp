/*
 * Checks that each filter command, found by its command-line name, does the same as the filter
 * function it stands for. Both run on the same raster, and the results are compared without a
 * border, since the command is called directly through its table row. A recording progress then
 * shows whether the steps and percentages reported match what is expected of that command.
 */
#include "FilterTestSupport.h"
#include "command/CommandTable.h"
#include "filters/Flip.h"
#include "filters/Morphology.h"
#include "filters/NeighbourhoodFilters.h"
#include "filters/PointFilters.h"
#include "filters/RankFilters.h"
#include "filters/Zoom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// FlipHorizontally takes no progress, so this adapter gives it the signature that the table of
// cases needs.
bool FlipHorizontallyWithProgress(const CRaster& source, CRaster& result, CProgress&)
{
    return FlipHorizontally(source, result);
}
} // namespace

// Each command's table row reaches its filter, and its progress reports agree with the row.
TEST(FilterCommands, TableRowsRunTheirFilters)
{
    const struct {
        const char* pszCliName;
        bool (*pfnFilter)(const CRaster&, CRaster&, CProgress&);
        bool bPercent;
    } cases[] = {
        {"colour-to-grey", ColourToGrey, true},
        {"invert", InvertColours, true},
        {"median", MedianFilter, true},
        {"average", NeighbourhoodAverage, true},
        {"low-pass", LowPassFilter, true},
        {"high-pass", HighPassFilter, true},
        {"erosion", Erode, true},
        {"dilation", Dilate, true},
        {"zoom", Zoom, true},
        {"flip-horizontal", FlipHorizontallyWithProgress, false},
        {"flip-vertical", FlipVertically, false},
    };
    // Width and height differ, so a filter that mixes up the two would not go unnoticed.
    const CRaster source = RandomRaster(13, 11, 99, {0, 0, 40, 255, 255});
    for (const auto& c : cases) {
        const CCommandInfo* pCommand = FindCommandByCliName(c.pszCliName);
        ASSERT_NE(pCommand, nullptr) << c.pszCliName;
        ASSERT_NE(pCommand->pfnRun, nullptr);
        CRaster expected = BlackLike(source), result = BlackLike(source);
        CNullProgress quiet;
        c.pfnFilter(source, expected, quiet);
        CRecordingProgress progress;
        const CCommandStatus status = pCommand->pfnRun(source, CCommandParams{}, result, progress);
        EXPECT_TRUE(status.bOk) << c.pszCliName;
        EXPECT_EQ(result, expected) << c.pszCliName;
        // Steps must be reported exactly when the row is marked Stepped; a mismatch in either
        // direction fails.
        EXPECT_EQ(progress.nSteps > 0, pCommand->eProgressControl == EProgressControl::Stepped) << c.pszCliName;
        EXPECT_EQ(!progress.percents.empty(), c.bPercent) << c.pszCliName;
    }
}
