// Run-length images: encoded and absolute runs, end-of-line, deltas and early ends, and the streams
// that try to leave the image.
#include "BmpBuilder.h"
#include "dib/Dib.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

std::vector<std::uint8_t> RleFile(bool bRle4, int nWidth, int nHeight, std::vector<std::uint8_t> stream)
{
    CBmpFields s;
    s.nWidth = nWidth;
    s.nHeight = nHeight;
    s.nBitCount = bRle4 ? 4 : 8;
    s.nCompression = bRle4 ? 2 : 1;
    s.nColoursUsed = 4;
    s.palette = {kRed, kGreen, kBlue, kWhite};
    s.nImageSize = std::uint32_t(stream.size());
    s.pixels = std::move(stream);
    return BuildBmp(s);
}

// 4 x 3: the bottom row starts with a run, a delta jumps up a row, an absolute run fills the top.
const std::vector<std::uint8_t> kRle8 = {
    0x02, 0x01,                         // two greens
    0x00, 0x02, 0x01, 0x01,             // delta: right 1, up 1
    0x01, 0x02,                         // one blue at x = 3
    0x00, 0x00,                         // end of line
    0x00, 0x03, 0x03, 0x00, 0x01, 0x00, // absolute: white red green, padded
    0x00, 0x01,                         // end of bitmap
};
} // namespace

// Pixels the stream leaves undefined stay black.
TEST(RlePaint, Rle8RunsDeltasAndAbsoluteRuns)
{
    EXPECT_EQ(Decode(RleFile(false, 4, 3, kRle8)),
              MakeRaster({{kWhite, kRed, kGreen, 0}, {0, 0, 0, kBlue}, {kGreen, kGreen, 0, 0}}));
}

TEST(RlePaint, Rle4NibblesAlternate)
{
    const std::vector<std::uint8_t> stream = {
        0x05, 0x12,                         // green blue green blue green
        0x00, 0x00, 0x00, 0x03, 0x30, 0x10, // absolute nibbles: white red green
        0x00, 0x01,
    };
    EXPECT_EQ(Decode(RleFile(true, 5, 2, stream)),
              MakeRaster({{kWhite, kRed, kGreen, 0, 0}, {kGreen, kBlue, kGreen, kBlue, kGreen}}));
}

TEST(RlePaint, EarlyEndsLeaveTheRestBlack)
{
    const CRaster expected = MakeRaster({{0, 0, 0, 0}, {0, 0, 0, 0}, {kGreen, kGreen, 0, 0}});
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {0x02, 0x01, 0x00, 0x01})), expected); // end of bitmap
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {0x02, 0x01})), expected);             // no end code
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {})), MakeUniform(4, 3, 0));
}

// The reader refuses a stream that would write above the picture, jump out of it, or stop inside a
// code, and says where.
TEST(RlePaint, StreamsThatLeaveTheImageAreRefused)
{
    const struct {
        std::vector<std::uint8_t> stream;
        const char* pszWhy;
    } cases[] = {
        {{0x00, 0x02, 0x05, 0x00}, "at byte 70 run outside"},                         // delta past the row
        {{0x00, 0x02, 0x00, 0x04}, "at byte 70 run outside"},                         // delta above the top
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}, "at byte 76 run outside"}, // a run above the top row
        {{0x00, 0x03, 0x01, 0x01}, "end inside a code at byte 70"},                   // absolute run cut short
        {{0x00, 0x02, 0x01}, "end inside a code at byte 70"},                         // delta cut short
    };
    for (const auto& c : cases) {
        std::string strError;
        const CDibHolder dib(ReadBytes(RleFile(false, 4, 3, c.stream), &strError));
        EXPECT_EQ(dib.hDib, nullptr) << c.pszWhy;
        EXPECT_EQ(strError.rfind("Error reading DIB section.\nThe run-length-encoded pixels ", 0), 0u) << strError;
        EXPECT_NE(strError.find(c.pszWhy), std::string::npos) << strError;
    }
    // A top-down run-length image does not exist.
    const CDibHolder topDown(ReadBytes(RleFile(false, 4, -3, kRle8)));
    EXPECT_EQ(topDown.hDib, nullptr);
}

// Runs that reach past the row's end lose the pixels outside it, as other decoders drop them (a
// writer pads odd widths with one more pixel before the end of line); the rest of the row is full,
// and an end of line right before the end of bitmap is accepted.
TEST(RlePaint, RunsPastTheRowEndAreClipped)
{
    const struct {
        bool bRle4;
        std::vector<std::uint8_t> stream;
        CRaster expected;
    } cases[] = {
        {false, {0x05, 0x01, 0x00, 0x01}, MakeRaster({{0, 0, 0}, {kGreen, kGreen, kGreen}})},
        {false,
         {0x02, 0x01, 0x02, 0x02, 0x01, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01},
         MakeRaster({{kRed, 0, 0}, {kGreen, kGreen, kBlue}})},
        {false,
         {0x00, 0x04, 0x02, 0x01, 0x00, 0x03, 0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x00, 0x01},
         MakeRaster({{kWhite, kWhite, kWhite}, {kBlue, kGreen, kRed}})},
        // Odd width 3 padded to 4 in both rows, end of line before end of bitmap.
        {true,
         {0x04, 0x12, 0x00, 0x00, 0x00, 0x04, 0x30, 0x12, 0x00, 0x00, 0x00, 0x01},
         MakeRaster({{kWhite, kRed, kGreen}, {kGreen, kBlue, kGreen}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(RleFile(c.bRle4, 3, 2, c.stream)), c.expected);
}

TEST(RlePaint, StretchAndSubRectangles)
{
    const CDibHolder dib(ReadBytes(RleFile(false, 4, 3, kRle8)));
    const CRaster whole = PaintWhole(dib.hDib);
    CRaster big;
    ASSERT_TRUE(big.Create(8, 6));
    EXPECT_TRUE(DibPaint(big, RECT{0, 0, 8, 6}, dib.hDib, RECT{0, 0, 4, 3}, nullptr));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(big.GetPixel(x, y), whole.GetPixel(x / 2, y / 2)) << x << "," << y;
    // Unscaled from the middle: the undefined pixels inside the painted area turn black.
    CRaster part = MakeUniform(2, 2, RGB(7, 7, 7));
    EXPECT_TRUE(DibPaint(part, RECT{0, 0, 2, 2}, dib.hDib, RECT{2, 1, 4, 3}, nullptr));
    EXPECT_EQ(part, MakeRaster({{0, kBlue}, {0, 0}}));
}
