/*
 * Finds the orientation value in EXIF data and rearranges a DIB's pixels to match it.
 * ExifOrientation walks the entries of the first directory in the byte order named by the data's
 * first bytes. OrientDib goes through the output pixels and fetches for each the stored pixel that
 * belongs there, so the output has no gaps.
 */
#include "io/ExifOrientation.h"

#include "dib/ByteReader.h"
#include "io/DibCanvas.h"

#include <cstring>

namespace {
// A view of the bytes that owns nothing. U16 and U32 do not check their offset, so Has must have
// covered it first.
struct CTiffBytes {
    const std::uint8_t* p;
    std::size_t n;
    bool bBig;
    // Testing nOffset <= n first keeps n - nOffset from wrapping, and no sum of the two is formed
    // that could overflow.
    bool Has(std::size_t nOffset, std::size_t nLength) const { return nOffset <= n && nLength <= n - nOffset; }
    unsigned U16(std::size_t o) const { return bBig ? unsigned(p[o]) << 8 | p[o + 1] : unsigned(p[o + 1]) << 8 | p[o]; }
    std::uint32_t U32(std::size_t o) const
    {
        return bBig ? std::uint32_t(U16(o)) << 16 | U16(o + 2) : std::uint32_t(U16(o + 2)) << 16 | U16(o);
    }
};
} // namespace

int ExifOrientation(const std::uint8_t* pBytes, std::size_t nCount)
{
    if (!pBytes || nCount < 8)
        return 0;
    const bool bLittle = std::memcmp(pBytes, "II*\0", 4) == 0;
    const bool bBig = std::memcmp(pBytes, "MM\0*", 4) == 0;
    if (!bLittle && !bBig)
        return 0;
    const CTiffBytes t{pBytes, nCount, bBig};
    const std::size_t ifd = t.U32(4);
    if (!t.Has(ifd, 2))
        return 0;
    const unsigned entries = t.U16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Entries are 12 bytes long and follow a 2-byte count: with the directory at offset 8 they
        // start at 10, 22, 34 and so on.
        const std::size_t e = ifd + 2 + std::size_t(i) * 12;
        if (!t.Has(e, 12))
            return 0;
        if (t.U16(e) != 0x0112)
            continue;
        if (t.U16(e + 2) != 3 || t.U32(e + 4) != 1) // one SHORT, held in the entry itself
            return 0;
        // A SHORT fills the first two bytes of the 4-byte value field in either byte order, so U16
        // reads it directly.
        const unsigned value = t.U16(e + 8);
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

// Expects the header layout CDibCanvas writes, with the true entry count at offset 32; a zero
// there is not taken to mean 256.
HDIB OrientDib(HDIB hDib, int nOrientation)
{
    CBlockLock lock(hDib);
    const std::uint8_t* p = lock.Bytes();
    const CByteReader header(p, 40);
    const int w = int(header.U32Or0(4)), h = int(header.U32Or0(8));
    const int bits = header.U16Or0(14);
    const int entries = int(header.U32Or0(32));
    const int bytes = bits / 8;
    const bool bSwap = nOrientation >= 5;
    const int ow = bSwap ? h : w, oh = bSwap ? w : h;
    CDibCanvas out;
    if (!out.Create(ow, oh, bits == 24 ? ECanvasKind::Colour : ECanvasKind::Palette, entries))
        return nullptr;
    // The colour table ends where the pixel bits begin, so stepping back from Bits() finds the new
    // table. A grey DIB also takes this path and keeps its table by copy.
    std::memcpy(out.Bits() - std::size_t(entries) * 4, p + 40, std::size_t(entries) * 4);
    const std::uint64_t stride = (std::uint64_t(w) * std::uint64_t(bits) + 31) / 32 * 4;
    const std::uint8_t* in = p + 40 + std::size_t(entries) * 4;
    for (int oy = 0; oy < oh; ++oy) {
        std::uint8_t* row = out.Row(oy);
        for (int ox = 0; ox < ow; ++ox) {
            // The stored pixel shown at (ox, oy).
            int sx = ox, sy = oy;
            switch (nOrientation) {
            case 2:
                sx = w - 1 - ox;
                break;
            case 3:
                sx = w - 1 - ox;
                sy = h - 1 - oy;
                break;
            case 4:
                sy = h - 1 - oy;
                break;
            case 5:
                sx = oy;
                sy = ox;
                break;
            case 6:
                // A quarter turn clockwise: with w = 3 and h = 2, output (0, 0) takes stored (0,
                // 1), the bottom left, and output (1, 0) takes stored (0, 0).
                sx = oy;
                sy = h - 1 - ox;
                break;
            case 7:
                sx = w - 1 - oy;
                sy = h - 1 - ox;
                break;
            case 8:
                sx = w - 1 - oy;
                sy = ox;
                break;
            default:
                break;
            }
            // sy counts from the top but the stored rows run bottom-up, hence h - 1 - sy. Row
            // makes the same flip for the output.
            const std::uint8_t* src = in + stride * std::uint64_t(h - 1 - sy) + std::size_t(sx) * std::size_t(bytes);
            std::memcpy(row + std::size_t(ox) * std::size_t(bytes), src, std::size_t(bytes));
        }
    }
    return out.Release();
}
