// Crop: the rectangle as written, clipped to the picture, and an empty one refused.
#include "command/Crop.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// A 6 x 4 picture whose every pixel tells where it came from.
CRaster Picture()
{
    // Red holds the column and green the row, so a pixel read back from a cut names its source:
    // RGB(4, 1, 7) came from x 4, y 1. The constant blue keeps even pixel 0,0 from being black.
    CRaster picture;
    picture.Create(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            picture.SetPixel(x, y, RGB(x, y, 7));
    return picture;
}
} // namespace

TEST(Crop, RectanglesInsideOnTheEdgeAndClipped)
{
    // Clipping moves the ends, and the size follows: {-2, -1, 4, 3} ends at -2 + 4 = 2 and -1 + 3
    // = 2, so 2 x 2 pixels remain from the corner. In the last case 2 + INT_MAX does not fit an
    // int, so the end has to be worked out without overflow.
    struct CCase {
        const char* pszWhat;
        CCropRect rect;
        CCropRect clipped;
    } cases[] = {
        {"inside", {1, 1, 3, 2}, {1, 1, 3, 2}},
        {"one pixel", {5, 3, 1, 1}, {5, 3, 1, 1}},
        {"the whole picture", {0, 0, 6, 4}, {0, 0, 6, 4}},
        {"touching the right and bottom edges", {3, 2, 3, 2}, {3, 2, 3, 2}},
        {"past the right and bottom", {4, 1, 10, 10}, {4, 1, 2, 3}},
        {"from left of and above the picture", {-2, -1, 4, 3}, {0, 0, 2, 2}},
        {"larger than the picture on every side", {-5, -5, 20, 20}, {0, 0, 6, 4}},
        {"an end beyond int", {2, 2, INT_MAX, INT_MAX}, {2, 2, 4, 2}},
    };
    const CRaster picture = Picture();
    for (const CCase& c : cases) {
        std::string strError;
        const auto clipped = ClipCropRect(c.rect, 6, 4, strError);
        ASSERT_TRUE(clipped) << c.pszWhat << ": " << strError;
        EXPECT_EQ(*clipped, c.clipped) << c.pszWhat;
        CRaster cut;
        // The unclipped rectangle goes in here, so CropRaster has to clip for itself and agree
        // with ClipCropRect.
        ASSERT_TRUE(CropRaster(picture, 4, c.rect, cut, strError)) << c.pszWhat;
        ASSERT_EQ(cut.Width(), c.clipped.nWidth) << c.pszWhat;
        ASSERT_EQ(cut.Height(), c.clipped.nHeight) << c.pszWhat;
        for (int y = 0; y < cut.Height(); ++y)
            for (int x = 0; x < cut.Width(); ++x)
                EXPECT_EQ(cut.GetPixel(x, y), RGB(c.clipped.nX + x, c.clipped.nY + y, 7)) << c.pszWhat;
    }
}

TEST(Crop, EmptyRectanglesAreRefused)
{
    // Two reasons are told apart: a size that is not positive, and a positive size that shares no
    // pixel with the picture. The last rectangle ends at -3 + 3 = 0, just short of the first
    // column.
    struct CCase {
        CCropRect rect;
        const char* pszMessage;
    } cases[] = {
        {{1, 1, 0, 2}, "crop: the rectangle 1,1,0,2 is empty (its width and height must be positive)"},
        {{1, 1, 2, -3}, "crop: the rectangle 1,1,2,-3 is empty (its width and height must be positive)"},
        {{6, 0, 2, 2}, "crop: the rectangle 6,0,2,2 lies outside the 6 x 4 image"},
        {{0, 4, 2, 2}, "crop: the rectangle 0,4,2,2 lies outside the 6 x 4 image"},
        {{-3, 0, 3, 2}, "crop: the rectangle -3,0,3,2 lies outside the 6 x 4 image"},
    };
    const CRaster picture = Picture();
    for (const CCase& c : cases) {
        std::string strError;
        // Filled beforehand, so that a refusal which touched the output would show against the
        // copy.
        CRaster cut = MakeUniform(2, 2, RGB(1, 1, 1));
        const CRaster before = cut;
        EXPECT_FALSE(CropRaster(picture, 4, c.rect, cut, strError));
        EXPECT_EQ(strError, c.pszMessage);
        EXPECT_TRUE(cut == before);
    }
    // Only the shown rows are the picture.
    std::string strError;
    CRaster cut;
    // The raster has four rows but the call counts 2, so y = 2 starts just past the end.
    EXPECT_FALSE(CropRaster(picture, 2, {0, 2, 2, 2}, cut, strError));
}

TEST(Crop, RectangleTexts)
{
    // A negative position parses, since clipping deals with it later; a zero width is refused here
    // already.
    struct CCase {
        const char* pszText;
        std::optional<CCropRect> rect;
    } cases[] = {
        {"1,2,3,4", CCropRect{1, 2, 3, 4}},
        {"-5,0,10,10", CCropRect{-5, 0, 10, 10}},
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1,2,3,", std::nullopt},
        {"a,2,3,4", std::nullopt},
        {"1, 2,3,4", std::nullopt},
        {"1,2,0,4", std::nullopt},
        {"", std::nullopt},
        {"1,2,3,99999999999", std::nullopt},
    };
    for (const CCase& c : cases) {
        std::string strError;
        EXPECT_EQ(ParseCropRect(c.pszText, strError), c.rect) << c.pszText;
        EXPECT_EQ(strError.empty(), c.rect.has_value()) << c.pszText;
    }
}
