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
    0x02, 0x01,                          // two greens
    0x00, 0x02, 0x01, 0x01,              // delta: right 1, up 1
    0x01, 0x02,                          // one blue at x = 3
    0x00, 0x00,                          // end of line
    0x00, 0x03, 0x03, 0x00, 0x01, 0x00,  // absolute: white red green, padded
    0x00, 0x01,                          // end of bitmap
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
        0x05, 0x12,               // green blue green blue green
        0x00, 0x00,
        0x00, 0x03, 0x30, 0x10,   // absolute nibbles: white red green
        0x00, 0x01,
    };
    EXPECT_EQ(Decode(RleFile(true, 5, 2, stream)),
              MakeRaster({{kWhite, kRed, kGreen, 0, 0}, {kGreen, kBlue, kGreen, kBlue, kGreen}}));
}

TEST(RlePaint, EarlyEndsLeaveTheRestBlack)
{
    const CRaster expected = MakeRaster({{0, 0, 0, 0}, {0, 0, 0, 0}, {kGreen, kGreen, 0, 0}});
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {0x02, 0x01, 0x00, 0x01})), expected);   // end of bitmap
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {0x02, 0x01})), expected);               // no end code
    EXPECT_EQ(Decode(RleFile(false, 4, 3, {})), MakeUniform(4, 3, 0));
}

// The reader refuses a stream that would write outside the image or that stops inside a code.
TEST(RlePaint, StreamsThatLeaveTheImageAreRefused)
{
    const std::vector<std::vector<std::uint8_t>> streams = {
        {0x05, 0x01},                                          // run past the row
        {0x03, 0x01, 0x02, 0x01},                              // second run past the row
        {0x00, 0x02, 0x05, 0x00},                              // delta past the row
        {0x00, 0x02, 0x00, 0x04},                              // delta above the top
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01},      // a run above the top row
        {0x00, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00},      // absolute run past the row
        {0x00, 0x03, 0x01, 0x01},                              // absolute run cut short
        {0x00, 0x02, 0x01},                                    // delta cut short
    };
    for (std::size_t i = 0; i < streams.size(); ++i) {
        std::string strError;
        const CDibHolder dib(ReadBytes(RleFile(false, 4, 3, streams[i]), &strError));
        EXPECT_EQ(dib.hDib, nullptr) << i;
        EXPECT_EQ(strError, "Error reading DIB section.") << i;
    }
    // A top-down run-length image does not exist.
    const CDibHolder topDown(ReadBytes(RleFile(false, 4, -3, kRle8)));
    EXPECT_EQ(topDown.hDib, nullptr);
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
