/*
 * Feeds option strings to the command line's parsers and checks the return flag together with the
 * values passed back through reference arguments. The parsers share one shape: true with the
 * output set on success, false for a text they refuse. The last test needs no parsing and checks
 * the colours that inversion leaves in the view settings.
 */
#include "cli/CliOptions.h"
#include "edge/MaskOperators.h"

#include <gtest/gtest.h>

TEST(CliOptions, MaskByNameOrNineNumbers)
{
    float mask[9] = {};
    std::string error;
    for (const auto& op : kMaskOperators) {
        ASSERT_TRUE(ParseMaskOption(op.pszCliName, mask, error)) << op.pszCliName;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(mask[i], op.fMask[i]);
    }
    // The numbers may carry a sign, a fraction or an exponent, and 9e-1 has to give exactly the
    // float nearest to 0.9.
    ASSERT_TRUE(ParseMaskOption("1,2,3,4,-5.5,6,7,8,9e-1", mask, error));
    EXPECT_EQ(mask[4], -5.5f);
    EXPECT_EQ(mask[8], 0.9f);
    for (const char* bad : {"", "sobel2", "1,2,3,4,5,6,7,8", "1,2,3,4,5,6,7,8,9,10", "1,2,3,4,x,6,7,8,9",
                            "1,2,3,4,5,6,7,8,", "1,2,3,4,1e999,6,7,8,9", "nan,0,0,0,0,0,0,0,0"}) {
        error.clear();
        // A refused text must leave the caller's mask alone. With "1,2,3,4,x,6,7,8,9", a parser
        // that stored each number as it read it would already have replaced the first 7 by 1.
        float untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_FALSE(ParseMaskOption(bad, untouched, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(untouched[0], 7.0f);
    }
}

TEST(CliOptions, NamedValues)
{
    std::string error;
    // Starts outside the valid results, so that the 0 for "and" proves that the parser wrote it.
    int n = -1;
    bool b = false;
    EXPECT_TRUE(ParseFormulaOption("and", n, error) && n == 0);
    EXPECT_TRUE(ParseFormulaOption("or", n, error) && n == 1);
    EXPECT_TRUE(ParseFormulaOption("sum", n, error) && n == 2);
    EXPECT_FALSE(ParseFormulaOption("xor", n, error));
    EXPECT_TRUE(ParseOutputTypeOption("colour", b, error) && b);
    EXPECT_TRUE(ParseOutputTypeOption("mono", b, error) && !b);
    EXPECT_FALSE(ParseOutputTypeOption("grey", b, error));
    EXPECT_TRUE(ParseResolutionOption("low", n, error) && n == 15);
    EXPECT_TRUE(ParseResolutionOption("medium", n, error) && n == 4);
    EXPECT_TRUE(ParseResolutionOption("high", n, error) && n == 1);
    EXPECT_FALSE(ParseResolutionOption("ultra", n, error));
}

TEST(CliOptions, SeedAndHistogramKind)
{
    std::string error;
    int x = 0, y = 0;
    EXPECT_TRUE(ParseSeedOption("12,-3", x, y, error));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
    // 99999999999 has digits only but exceeds a 32-bit int, so it must be refused and not wrapped.
    for (const char* bad : {"", "1", "1,2,3", "a,b", "1,", "99999999999,1"})
        EXPECT_FALSE(ParseSeedOption(bad, x, y, error)) << bad;
    char kind = 0;
    EXPECT_TRUE(ParseHistogramKind("rgb", kind, error) && kind == 's');
    EXPECT_TRUE(ParseHistogramKind("blue", kind, error) && kind == 'b');
    EXPECT_FALSE(ParseHistogramKind("alpha", kind, error));
}

TEST(CliOptions, InverseSwapsEdgeAndBackground)
{
    CViewSettings settings;
    ApplyInverse(settings);
    EXPECT_TRUE(settings.m_bInverse);
    EXPECT_EQ(settings.m_crEdge, RGB(255, 255, 255));
    EXPECT_EQ(settings.m_crBackground, RGB(0, 0, 0));
}
