/*
 * Builds BMP files in memory for tests and turns them back into pictures. StoreRows packs pixel
 * values into padded rows, BuildBmp puts headers, masks and palette before the pixel bytes, and
 * Decode reads the bytes into a DIB and paints it whole. Fields are written as given, without
 * checks, so a test can also describe a file that contradicts itself.
 */
#include "BmpBuilder.h"

#include "dib/Dib.h"
#include "dib/Myfile.h"

#include <algorithm>

namespace {
// Little-endian, as BMP requires; bits above the lowest 16 are dropped. The caller must have made
// room, since nothing is resized here.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(v >> (8 * i));
}
} // namespace

std::vector<std::uint8_t> BuildBmp(const CBmpFields& s)
{
    // The 12-byte header has 16-bit sizes and 3-byte palette entries.
    const bool core = s.nHeaderSize == 12;
    const bool masksBehind = s.nHeaderSize == 40;
    const std::size_t entry = core ? 3 : 4;
    // Room for every field first; the header is cut to its size afterwards.
    std::vector<std::uint8_t> out(14 + std::max<std::uint32_t>(s.nHeaderSize, 40) + 16, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 14, s.nHeaderSize);
    if (core) {
        Put16(out, 18, std::uint32_t(s.nWidth));
        Put16(out, 20, std::uint32_t(s.nHeight));
        Put16(out, 22, s.nPlanes);
        Put16(out, 24, std::uint32_t(s.nBitCount));
    } else {
        Put32(out, 18, std::uint32_t(s.nWidth));
        Put32(out, 22, std::uint32_t(s.nHeight));
        Put16(out, 26, s.nPlanes);
        Put16(out, 28, std::uint32_t(s.nBitCount));
        if (s.nHeaderSize >= 40) {
            Put32(out, 30, s.nCompression);
            Put32(out, 34, s.nImageSize);
            Put32(out, 46, s.nColoursUsed);
        }
        // Mask i ends at header byte 44 + 4 * i, so a 52-byte header takes three masks and a
        // 56-byte one four.
        for (std::size_t i = 0; !masksBehind && i < s.masks.size() && 4 * i + 44 <= s.nHeaderSize; ++i)
            Put32(out, 54 + 4 * i, s.masks[i]);
    }
    out.resize(14 + s.nHeaderSize);
    // A 40-byte header has no room for masks, so they follow it, ahead of the palette.
    for (std::size_t i = 0; masksBehind && i < s.masks.size(); ++i) {
        out.resize(out.size() + 4);
        Put32(out, out.size() - 4, s.masks[i]);
    }
    for (COLORREF c : s.palette) {
        const std::uint8_t bgr[4] = {std::uint8_t(GetBValue(c)), std::uint8_t(GetGValue(c)), std::uint8_t(GetRValue(c)),
                                     0};
        out.insert(out.end(), bgr, bgr + entry);
    }
    out.resize(out.size() + s.nGap, 0xEE);
    // Without a given offset, the current end is where the pixels will start, so this must come
    // before they are appended.
    Put32(out, 10, s.nBitsOffset.value_or(std::uint32_t(out.size())));
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    // The file size is known only now.
    Put32(out, 2, std::uint32_t(out.size()));
    return out;
}

std::vector<std::uint8_t> StoreRows(const std::vector<std::vector<std::uint32_t>>& rows, int nBitCount, bool bTopDown)
{
    const std::size_t width = rows.empty() ? 0 : rows[0].size();
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving 16 bytes. The width
    // comes from the first row, so no other row may be longer.
    const std::size_t stride = (width * std::size_t(nBitCount) + 31) / 32 * 4;
    std::vector<std::uint8_t> out(stride * rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Bottom-up files store the last row first.
        std::uint8_t* row = out.data() + stride * (bTopDown ? r : rows.size() - 1 - r);
        for (std::size_t x = 0; x < rows[r].size(); ++x) {
            const std::uint32_t v = rows[r][x];
            if (nBitCount < 8) {
                const std::size_t bit = x * std::size_t(nBitCount);
                // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 shifts by 4 and
                // pixel 1 by 0. A value wider than nBitCount would spill into its neighbour.
                row[bit / 8] |= std::uint8_t(v << (8 - nBitCount - bit % 8));
            } else if (nBitCount == 24) {
                // Here the value is a COLORREF, stored blue first; other depths store the raw
                // number, low byte first.
                row[3 * x] = std::uint8_t(GetBValue(v));
                row[3 * x + 1] = std::uint8_t(GetGValue(v));
                row[3 * x + 2] = std::uint8_t(GetRValue(v));
            } else {
                for (int b = 0; b < nBitCount / 8; ++b)
                    row[x * std::size_t(nBitCount / 8) + b] = std::uint8_t(v >> (8 * b));
            }
        }
    }
    return out;
}

HDIB ReadBytes(const std::vector<std::uint8_t>& bytes, std::string* pstrError)
{
    return ReadBmpBytes(bytes.data(), bytes.size(), pstrError);
}

CRaster PaintWhole(HDIB hDib)
{
    int w = 0, h = 0;
    DibImageSize(hDib, w, h);
    CRaster raster;
    if (raster.Create(w, h)) {
        // The same rectangle serves as source and target, so nothing is scaled.
        const RECT rc{0, 0, w, h};
        if (!DibPaint(raster, rc, hDib, rc, nullptr))
            raster.Destroy();
    }
    return raster;
}

CRaster Decode(const std::vector<std::uint8_t>& bytes)
{
    // Unreadable bytes and a failed paint both end as an empty raster.
    const CDibHolder dib(ReadBytes(bytes));
    return dib.hDib ? PaintWhole(dib.hDib) : CRaster();
}
