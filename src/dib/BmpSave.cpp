// Writing a raster as a 24-bit BMP through the safe writer.
#include "dib/ByteReader.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <cstring>
#include <vector>

HDIB DibFromRaster(const CRaster& raster, int nRows)
{
    const int rows = nRows < 0 ? raster.Height() : std::min(nRows, raster.Height());
    if (raster.IsEmpty() || rows <= 0)
        return nullptr;
    const std::uint64_t stride = (std::uint64_t(raster.Width()) * 3 + 3) / 4 * 4;
    const auto pixels = CheckedMul(stride, std::uint64_t(rows));
    if (!pixels || *pixels > UINT32_MAX - 54)
        return nullptr;
    CBlockOwner owner(GlobalAlloc(std::size_t(40 + *pixels)));
    if (!owner.Get())
        return nullptr;
    const CBlockLock lock(owner.Get());
    std::uint8_t* p = lock.Bytes();
    PutU32(p, 40);
    PutU32(p + 4, std::uint32_t(raster.Width()));
    PutU32(p + 8, std::uint32_t(rows));
    PutU16(p + 12, 1);
    PutU16(p + 14, 24);
    PutU32(p + 20, std::uint32_t(*pixels));
    // Bottom-up rows of blue, green, red; the padding stays zero from the allocation.
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* out = p + 40 + stride * std::uint64_t(rows - 1 - y);
        for (COLORREF c : raster.row(y)) {
            *out++ = std::uint8_t(GetBValue(c));
            *out++ = std::uint8_t(GetGValue(c));
            *out++ = std::uint8_t(GetRValue(c));
        }
    }
    return owner.Release();
}

bool SaveRasterAsBmp(const CRaster& raster, const std::string& strPath, std::string& strError, int nRows)
{
    const CBlockOwner dib(DibFromRaster(raster, nRows));
    if (!dib.Get()) {
        strError = raster.IsEmpty() ? "There is no picture to save." : "Not enough memory to save the picture.";
        return false;
    }
    return WriteFileSafely(strPath, [&](CFile& file) { return WriteBmpFile(dib.Get(), file); }, strError);
}
