// ReadBmpBytes: which files hold together, where the pixels start, and what is refused.
#include "BmpBuilder.h"
#include "dib/BmpSource.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
const std::string kReadError = "Error reading DIB section.";

// 3 x 2, 8 bits, 4 table entries: the top row red green blue, the bottom row white black red.
CBmpFields Small8()
{
    CBmpFields s;
    s.nWidth = 3;
    s.nHeight = 2;
    s.nBitCount = 8;
    s.nColoursUsed = 4;
    s.palette = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    s.pixels = StoreRows({{0, 1, 2}, {3, 5, 0}}, 8);
    return s;
}
const CRaster kSmall8 = [] {
    return MakeRaster({{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {RGB(255, 255, 255), 0, RGB(255, 0, 0)}});
}();

std::string Refusal(const std::vector<std::uint8_t>& bytes)
{
    std::string strError;
    const CDibHolder dib(ReadBytes(bytes, &strError));
    return dib.hDib ? std::string("accepted") : strError;
}

// The first line of a refusal: the message the program has always shown.
std::string FirstLine(const std::vector<std::uint8_t>& bytes)
{
    const std::string text = Refusal(bytes);
    return text.substr(0, text.find('\n'));
}
} // namespace

TEST(BmpRead, PlainFileDecodes) { EXPECT_EQ(Decode(BuildBmp(Small8())), kSmall8); }

// The bits offset of the file header is honoured: a gap after the table no longer misplaces the pixels.
TEST(BmpRead, BitsOffsetLeavesAGap)
{
    CBmpFields s = Small8();
    s.nGap = 37;
    EXPECT_EQ(Decode(BuildBmp(s)), kSmall8);
}

// Offsets that cannot be right fall back to the pixels right behind the table.
TEST(BmpRead, NonsenseOffsetsFallBackBehindTheTable)
{
    for (std::uint32_t offset : {0u, 10u, 14u + 20u, 1000000u}) {
        SCOPED_TRACE(offset);
        CBmpFields s = Small8();
        s.nBitsOffset = offset;
        EXPECT_EQ(Decode(BuildBmp(s)), kSmall8);
    }
}

// An offset into the table means a short table: the missing entries read as black.
TEST(BmpRead, OffsetInsideTheTableShortensIt)
{
    CBmpFields s = Small8();
    s.nColoursUsed = 0;              // 256 entries declared
    s.nBitsOffset = 14 + 40 + 4 * 4; // but only 4 present
    const CRaster picture = Decode(BuildBmp(s));
    EXPECT_EQ(picture, kSmall8);
}

// Bit-field masks behind a 40-byte header are skipped (the pixels once started 12 bytes early).
TEST(BmpRead, MasksBehindTheHeaderAreSkipped)
{
    CBmpFields s;
    s.nWidth = 2;
    s.nBitCount = 32;
    s.nCompression = 3;
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red in the low byte
    s.pixels = StoreRows({{0x00332211, 0x00665544}}, 32);
    const CDibHolder dib(ReadBytes(BuildBmp(s)));
    ASSERT_NE(dib.hDib, nullptr);
    const CBlockLock lock(dib.hDib);
    EXPECT_EQ(DibBits(lock.Bytes()) - lock.Bytes(), 52);
    EXPECT_EQ(PaintWhole(dib.hDib), MakeRaster({{RGB(0x11, 0x22, 0x33), RGB(0x44, 0x55, 0x66)}}));
}

TEST(BmpRead, TopDownShowsUpright)
{
    CBmpFields s = Small8();
    s.nHeight = -2;
    s.pixels = StoreRows({{0, 1, 2}, {3, 5, 0}}, 8, true);
    EXPECT_EQ(Decode(BuildBmp(s)), kSmall8);
}

// Truncation anywhere: header, masks, table, pixels. The last row's padding alone may be missing.
TEST(BmpRead, ShortFilesAreRefused)
{
    const std::vector<std::uint8_t> whole = BuildBmp(Small8());
    const std::size_t padding = 1; // rows of 3 bytes are padded to 4
    for (std::size_t n : {std::size_t(0), std::size_t(2), std::size_t(13), std::size_t(14), std::size_t(20),
                          std::size_t(53), std::size_t(54 + 15), whole.size() - padding - 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FirstLine({whole.begin(), whole.begin() + std::ptrdiff_t(n)}), kReadError);
    }
    EXPECT_EQ(Decode({whole.begin(), whole.end() - std::ptrdiff_t(padding)}), kSmall8);

    CBmpFields masks;
    masks.nBitCount = 16;
    masks.nCompression = 3;
    masks.masks = {0xF800, 0x07E0, 0x001F};
    masks.pixels = {0, 0, 0, 0};
    const std::vector<std::uint8_t> bf = BuildBmp(masks);
    EXPECT_EQ(FirstLine({bf.begin(), bf.begin() + 14 + 40 + 8}), kReadError);
}

TEST(BmpRead, FourteenByteFileAndMissingSignatureAreRefused)
{
    std::vector<std::uint8_t> header(14, 0);
    header[0] = 'B';
    header[1] = 'M';
    EXPECT_EQ(FirstLine(header), kReadError);
    std::vector<std::uint8_t> png = BuildBmp(Small8());
    png[0] = 0x89;
    png[1] = 'P';
    EXPECT_EQ(FirstLine(png), kReadError);
}

TEST(BmpRead, HeadersThatDoNotHoldTogetherAreRefused)
{
    struct Case {
        const char* name;
        void (*change)(CBmpFields&);
    };
    const Case cases[] = {
        {"header size 66", [](CBmpFields& s) { s.nHeaderSize = 66; }},
        {"header size 8", [](CBmpFields& s) { s.nHeaderSize = 8; }},
        {"planes 2", [](CBmpFields& s) { s.nPlanes = 2; }},
        {"bit count 30000", [](CBmpFields& s) { s.nBitCount = 30000; }},
        {"bit count 64", [](CBmpFields& s) { s.nBitCount = 64; }},
        {"width 0", [](CBmpFields& s) { s.nWidth = 0; }},
        {"negative width", [](CBmpFields& s) { s.nWidth = -3; }},
        {"height 0", [](CBmpFields& s) { s.nHeight = 0; }},
        {"JPEG", [](CBmpFields& s) { s.nCompression = 4; }},
        {"RLE8 on 24 bits",
         [](CBmpFields& s) {
             s.nBitCount = 24;
             s.nCompression = 1;
         }},
        {"bit fields on 8 bits", [](CBmpFields& s) { s.nCompression = 3; }},
        {"OS/2 Huffman",
         [](CBmpFields& s) {
             s.nHeaderSize = 64;
             s.nBitCount = 1;
             s.nCompression = 3;
         }},
        {"OS/2 RLE24",
         [](CBmpFields& s) {
             s.nHeaderSize = 64;
             s.nBitCount = 24;
             s.nCompression = 4;
         }},
        {"colours used 2^31 with the table read from there",
         [](CBmpFields& s) {
             s.nColoursUsed = 0x80000000u;
             s.nBitsOffset = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBmpFields s = Small8();
        c.change(s);
        EXPECT_EQ(FirstLine(BuildBmp(s)), kReadError);
    }
}

TEST(BmpRead, ColoursUsedBeyondTheBitCountIsClamped)
{
    CBmpFields s;
    s.nWidth = 2;
    s.nBitCount = 1;
    s.nColoursUsed = 300;
    for (int i = 0; i < 300; ++i)
        s.palette.push_back(RGB(i, i, i));
    s.pixels = StoreRows({{0, 1}}, 1);
    const CDibHolder dib(ReadBytes(BuildBmp(s)));
    ASSERT_NE(dib.hDib, nullptr);
    EXPECT_EQ(DibDescribe(dib.hDib)->nColourCount, 2);
    EXPECT_EQ(PaintWhole(dib.hDib), MakeRaster({{RGB(0, 0, 0), RGB(1, 1, 1)}}));
}

// Sizes whose products overflow or that no memory holds: refused with the size, before allocating.
TEST(BmpRead, ImagesTooLargeAreRefusedWithTheirSize)
{
    CBmpFields s = Small8();
    s.nWidth = 70000;
    s.nHeight = 70000;
    EXPECT_EQ(Refusal(BuildBmp(s)), "The image is too large to open: 70000 x 70000 pixels.");
    s.nWidth = 0x7FFFFFFF;
    s.nHeight = int(0x80000000u); // top-down, the most negative height
    EXPECT_EQ(Refusal(BuildBmp(s)).rfind("The image is too large to open: 2147483647 x ", 0), 0u);

    SetMemoryBudgetForTesting(1000);
    s = Small8();
    s.nWidth = 100;
    s.nHeight = 10;
    EXPECT_EQ(Refusal(BuildBmp(s)), "The image is too large to open: 100 x 10 pixels.");
    SetMemoryBudgetForTesting(std::nullopt);
}

// The second line of "Error reading DIB section." says why in plain words.
TEST(BmpRead, RefusalsSayWhyOnASecondLine)
{
    const std::vector<std::uint8_t> whole = BuildBmp(Small8());
    std::vector<std::uint8_t> badBits = whole;
    badBits[28] = 7;
    const std::string text = "just some words\nand a second line\n";
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string strWhy;
    } cases[] = {
        {{}, "The file is empty."},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "It is a PNG image, not a BMP file."},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, "It is a JPEG image, not a BMP file."},
        {{text.begin(), text.end()}, "It is a text file, not a BMP file."},
        {{0, 1, 2, 3, 'B', 'M'}, "It does not start with \"BM\", as a BMP file does."},
        {{whole.begin(), whole.begin() + 30}, "The file ends after 30 of the 54 bytes its header promises."},
        {{whole.begin(), whole.end() - 3},
         "The file ends after " + std::to_string(whole.size() - 3) + " of the " + std::to_string(whole.size() - 1) +
             " bytes its header promises."},
        {badBits, "Its header is damaged at byte 28: the bit count 7 is not one a BMP file uses."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.bytes), kReadError + "\n" + c.strWhy);
}

namespace {
// A file of nSize bytes whose first part is `head` and the rest zeros; counts what the reader reads.
class CCountingSource : public CBmpSource {
public:
    CCountingSource(std::vector<std::uint8_t> head, std::uint64_t nSize) : m_head(std::move(head)), m_nSize(nSize) {}
    std::uint64_t Size() const override { return m_nSize; }
    bool ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount) override
    {
        if (nOffset > m_nSize || nCount > m_nSize - nOffset)
            return false;
        m_nRead += nCount;
        for (std::size_t i = 0; i < nCount; ++i)
            pOut[i] = nOffset + i < m_head.size() ? m_head[std::size_t(nOffset + i)] : 0;
        return true;
    }
    std::uint64_t BytesRead() const { return m_nRead; }

private:
    std::vector<std::uint8_t> m_head;
    std::uint64_t m_nSize;
    std::uint64_t m_nRead = 0;
};
} // namespace

// Only the bytes the headers say the picture needs are read, never what trails behind them.
TEST(BmpRead, TrailingBytesAreNeverRead)
{
    CBmpFields plain;
    plain.nWidth = 10;
    plain.nHeight = 10;
    plain.pixels.assign(32 * 10, 7);
    CBmpFields rle;
    rle.nWidth = 10;
    rle.nHeight = 10;
    rle.nBitCount = 8;
    rle.nCompression = 1;
    rle.palette = {RGB(1, 2, 3)};
    rle.nColoursUsed = 1;
    for (int y = 0; y < 10; ++y)
        rle.pixels.insert(rle.pixels.end(), {10, 0, 0, 0}); // a row, then end of line; no end code
    for (const CBmpFields& fields : {plain, rle}) {
        const std::vector<std::uint8_t> bytes = BuildBmp(fields);
        CCountingSource source(bytes, std::uint64_t(4) << 30);
        std::string strError;
        const CDibHolder dib(ReadBmpFrom(source, &strError));
        ASSERT_NE(dib.hDib, nullptr) << strError;
        EXPECT_EQ(PaintWhole(dib.hDib), Decode(bytes));
        EXPECT_LE(source.BytesRead(), fields.nCompression == 0 ? bytes.size() + 154 : std::uint64_t(64 * 1024 + 1024));
    }
}

// The pixel limit can be lowered, so that a service refuses bombs before it reads them.
TEST(BmpRead, PixelLimitCanBeLowered)
{
    CBmpFields s;
    s.nWidth = 20;
    s.nHeight = 5;
    s.pixels.assign(60 * 5, 1);
    SetImagePixelLimit(99);
    const std::string refused = Refusal(BuildBmp(s));
    SetImagePixelLimit(100);
    const std::string accepted = Refusal(BuildBmp(s));
    SetImagePixelLimit(0);
    EXPECT_EQ(refused, "The image is too large to open: 20 x 5 pixels.");
    EXPECT_EQ(accepted, "accepted");
    EXPECT_EQ(ImagePixelLimit(), kMaxImagePixels);
}
