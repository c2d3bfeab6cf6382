/*
 * Converts a decoded QImage into a packed DIB: header, colour table and bottom-up pixel rows in
 * one block that the caller then owns. DibFromImage picks a builder by pixel format; each builder
 * first brings the picture into a layout it can read, then has AllocateDib lay out the block, and
 * fills in the table and rows. The table is reached by stepping back from the pixel pointer, so
 * its entry count must be the one given to AllocateDib. Failure to convert or allocate comes back
 * as nullptr.
 */
#include "io/ImageToDib.h"

#include "dib/ByteReader.h"

#include <QImage>

#include <algorithm>

namespace {
inline constexpr std::uint32_t kHeaderSize = 40;

// A zero-filled block with the header of a w x h image of nBitCount bits and nEntries table entries;
// nullptr when its size does not fit a BMP.
HDIB AllocateDib(int w, int h, int nBitCount, int nEntries, std::uint8_t*& pBits, std::uint64_t& nStride)
{
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes for 15 of data. With int sides and at most 24 bits a pixel, the 64-bit products
    // cannot overflow.
    nStride = (std::uint64_t(w) * std::uint64_t(nBitCount) + 31) / 32 * 4;
    const std::uint64_t pixels = nStride * std::uint64_t(h);
    const std::uint64_t size = kHeaderSize + std::uint64_t(nEntries) * 4 + pixels;
    // Leaves room for the 54 bytes of BMP file and info headers and a full table of 256 four-byte
    // entries, so that the whole file's size still fits its 32-bit field.
    if (pixels > UINT32_MAX - 54 - 1024 || size > SIZE_MAX)
        return nullptr;
    HDIB hDib = GlobalAlloc(std::size_t(size));
    if (!hDib)
        return nullptr;
    std::uint8_t* p = GlobalLock(hDib);
    // Fields not written here, compression among them, rely on the block being zero-filled; zero
    // there means uncompressed. The positive height is what declares the rows bottom-up.
    PutU32(p, kHeaderSize);
    PutU32(p + 4, std::uint32_t(w));
    PutU32(p + 8, std::uint32_t(h));
    PutU16(p + 12, 1);
    PutU16(p + 14, std::uint16_t(nBitCount));
    PutU32(p + 20, std::uint32_t(pixels));
    PutU32(p + 32, std::uint32_t(nEntries));
    // Callers keep writing through this pointer after the unlock below, so the block must not
    // move.
    pBits = p + kHeaderSize + std::size_t(nEntries) * 4;
    GlobalUnlock(hDib);
    return hDib;
}

// The DIB's row for picture row y (DIB rows run bottom-up).
std::uint8_t* DibRow(std::uint8_t* pBits, std::uint64_t nStride, int h, int y)
{
    // With h = 3, row 0 starts at 2 * nStride and row 2 at pBits itself.
    return pBits + nStride * std::uint64_t(h - 1 - y);
}

// Table entries are stored blue first; the fourth byte is reserved and keeps its zero.
void PutEntry(std::uint8_t* pTable, int i, unsigned r, unsigned g, unsigned b)
{
    pTable[i * 4] = std::uint8_t(b);
    pTable[i * 4 + 1] = std::uint8_t(g);
    pTable[i * 4 + 2] = std::uint8_t(r);
}

HDIB GreyDib(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::uint8_t* bits = nullptr;
    std::uint64_t stride = 0;
    HDIB hDib = AllocateDib(w, h, 8, 256, bits, stride);
    if (!hDib)
        return nullptr;
    std::uint8_t* table = bits - 1024;
    // Entry i is grey level i, so samples can be stored as indices without a lookup.
    for (int i = 0; i < 256; ++i)
        PutEntry(table, i, unsigned(i), unsigned(i), unsigned(i));
    const bool b16 = image.format() == QImage::Format_Grayscale16;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = DibRow(bits, stride, h, y);
        if (b16) {
            // Since 65535 / 255 = 257, a sample that is an exact multiple of 257 returns to its
            // 8-bit level: 32896 = 128 * 257 gives 128.
            const auto* in = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = std::uint8_t(Round16To8(in[x]));
        } else {
            std::copy_n(image.constScanLine(y), w, out);
        }
    }
    return hDib;
}

HDIB PaletteDib(const QImage& source)
{
    // One-bit pictures are widened to a byte per pixel, so the loops below need not know their bit
    // order.
    const QImage image = source.format() == QImage::Format_Indexed8 ? source
                                                                     : source.convertToFormat(QImage::Format_Indexed8);
    if (image.isNull())
        return nullptr;
    const int w = image.width(), h = image.height();
    const QList<QRgb> colours = image.colorTable();
    // Indices past the table read as black, as a short BMP table does.
    int nEntries = int(std::min<qsizetype>(colours.size(), 256));
    // With 4 colours and a pixel of index 9, the table grows to 10 entries and entries 4 to 9 stay
    // black. Each row must have a pixel for max_element to point at, which DibFromImage's size
    // check ensures.
    for (int y = 0; y < h; ++y) {
        const uchar* in = image.constScanLine(y);
        nEntries = std::max(nEntries, int(*std::max_element(in, in + w)) + 1);
    }
    std::uint8_t* bits = nullptr;
    std::uint64_t stride = 0;
    HDIB hDib = AllocateDib(w, h, 8, nEntries, bits, stride);
    if (!hDib)
        return nullptr;
    std::uint8_t* table = bits - std::size_t(nEntries) * 4;
    // Runs over the colours the picture has, not over nEntries, which may be larger. Transparency
    // is blended in here because the table has no alpha.
    for (int i = 0; i < int(std::min<qsizetype>(colours.size(), 256)); ++i) {
        const QRgb c = colours[i];
        const unsigned a = unsigned(qAlpha(c));
        PutEntry(table, i, OverWhite8(unsigned(qRed(c)), a), OverWhite8(unsigned(qGreen(c)), a),
                 OverWhite8(unsigned(qBlue(c)), a));
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), w, DibRow(bits, stride, h, y));
    return hDib;
}

// True for channels of more than 8 bits, 10-bit ones included. ColourDib reads these as 16-bit so
// that blending happens at full precision and the rounding to 8 bits comes last.
bool HasWideChannels(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_BGR30:
    case QImage::Format_RGB30:
        return true;
    default:
        return false;
    }
}

// The 24-bit colour the program shows for an 8-bit ARGB pixel.
inline QRgb OverWhite(QRgb c)
{
    // The result is opaque, so colours compare as whole values: pixels with alpha 0 become the
    // same white whatever colour they carried.
    const unsigned a = unsigned(qAlpha(c));
    return qRgb(int(OverWhite8(unsigned(qRed(c)), a)), int(OverWhite8(unsigned(qGreen(c)), a)),
                int(OverWhite8(unsigned(qBlue(c)), a)));
}

// A picture of a palette format that its reader handed over as 32-bit (GIF): 8-bit again with its
// colours as the table, or nullptr (and bTooMany) when it has more than 256 of them.
HDIB RebuiltPaletteDib(const QImage& source, bool& bTooMany)
{
    // Stays false when nullptr means a failed conversion or allocation, which the caller must not
    // mistake for too many colours.
    bTooMany = false;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    const int w = image.width(), h = image.height();
    QRgb colours[256];
    int nColours = 0;
    // Returns the colour's index, adding it in order of first appearance, or -1 when a 257th
    // colour turns up.
    auto indexOf = [&](QRgb c) -> int {
        for (int i = 0; i < nColours; ++i)
            if (colours[i] == c)
                return i;
        if (nColours == 256)
            return -1;
        colours[nColours] = c;
        return nColours++;
    };
    // The first pass only collects colours, because the table's size must be known before the
    // block is allocated.
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (indexOf(OverWhite(in[x])) < 0) {
                bTooMany = true;
                return nullptr;
            }
    }
    std::uint8_t* bits = nullptr;
    std::uint64_t stride = 0;
    HDIB hDib = AllocateDib(w, h, 8, nColours, bits, stride);
    if (!hDib)
        return nullptr;
    std::uint8_t* table = bits - std::size_t(nColours) * 4;
    for (int i = 0; i < nColours; ++i)
        PutEntry(table, i, unsigned(qRed(colours[i])), unsigned(qGreen(colours[i])), unsigned(qBlue(colours[i])));
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = DibRow(bits, stride, h, y);
        // Runs of one colour skip the table search; -1 forces a search at the start of each row.
        // The first pass has seen each colour, so indexOf cannot fail here.
        QRgb last = 0;
        int lastIndex = -1;
        for (int x = 0; x < w; ++x) {
            const QRgb c = OverWhite(in[x]);
            if (lastIndex < 0 || c != last) {
                last = c;
                lastIndex = indexOf(c);
            }
            out[x] = std::uint8_t(lastIndex);
        }
    }
    return hDib;
}

HDIB ColourDib(const QImage& source)
{
    const bool bWide = HasWideChannels(source);
    const QImage image = source.convertToFormat(bWide ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    const int w = image.width(), h = image.height();
    std::uint8_t* bits = nullptr;
    std::uint64_t stride = 0;
    HDIB hDib = AllocateDib(w, h, 24, 0, bits, stride);
    if (!hDib)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = DibRow(bits, stride, h, y);
        if (bWide) {
            const auto* in = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            // Pixels are stored blue, green, red. The row's padding is not touched and keeps its
            // zeros.
            for (int x = 0; x < w; ++x, out += 3) {
                const unsigned a = in[x].alpha();
                out[0] = std::uint8_t(Round16To8(OverWhite16(in[x].blue(), a)));
                out[1] = std::uint8_t(Round16To8(OverWhite16(in[x].green(), a)));
                out[2] = std::uint8_t(Round16To8(OverWhite16(in[x].red(), a)));
            }
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x, out += 3) {
                const QRgb c = OverWhite(in[x]);
                out[0] = std::uint8_t(qBlue(c));
                out[1] = std::uint8_t(qGreen(c));
                out[2] = std::uint8_t(qRed(c));
            }
        }
    }
    return hDib;
}
} // namespace

HDIB DibFromImage(const QImage& image, bool bPaletteFormat)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return nullptr;
    if (bPaletteFormat && image.depth() == 32) {
        bool bTooMany = false;
        HDIB hDib = RebuiltPaletteDib(image, bTooMany);
        // Only too many colours falls through: a GIF frame with 300 colours becomes 24-bit, while
        // a memory failure returns nullptr at once.
        if (hDib || !bTooMany)
            return hDib;
    }
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return GreyDib(image);
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return PaletteDib(image);
    default:
        return ColourDib(image);
    }
}
