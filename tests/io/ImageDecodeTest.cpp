// Decoding through the I/O layer: every format x kind of picture made by Qt's own writers, opened by
// the document through the BMP reader's hook, compared with an independent reference.
#include "io/ImageDecode.h"
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Dib.h"
#include "io/ImageIo.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// A DIB row is padded to a multiple of 4 bytes: five pixels take 15 bytes at 24 bits and are
// stored in 16, or 5 bytes at 8 bits, stored in 8.
constexpr int kW = 5, kH = 3; // an odd width, so rows are padded

// The order matters: KindName and MakeFixture use the value as an index into their arrays, so a
// new kind needs an entry at the same place in both.
enum class EKind { Grey, Palette, Colour, Alpha, Deep, Grey16 };

const char* KindName(EKind e)
{
    static const char* names[] = {"grey", "palette", "colour", "alpha", "16-bit", "grey16"};
    return names[int(e)];
}

// The fixture's straight (unpremultiplied) RGBA, 16 bits a channel; 8-bit kinds use the high bytes.
struct CRgba16 {
    unsigned r, g, b, a;
};
// The one definition of each fixture's colours. MakeFixture writes them into the image and
// Expected derives the wanted result from them, so the two can't drift apart.
CRgba16 Pixel(EKind eKind, int x, int y)
{
    // Multiplying by 257 repeats a byte in both halves of the 16 bits, so both v >> 8 and v / 257
    // give the byte back. The largest grey here is 160 + 60 + 1 = 221, which still fits.
    const unsigned grey = unsigned(40 * x + 30 * y + 1) * 257;
    // One alpha for each column, from fully transparent at x = 0 to opaque at x = 4.
    static const unsigned alphas[kW] = {0, 60, 128, 200, 255};
    static const CRgba16 table[4] = {{255 * 257, 0, 0, 65535},
                                     {0, 128 * 257, 255 * 257, 65535},
                                     {17 * 257, 34 * 257, 51 * 257, 65535},
                                     {65535, 65535, 65535, 65535}};
    switch (eKind) {
    case EKind::Grey:
        return {grey, grey, grey, 65535};
    case EKind::Grey16:
        // The added amount makes the value differ from a repeated byte. At (2, 0) it is 81 x 257 +
        // 207 = 21024, and 21024 / 257 = 81.8 must come out as 82.
        return {grey + 100 * unsigned(x) + 7, grey + 100 * unsigned(x) + 7, grey + 100 * unsigned(x) + 7, 65535};
    case EKind::Palette:
        return table[(x + y) % 4];
    case EKind::Deep:
        // These values tell rounding from dropping the low byte. Red at (0, 1) is 129, and 129 /
        // 257 = 0.502 rounds to 1, where a shift would give 0. Blue in row 0 is 128, just under a
        // half, and gives 0.
        return {unsigned(13107 * x + 129 * y), unsigned(65535 - 9000 * x - 300), unsigned(20000 * y + 128), 65535};
    default:
        break;
    }
    // Colour and Alpha share one formula and differ only in the alpha. Each channel stays within a
    // byte before the multiplication, for example red up to 160 + 40 + 3 = 203.
    const unsigned a = eKind == EKind::Alpha ? alphas[x] * 257 : 65535;
    return {unsigned(40 * x + 20 * y + 3) * 257, unsigned(255 - 50 * x) * 257, unsigned(90 * y + 7) * 257, a};
}

QImage MakeFixture(EKind eKind)
{
    // In the order of EKind. Format_ARGB32 holds colours that aren't multiplied by alpha, which
    // matches what Pixel returns.
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGB32,
                                      QImage::Format_ARGB32,     QImage::Format_RGBX64,   QImage::Format_Grayscale16};
    QImage image(kW, kH, formats[int(eKind)]);
    if (eKind == EKind::Palette)
        for (int i = 0; i < 4; ++i) {
            // In row 0 Pixel returns table entry (i + 0) % 4 = i, so this copies the table in
            // order.
            const CRgba16 c = Pixel(eKind, i, 0);
            image.setColor(i, qRgb(int(c.r >> 8), int(c.g >> 8), int(c.b >> 8)));
        }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const CRgba16 c = Pixel(eKind, x, y);
            switch (eKind) {
            case EKind::Grey:
                image.scanLine(y)[x] = uchar(c.r >> 8);
                break;
            case EKind::Grey16:
                reinterpret_cast<quint16*>(image.scanLine(y))[x] = quint16(c.r);
                break;
            case EKind::Palette:
                // Stores the index, not a colour. It has to be the same expression as in Pixel, or
                // the picture and its expected colours would disagree.
                image.scanLine(y)[x] = uchar((x + y) % 4);
                break;
            case EKind::Deep:
                reinterpret_cast<QRgba64*>(image.scanLine(y))[x] =
                    QRgba64::fromRgba64(quint16(c.r), quint16(c.g), quint16(c.b), 65535);
                break;
            default:
                // Serves Colour and Alpha. For Colour the alpha byte is 255, the value
                // Format_RGB32 wants there.
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                    qRgba(int(c.r >> 8), int(c.g >> 8), int(c.b >> 8), int(c.a >> 8));
            }
        }
    return image;
}

// What the program must show: laid over white, then rounded to 8 bits, computed in floating point.
COLORREF Expected(EKind eKind, int x, int y)
{
    const CRgba16 c = Pixel(eKind, x, y);
    // The two wide kinds are fully opaque, so only the other kinds need blending.
    const bool bWide = eKind == EKind::Deep || eKind == EKind::Grey16;
    auto channel = [&](unsigned v) -> int {
        if (!bWide) {
            const double a = double(c.a >> 8) / 255.0;
            // At (1, 0) of the Alpha kind red is 43 and alpha 60: 43 x 60 / 255 + 195 = 205.1, so
            // 205. Where alpha is 0 the result is plain white.
            return int(std::lround(double(v >> 8) * a + 255.0 * (1.0 - a)));
        }
        // 65535 / 255 = 257, so this scales the full 16-bit range onto 0 to 255.
        return int(std::lround(double(v) / 257.0));
    };
    return RGB(channel(c.r), channel(c.g), channel(c.b));
}

std::string Encode(const QImage& image, const char* pszFormat)
{
    // Declared before the buffer that writes into it, so it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, pszFormat);
    if (std::string(pszFormat) == "jpeg")
        writer.setQuality(100);
    // At quality 100 Qt's WebP writer is lossless, which the zero tolerance for WebP relies on.
    // JPEG loses a little even at 100.
    if (std::string(pszFormat) == "webp")
        writer.setQuality(100);
    // An empty string reports the failure, for instance when Qt has no writer for the format;
    // FormatsByKindOfPicture checks for it before opening.
    if (!writer.write(image))
        return {};
    return bytes.toStdString();
}

// What is kept of an attempt to open once the document and the recorder are gone. Without an image
// the bit count stays 0 and the picture stays empty.
struct COpened {
    std::string strFormat;
    int nBitCount = 0;
    CRaster picture;
    std::vector<std::string> messages;
};

COpened OpenBytes(const std::string& strBytes)
{
    InitImageIo();
    // Has to exist before the open, so that messages raised during it end up in the list.
    CMessageBoxRecorder recorder;
    CCorvalaDoc doc;
    doc.OnOpenBytes(reinterpret_cast<const std::uint8_t*>(strBytes.data()), strBytes.size(), "-");
    COpened opened;
    opened.strFormat = doc.GetFormatName();
    if (const auto info = DibDescribe(doc.GetImageHandle()))
        opened.nBitCount = info->nBitCount;
    // Paints only when the open left an image, so a refused file can be recognised by its empty
    // picture.
    if (doc.GetImageHandle())
        PaintDocument(doc, opened.picture);
    for (const CMessageBoxRequest& m : recorder.messages)
        opened.messages.push_back(m.strText);
    return opened;
}

// The worst error over all pixels and the three channels; 0 means an exact match. It reads kW x kH
// pixels whatever the size of the picture, so FormatsByKindOfPicture asserts the size first.
int LargestDifference(const CRaster& picture, EKind eKind)
{
    int largest = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const COLORREF got = picture.GetPixel(x, y), want = Expected(eKind, x, y);
            largest = std::max({largest, std::abs(int(GetRValue(got)) - int(GetRValue(want))),
                                std::abs(int(GetGValue(got)) - int(GetGValue(want))),
                                std::abs(int(GetBValue(got)) - int(GetBValue(want)))});
        }
    return largest;
}
} // namespace

TEST(ImageDecode, FormatsByKindOfPicture)
{
    // pszWriter is the name Qt's writer takes, pszFormat the one the document must report. The
    // 16-bit kinds end up with 8 bits a channel. A palette picture sent through PPM comes back
    // with 24 bits, as that format has no palette.
    struct CCase {
        const char* pszWriter;
        const char* pszFormat;
        EKind eKind;
        int nBitCount;  // what the DIB holds
        int nTolerance; // 0: exact
    } cases[] = {
        {"png", "PNG", EKind::Grey, 8, 0},      {"png", "PNG", EKind::Palette, 8, 0},
        {"png", "PNG", EKind::Colour, 24, 0},   {"png", "PNG", EKind::Alpha, 24, 0},
        {"png", "PNG", EKind::Deep, 24, 0},     {"png", "PNG", EKind::Grey16, 8, 0},
        {"tiff", "TIFF", EKind::Grey, 8, 0},    {"tiff", "TIFF", EKind::Palette, 8, 0},
        {"tiff", "TIFF", EKind::Colour, 24, 0}, {"tiff", "TIFF", EKind::Alpha, 24, 0},
        {"tiff", "TIFF", EKind::Deep, 24, 0},   {"tiff", "TIFF", EKind::Grey16, 8, 0},
        {"webp", "WebP", EKind::Colour, 24, 0}, {"webp", "WebP", EKind::Alpha, 24, 0},
        {"jpeg", "JPEG", EKind::Grey, 8, 2},    {"pgm", "PGM", EKind::Grey, 8, 0},
        {"ppm", "PPM", EKind::Colour, 24, 0},   {"ppm", "PPM", EKind::Palette, 24, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszWriter) + " " + KindName(c.eKind));
        const std::string bytes = Encode(MakeFixture(c.eKind), c.pszWriter);
        ASSERT_FALSE(bytes.empty());
        const COpened opened = OpenBytes(bytes);
        // The text after << is evaluated only when the assertion fails, and then the list has a
        // first message.
        ASSERT_TRUE(opened.messages.empty()) << opened.messages.front();
        EXPECT_EQ(opened.strFormat, c.pszFormat);
        EXPECT_EQ(opened.nBitCount, c.nBitCount);
        ASSERT_EQ(opened.picture.Width(), kW);
        ASSERT_EQ(opened.picture.Height(), kH);
        EXPECT_LE(LargestDifference(opened.picture, c.eKind), c.nTolerance);
    }
}

// The GIF is spelled out byte by byte with its length, because the zeros inside would end a plain
// C string early. Both files have fewer than 8 bits a pixel in their data but must open as 8-bit
// DIBs.
TEST(ImageDecode, FirstFrameOfGifAndBilevelPbm)
{
    // 1 x 1 GIF89a: a two-entry table (red, black), the pixel index 0.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);
    const COpened fromGif = OpenBytes(gif);
    ASSERT_TRUE(fromGif.messages.empty()) << fromGif.messages.front();
    EXPECT_EQ(fromGif.strFormat, "GIF");
    EXPECT_EQ(fromGif.nBitCount, 8);
    EXPECT_EQ(fromGif.picture.GetPixel(0, 0), RGB(255, 0, 0));

    QImage mono(3, 2, QImage::Format_Mono);
    mono.fill(0);
    mono.setPixel(1, 0, 1);
    mono.setPixel(2, 1, 1);
    const COpened fromPbm = OpenBytes(Encode(mono, "pbm"));
    ASSERT_TRUE(fromPbm.messages.empty()) << fromPbm.messages.front();
    EXPECT_EQ(fromPbm.strFormat, "PBM");
    EXPECT_EQ(fromPbm.nBitCount, 8);
    // pixel() looks the index up in the colour table, so the expected colours hold whichever of
    // the two indices is black.
    const COLORREF expected[2][3] = {{mono.pixel(0, 0), mono.pixel(1, 0), mono.pixel(2, 0)},
                                     {mono.pixel(0, 1), mono.pixel(1, 1), mono.pixel(2, 1)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const QRgb q = expected[y][x];
            EXPECT_EQ(fromPbm.picture.GetPixel(x, y), RGB(qRed(q), qGreen(q), qBlue(q))) << x << "," << y;
        }
}

namespace {
// The CRC-32 that PNG uses, taken bit by bit from the lowest. The inner mask is all ones when the
// bit shifted out is 1 and zero otherwise, so the polynomial is applied only in the first case.
// The loop variable is unsigned, since a negative char would also change the upper 24 bits.
std::uint32_t Crc32(const std::string& strBytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : strBytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 20000 becomes 00 00 4E
// 20. The string must already reach to at + 4.
void PutBigEndian(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + std::size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}

// A PNG whose header claims w x h pixels (the data behind it is a 1 x 1 picture's).
std::string PngClaiming(std::uint32_t w, std::uint32_t h)
{
    std::string png = Encode(MakeFixture(EKind::Colour).copy(0, 0, 1, 1), "png");
    // Signature (8), IHDR length (4) and type (4), then width and height; the CRC covers type and data.
    PutBigEndian(png, 16, w);
    PutBigEndian(png, 20, h);
    // The type and the 13 data bytes are the 17 bytes from offset 12, and the checksum follows at
    // 29. It is computed after both sizes are in place; with a stale one the file would count as
    // damaged and the size checks wouldn't be what refuses it.
    PutBigEndian(png, 29, Crc32(png.substr(12, 17)));
    return png;
}
} // namespace

TEST(ImageDecode, DamagedAndOversizedFilesAreRefusedWithAMessage)
{
    const std::string png = Encode(MakeFixture(EKind::Colour), "png");
    // Forty bytes keep the signature and the whole header chunk, 33 bytes together, and cut the
    // file in the chunk after it. Text with no known signature falls through to the BMP reader, so
    // it gets that reader's message.
    struct CCase {
        const char* pszName;
        std::string strBytes;
        std::string strMessageStart;
    } cases[] = {
        {"truncated", png.substr(0, 40), "Cannot read this PNG file: "},
        {"signature only", png.substr(0, 8), "Cannot read this PNG file: "},
        {"damaged JPEG", std::string("\xFF\xD8\xFF\xE0garbage", 11), "Cannot read this JPEG file: "},
        {"too many pixels", PngClaiming(20000, 20000),
         "The image is too large to open: 20000 x 20000 pixels (400000000 pixels, the limit is 268435456)."},
        {"not an image", "hello, world", "Error reading DIB section."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const COpened opened = OpenBytes(c.strBytes);
        EXPECT_TRUE(opened.picture.IsEmpty());
        ASSERT_EQ(opened.messages.size(), 1u);
        // rfind with position 0 tests whether the message starts with this text. What follows the
        // colon is left open.
        EXPECT_EQ(opened.messages[0].rfind(c.strMessageStart, 0), 0u) << opened.messages[0];
    }
}

TEST(ImageDecode, PixelLimitAndMemoryBudgetAreCheckedBeforeThePixelsAreAllocated)
{
    // 64 million pixels are below the pixel limit, but at 3 bytes each they need 192 million
    // bytes, more than the 64 MiB budget. Only the budget can refuse this file.
    const std::string png = PngClaiming(8000, 8000);
    SetMemoryBudgetForTesting(std::uint64_t(64) << 20);
    const COpened overBudget = OpenBytes(png);
    // The budget and the pixel limit outlast a test, so both are put back before the first
    // assertion that could leave the function.
    SetMemoryBudgetForTesting(std::nullopt);
    ASSERT_EQ(overBudget.messages.size(), 1u);
    EXPECT_EQ(overBudget.messages[0], "Not enough memory to open this PNG file (8000 x 8000 pixels).");

    // A lowered pixel limit (--max-pixels) holds for these formats as for BMP.
    const std::string small = Encode(MakeFixture(EKind::Colour), "png");
    // The fixture has 15 pixels: a limit of 14 must refuse it and a limit of 15 must let it
    // through, so the limit itself is allowed.
    SetImagePixelLimit(kW * kH - 1);
    const COpened overLimit = OpenBytes(small);
    SetImagePixelLimit(kW * kH);
    const COpened atLimit = OpenBytes(small);
    SetImagePixelLimit(0);
    ASSERT_EQ(overLimit.messages.size(), 1u);
    EXPECT_EQ(overLimit.messages[0], "The image is too large to open: 5 x 3 pixels (15 pixels, the limit is 14).");
    EXPECT_TRUE(atLimit.messages.empty());
    EXPECT_EQ(atLimit.picture.Width(), kW);
}

TEST(ImageDecode, TypeComesFromTheContentNotTheName)
{
    InitImageIo();
    const std::string path = ::testing::TempDir() + "/misnamed-png.bmp";
    {
        const std::string png = Encode(MakeFixture(EKind::Colour), "png");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    CMessageBoxRecorder recorder;
    CCorvalaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Deleted ahead of the remaining checks, so a failure among them leaves no file behind.
    std::remove(path.c_str());
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(doc.GetFormatName(), "PNG");
    CRaster picture;
    ASSERT_TRUE(PaintDocument(doc, picture));
    EXPECT_EQ(LargestDifference(picture, EKind::Colour), 0);
}
