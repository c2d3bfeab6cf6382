// Arbitrary bytes through the BMP reader and every routine that reads a block: nothing may read
// outside its buffer, whatever the file says.
#include "dib/Dib.h"
#include "dib/Myfile.h"

#include <algorithm>
#include <cstring>

namespace {
// Painting is capped so that a run stays fast: large pictures are painted through a window.
constexpr int kMaxPaintPixels = 256 * 256;
constexpr int kWindow = 64;

void PaintAll(HDIB hDib, int nWidth, int nHeight)
{
    const bool bSmall = std::int64_t(nWidth) * nHeight <= kMaxPaintPixels;
    const int w = bSmall ? nWidth : std::min(nWidth, kWindow), h = bSmall ? nHeight : std::min(nHeight, kWindow);
    CRaster target;
    if (w <= 0 || h <= 0 || !target.Create(w, h))
        return;
    // Unscaled, then a window shifted half out of the image and out of the target.
    DibPaint(target, RECT{0, 0, w, h}, hDib, RECT{0, 0, w, h}, nullptr);
    DibPaint(target, RECT{-3, w > 4 ? 2 : 0, w / 2, h}, hDib, RECT{nWidth - w / 2, -1, nWidth + 3, h - 1}, nullptr);
    // Stretched both ways.
    CRaster small;
    if (small.Create(17, 9)) {
        DibPaint(small, RECT{0, 0, 17, 9}, hDib, RECT{0, 0, w, h}, nullptr);
        DibPaint(small, RECT{-2, -2, 40, 30}, hDib, RECT{1, 1, std::max(2, w / 3), std::max(2, h / 3)}, nullptr);
    }
}

// The same routines on raw bytes taken as a block: they must check a block they did not build.
void ProbeRawBlock(const std::uint8_t* pData, std::size_t nSize)
{
    CBlockOwner raw(GlobalAlloc(nSize));
    if (!raw.Get())
        return;
    {
        const CBlockLock lock(raw.Get());
        if (nSize > 0)
            std::memcpy(lock.Bytes(), pData, nSize);
    }
    int w = 0, h = 0;
    DibImageSize(raw.Get(), w, h);
    DibDescribe(raw.Get());
    CPalette palette;
    DibCreatePalette(raw.Get(), palette);
    PaintAll(raw.Get(), w, h);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::string strError;
    CBlockOwner dib(ReadBmpBytes(pData, nSize, &strError));
    if (dib.Get()) {
        int w = 0, h = 0;
        DibImageSize(dib.Get(), w, h);
        DibDescribe(dib.Get());
        CPalette palette;
        DibCreatePalette(dib.Get(), palette);
        CBlockOwner copy(DibDuplicate(dib.Get()));
        PaintAll(copy.Get(), w, h);
    }
    ProbeRawBlock(pData, nSize);
    return 0;
}
