// The header routines, the palette and the copy, on blocks read from fixture files.
#include "BmpBuilder.h"
#include "dib/Dib.h"

#include <gtest/gtest.h>

namespace {
// Builds BMP files in memory, turns them into memory blocks with ReadBytes and checks what the
// header, palette, copy and description routines report about them. CDibHolder keeps the block for
// the length of a test; routines that take a byte pointer need a CBlockLock on it, while the
// others take the handle itself. The test palette gives entry i the colour (i, 255 - i, i / 2), so
// that swapped channels or a wrong entry size show up as wrong values.
std::vector<COLORREF> Greys(int n)
{
    std::vector<COLORREF> palette;
    for (int i = 0; i < n; ++i)
        palette.push_back(RGB(i, 255 - i, i / 2));
    return palette;
}

// The table length and the colours-used field are set apart because a field of 0 stands for the
// full 256 entries. The pixels use indices 0 to 5, so the table needs at least six.
std::vector<std::uint8_t> Indexed8(int nTableEntries, std::uint32_t nColoursUsed, std::uint32_t nHeaderSize = 40)
{
    CBmpFields s;
    s.nHeaderSize = nHeaderSize;
    s.nWidth = 3;
    s.nHeight = 2;
    s.nBitCount = 8;
    s.nColoursUsed = nColoursUsed;
    s.palette = Greys(nTableEntries);
    s.pixels = StoreRows({{0, 1, 2}, {3, 4, 5}}, 8);
    return BuildBmp(s);
}
} // namespace

TEST(DibRoutines, ColourCountsPaletteSizesAndBits)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // nBitsAt counts from the start of the info header, as the block does not contain the
        // 14-byte file header.
        int nColours, nPaletteSize, nBitsAt;
    };
    CBmpFields rgb;
    rgb.nWidth = 2;
    rgb.pixels = StoreRows({{RGB(1, 2, 3), RGB(4, 5, 6)}}, 24);
    // Info headers have four-byte entries, so 17 colours take 68 bytes and the pixels start at 40
    // + 68 = 108. The core header has three-byte entries: 256 x 3 = 768, with pixels at 780.
    const Case cases[] = {
        {"24-bit", BuildBmp(rgb), 0, 0, 40},
        {"8-bit, colours used 0", Indexed8(256, 0), 256, 1024, 40 + 1024},
        {"8-bit, colours used 17", Indexed8(17, 17), 17, 68, 40 + 68},
        {"8-bit core header", Indexed8(256, 0, 12), 256, 768, 12 + 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDibHolder dib(ReadBytes(c.bytes));
        ASSERT_NE(dib.hDib, nullptr);
        const CBlockLock lock(dib.hDib);
        const std::uint8_t* p = lock.Bytes();
        EXPECT_EQ(DibColourCount(p), c.nColours);
        EXPECT_EQ(DibPaletteSize(p), c.nPaletteSize);
        EXPECT_EQ(DibBits(p) - p, c.nBitsAt);
        CPalette palette;
        // Without a colour table no palette is made: the call returns false and the entry list
        // stays empty.
        EXPECT_EQ(DibCreatePalette(dib.hDib, palette), c.nColours > 0);
        EXPECT_EQ(int(palette.Entries().size()), c.nColours);
    }
}

TEST(DibRoutines, PaletteTakesTheTableColours)
{
    const CDibHolder dib(ReadBytes(Indexed8(17, 17)));
    CPalette palette;
    ASSERT_TRUE(DibCreatePalette(dib.hDib, palette));
    // The last of 17 entries: red 16, green 255 - 16 = 239, blue 16 / 2 = 8.
    const auto& e = palette.Entries()[16];
    EXPECT_EQ(e.peRed, 16);
    EXPECT_EQ(e.peGreen, 239);
    EXPECT_EQ(e.peBlue, 8);
    EXPECT_EQ(e.peFlags, 0);
    const CDibHolder core(ReadBytes(Indexed8(256, 0, 12)));
    // The palette still holds 17 entries from the first call, so entry 200 can exist only if this
    // call replaces them.
    ASSERT_TRUE(DibCreatePalette(core.hDib, palette));
    EXPECT_EQ(palette.Entries()[200].peRed, 200);
    EXPECT_EQ(palette.Entries()[200].peGreen, 55);
}

// The longer info headers hold the same fields as the 40-byte one (they were once read as core).
TEST(DibRoutines, LongInfoHeadersReadTheirSizes)
{
    for (std::uint32_t size : {40u, 52u, 56u, 64u, 108u, 124u}) {
        SCOPED_TRACE(size);
        CBmpFields s;
        s.nHeaderSize = size;
        // Too wide for the 16-bit width of a core header, so a header misread as core cannot give
        // this value.
        s.nWidth = 70000;
        s.nHeight = -2;
        s.nBitCount = 1;
        s.palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
        // Rows are rounded up to 32 bits: 70031 / 32 = 2188 units of four bytes, or 8752 bytes a
        // row. With all bits set, the pixels take index 1, white.
        s.pixels.assign(((70000 + 31) / 32 * 4) * 2, 0xFF);
        const CDibHolder dib(ReadBytes(BuildBmp(s)));
        ASSERT_NE(dib.hDib, nullptr);
        const CBlockLock lock(dib.hDib);
        EXPECT_EQ(DibWidth(lock.Bytes()), 70000);
        EXPECT_EQ(DibHeight(lock.Bytes()), -2); // stored as it is
        int w = 0, h = 0;
        DibImageSize(dib.hDib, w, h);
        EXPECT_EQ(w, 70000);
        EXPECT_EQ(h, 2); // what the commands use
        const CRaster picture = PaintWhole(dib.hDib);
        // The far corner comes out white only if the row length and the start of the pixels are
        // both right.
        EXPECT_EQ(picture.GetPixel(69999, 1), RGB(255, 255, 255));
    }
}

TEST(DibRoutines, EmptyHandles)
{
    CPalette palette;
    CRaster target;
    ASSERT_TRUE(target.Create(2, 2));
    const RECT rc{0, 0, 2, 2};
    EXPECT_FALSE(DibCreatePalette(nullptr, palette));
    EXPECT_FALSE(DibPaint(target, rc, nullptr, rc, nullptr));
    EXPECT_EQ(DibDuplicate(nullptr), nullptr);
    EXPECT_FALSE(DibDescribe(nullptr).has_value());
    // Starting from 7 shows that the zeros are written by the call and were not there before.
    int w = 7, h = 7;
    DibImageSize(nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(DibRoutines, DuplicateCopiesEveryByte)
{
    const CDibHolder dib(ReadBytes(Indexed8(17, 17)));
    const CDibHolder copy(DibDuplicate(dib.hDib));
    ASSERT_NE(copy.hDib, nullptr);
    // The sizes must match first, because the comparison below reads a.Size() bytes from both
    // blocks.
    ASSERT_EQ(GlobalSize(copy.hDib), GlobalSize(dib.hDib));
    const CBlockLock a(dib.hDib), b(copy.hDib);
    EXPECT_TRUE(std::equal(a.Bytes(), a.Bytes() + a.Size(), b.Bytes()));
    EXPECT_EQ(PaintWhole(copy.hDib), PaintWhole(dib.hDib));
}

TEST(DibRoutines, DescribeNamesTheFormat)
{
    CBmpFields s;
    s.nHeaderSize = 108;
    s.nWidth = 2;
    // A negative height means the rows are stored top down; the description splits it into a
    // height of 3 and the bTopDown flag.
    s.nHeight = -3;
    s.nBitCount = 16;
    s.nCompression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Two 16-bit pixels make a row of four bytes, which needs no padding, and three rows make 12.
    s.pixels.assign(12, 0);
    const CDibHolder dib(ReadBytes(BuildBmp(s)));
    const auto info = DibDescribe(dib.hDib);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->nWidth, 2);
    EXPECT_EQ(info->nHeight, 3);
    EXPECT_TRUE(info->bTopDown);
    EXPECT_EQ(info->nBitCount, 16);
    EXPECT_EQ(info->nHeaderSize, 108u);
    EXPECT_EQ(info->strHeaderKind, "BITMAPV4HEADER (108 bytes)");
    EXPECT_EQ(info->strCompression, "BI_BITFIELDS");
    EXPECT_EQ(info->nColourCount, 0);
    // An uncompressed 8-bit block with a table, to contrast with the masked one above, whose
    // colour count is 0.
    const CDibHolder rle(ReadBytes(Indexed8(17, 17)));
    EXPECT_EQ(DibDescribe(rle.hDib)->strCompression, "BI_RGB");
    EXPECT_EQ(DibDescribe(rle.hDib)->nColourCount, 17);
}
