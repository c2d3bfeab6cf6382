// DibPaint: every pixel encoding, and the unscaled and stretched paths with clipping.
#include "BmpBuilder.h"
#include "dib/Dib.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

CBmpFields Indexed(int nBits, const std::vector<std::vector<std::uint32_t>>& rows, std::vector<COLORREF> palette)
{
    CBmpFields s;
    s.nWidth = int(rows[0].size());
    s.nHeight = int(rows.size());
    s.nBitCount = nBits;
    s.nColoursUsed = std::uint32_t(palette.size());
    s.palette = std::move(palette);
    s.pixels = StoreRows(rows, nBits);
    return s;
}

CBmpFields Direct(int nBits, const std::vector<std::vector<std::uint32_t>>& rows, std::vector<std::uint32_t> masks = {})
{
    CBmpFields s;
    s.nWidth = int(rows[0].size());
    s.nHeight = int(rows.size());
    s.nBitCount = nBits;
    s.nCompression = masks.empty() ? 0 : 3;
    s.masks = std::move(masks);
    s.pixels = StoreRows(rows, nBits);
    return s;
}
} // namespace

TEST(DibPaint, IndexedDepthsPackFromTheHighBits)
{
    const std::vector<COLORREF> four = {kRed, kGreen, kBlue, kWhite};
    // 9 pixels wide: each row spills into a second byte at every depth.
    const std::vector<std::uint32_t> indices = {0, 1, 1, 0, 0, 0, 1, 0, 1};
    const std::vector<std::uint32_t> indices4 = {3, 2, 1, 0, 1, 2, 3, 0, 2};
    for (int bits : {1, 2, 4, 8}) {
        SCOPED_TRACE(bits);
        const auto& row = bits == 1 ? indices : indices4;
        const CRaster picture = Decode(BuildBmp(Indexed(bits, {row, row}, four)));
        ASSERT_EQ(picture.Width(), 9);
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(picture.GetPixel(x, 1), four[row[std::size_t(x)]]) << x;
    }
}

// Indices past the table give black instead of a read outside it.
TEST(DibPaint, IndicesPastTheTableAreBlack)
{
    const CRaster picture = Decode(BuildBmp(Indexed(8, {{0, 1, 2, 255}}, {kRed, kGreen})));
    EXPECT_EQ(picture, MakeRaster({{kRed, kGreen, 0, 0}}));
    const CRaster four = Decode(BuildBmp(Indexed(4, {{15, 1}}, {kRed, kGreen})));
    EXPECT_EQ(four, MakeRaster({{0, kGreen}}));
}

// Narrow channels are scaled to the full range: a 5-bit 31 is 255, not 248.
TEST(DibPaint, SixteenBitChannelsScaleToTheFullRange)
{
    const std::uint32_t white555 = 0x7FFF, mid555 = (16u << 10) | (8u << 5) | 1u;
    EXPECT_EQ(Decode(BuildBmp(Direct(16, {{white555, mid555, 0x8000}}))),
              MakeRaster({{kWhite, RGB(132, 66, 8), 0}})); // (v * 255 + 15) / 31; the top bit is unused
    const std::uint32_t white565 = 0xFFFF, green565 = 32u << 5;
    EXPECT_EQ(Decode(BuildBmp(Direct(16, {{white565, green565}}, {0xF800, 0x07E0, 0x001F}))),
              MakeRaster({{kWhite, RGB(0, 130, 0)}}));
    // Unusual widths: 2-3-1 bits, and a mask with no bits at all.
    EXPECT_EQ(Decode(BuildBmp(Direct(16, {{0x3F, 0x20}}, {0x30, 0x0E, 0x01}))), MakeRaster({{kWhite, RGB(170, 0, 0)}}));
    EXPECT_EQ(Decode(BuildBmp(Direct(16, {{0xFFFF}}, {0xFF00, 0x00FF, 0}))), MakeRaster({{RGB(255, 255, 0)}}));
}

TEST(DibPaint, ThirtyTwoBitsInAnyChannelOrder)
{
    EXPECT_EQ(Decode(BuildBmp(Direct(32, {{0xFF112233}}))), MakeRaster({{RGB(0x11, 0x22, 0x33)}}));
    EXPECT_EQ(Decode(BuildBmp(Direct(32, {{0x112233FF}}, {0xFF000000, 0x00FF0000, 0x0000FF00}))),
              MakeRaster({{RGB(0x11, 0x22, 0x33)}}));
    // 10-10-10: the top 8 of 10 bits, rounded.
    EXPECT_EQ(Decode(BuildBmp(Direct(32, {{(1023u << 20) | (512u << 10) | 0u}}, {0x3FF00000, 0x000FFC00, 0x000003FF}))),
              MakeRaster({{RGB(255, 128, 0)}}));
}

// The row loops of the direct decoders against a per-pixel reference, over every row padding.
TEST(DibPaint, DirectDecodersMatchAReferenceOnOddSizes)
{
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {3, 1}, {1, 3}, {5, 4}, {17, 9}}) {
        std::vector<std::vector<std::uint32_t>> rows(std::size_t(h), std::vector<std::uint32_t>(std::size_t(w), 0u));
        CRaster expected;
        ASSERT_TRUE(expected.Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = RGB(x * 13 + y, 255 - x * 7, y * 29 + 3);
                rows[std::size_t(y)][std::size_t(x)] = c;
                expected.SetPixel(x, y, c);
            }
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_EQ(Decode(BuildBmp(Direct(24, rows))), expected);
        for (auto& row : rows)
            for (auto& c : row) // stored 0xAARRGGBB with junk in the unused byte
                c = 0xA5000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        EXPECT_EQ(Decode(BuildBmp(Direct(32, rows))), expected);
    }
}

TEST(DibPaint, CoreHeaderUsesThreeByteEntries)
{
    CBmpFields s = Indexed(8, {{0, 1}, {2, 1}}, {kRed, kGreen, kBlue});
    s.nHeaderSize = 12;
    s.palette.resize(256, RGB(9, 9, 9));
    EXPECT_EQ(Decode(BuildBmp(s)), MakeRaster({{kRed, kGreen}, {kBlue, kGreen}}));
}

TEST(DibPaint, UnscaledSubRectanglesClip)
{
    const CDibHolder dib(ReadBytes(BuildBmp(Indexed(8, {{0, 1, 2}, {3, 0, 1}}, {kRed, kGreen, kBlue, kWhite}))));
    CRaster target = MakeUniform(4, 3, RGB(7, 7, 7));
    // Source (1,0)-(3,2) to (2,1): the right column falls off the target.
    EXPECT_TRUE(DibPaint(target, RECT{2, 1, 4, 3}, dib.hDib, RECT{1, 0, 3, 2}, nullptr));
    const COLORREF g = RGB(7, 7, 7);
    EXPECT_EQ(target, MakeRaster({{g, g, g, g}, {g, g, kGreen, kBlue}, {g, g, kRed, kGreen}}));
    // A source rectangle partly outside the image paints only what exists.
    target = MakeUniform(3, 2, g);
    EXPECT_TRUE(DibPaint(target, RECT{0, 0, 3, 2}, dib.hDib, RECT{-1, 1, 2, 3}, nullptr));
    EXPECT_EQ(target, MakeRaster({{g, kWhite, kRed}, {g, g, g}}));
}

TEST(DibPaint, StretchIsNearestNeighbour)
{
    const CDibHolder dib(ReadBytes(BuildBmp(Indexed(8, {{0, 1}, {2, 3}}, {kRed, kGreen, kBlue, kWhite}))));
    CRaster big;
    ASSERT_TRUE(big.Create(4, 4));
    EXPECT_TRUE(DibPaint(big, RECT{0, 0, 4, 4}, dib.hDib, RECT{0, 0, 2, 2}, nullptr));
    EXPECT_EQ(big, MakeRaster({{kRed, kRed, kGreen, kGreen},
                               {kRed, kRed, kGreen, kGreen},
                               {kBlue, kBlue, kWhite, kWhite},
                               {kBlue, kBlue, kWhite, kWhite}}));
    CRaster one;
    ASSERT_TRUE(one.Create(1, 2));
    EXPECT_TRUE(DibPaint(one, RECT{0, 0, 1, 2}, dib.hDib, RECT{0, 0, 2, 2}, nullptr));
    EXPECT_EQ(one, MakeRaster({{kGreen}, {kWhite}})); // each centre falls in the right column
    // Clipped on the target, and an empty rectangle paints nothing.
    CRaster clipped = MakeUniform(2, 2, 1);
    EXPECT_TRUE(DibPaint(clipped, RECT{-2, -2, 2, 2}, dib.hDib, RECT{0, 0, 2, 2}, nullptr));
    EXPECT_EQ(clipped, MakeRaster({{kWhite, kWhite}, {kWhite, kWhite}}));
    EXPECT_FALSE(DibPaint(clipped, RECT{0, 0, 0, 2}, dib.hDib, RECT{0, 0, 2, 2}, nullptr));
}

// Blocks not built by the reader are checked as well: nothing is read past their end.
TEST(DibPaint, RefusesABlockThatIsTooShort)
{
    const std::vector<std::uint8_t> file = BuildBmp(Indexed(8, {{0, 1, 2}, {3, 0, 1}}, {kRed, kGreen, kBlue, kWhite}));
    for (std::size_t cut : {std::size_t(1), std::size_t(4), std::size_t(8)}) {
        const std::size_t n = file.size() - 14 - cut;
        const CDibHolder block(GlobalAlloc(n));
        std::copy(file.begin() + 14, file.begin() + 14 + std::ptrdiff_t(n), CBlockLock(block.hDib).Bytes());
        CRaster target;
        ASSERT_TRUE(target.Create(3, 2));
        // One byte short is the last row's padding only.
        EXPECT_EQ(DibPaint(target, RECT{0, 0, 3, 2}, block.hDib, RECT{0, 0, 3, 2}, nullptr), cut == 1) << cut;
    }
}
