// The names of results: the command and the settings it read.
#include "command/ResultLabel.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

TEST(ResultLabel, NamesTheCommandAndTheSettingsItRead)
{
    CCommandParams defaults;
    CCommandParams custom;
    // The nine values have to match the named mask exactly for the label to say Sobel.
    const float sobel[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    std::copy(std::begin(sobel), std::end(sobel), custom.settings.m_fMask);
    // Formula 0 reads as Difference-AND in the label, and the resolution of 15 set below as Low.
    custom.settings.m_nFormula = 0;
    custom.settings.m_bColourOutput = true;
    custom.settings.m_bInverse = true;
    custom.settings.m_nResolution = 15;
    custom.nSeedX = 120;
    custom.nSeedY = 45;
    CCommandParams own = defaults;
    // Changing the centre value alone is enough for the mask to lose its name and become Own Mask.
    own.settings.m_fMask[4] = 7;

    struct {
        int nId;
        // A reference, so the three parameter sets must outlive the table. Watershed is given the
        // custom set and still shows its bare name, since it reads none of it.
        const CCommandParams& params;
        const char* pszLabel;
    } const cases[] = {
        {ID_EDGE_DETECT, defaults, "Edge Detect: Laplacian Approximation, Summation, Monochrome"},
        {ID_EDGE_DETECT, custom, "Edge Detect: Sobel, Difference-AND, Colour, Inverse"},
        {ID_EDGE_DETECT, own, "Edge Detect: Own Mask, Summation, Monochrome"},
        {ID_PROTOTYPING, custom, "Prototyping: Low resolution"},
        {ID_GENETIC, defaults,
         "Genetic Optimisation: Laplacian Approximation, population 4, 8 generations, crossover 80 %, mutation 1 %, "
         "threshold 255"},
        {ID_REGION_GROW, custom, "Regiongrow: seed 120,45"},
        {ID_FLIP_VERTICALLY, defaults, "Flip Vertically"},
        {ID_WATERSHED, custom, "Watershed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultLabel(c.nId, c.params), c.pszLabel);
}

// The run label adds what tells two runs apart that the window's label leaves out.
TEST(ResultLabel, RunLabelAddsFormulaAndRandomSeed)
{
    CCommandParams params;
    params.nRandomSeed = 1767398400;
    params.settings.m_nFormula = 1;
    // Set to show that the region seed stays out of the genetic and prototyping labels; the seed
    // they print is the random one.
    params.nSeedX = 3;
    EXPECT_EQ(RunLabel(ID_GENETIC, params),
              "Genetic Optimisation: Laplacian Approximation, Difference-OR, population 4, 8 generations, crossover "
              "80 %, mutation 1 %, threshold 255, seed 1767398400");
    EXPECT_EQ(RunLabel(ID_PROTOTYPING, params), "Prototyping: Medium resolution, seed 1767398400");
    // For these commands the run label adds nothing: Edge Detect already names its formula, and
    // none of them shows a random seed.
    for (const int nId : {ID_EDGE_DETECT, ID_REGION_GROW, ID_MEDIAN_FILTER, ID_FLIP_HORIZONTALLY})
        EXPECT_EQ(RunLabel(nId, params), ResultLabel(nId, params)) << nId;
}
