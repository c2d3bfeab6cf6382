// Writing a raster as a 24-bit BMP through the safe writer.
#include "dib/ByteReader.h"
#include "dib/Myfile.h"
#include "platform/Kernels.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kFileHeaderBytes = 14;

struct CBmpLayout {
    int nRows = 0;
    std::uint64_t nStride = 0;
    std::uint64_t nPixelBytes = 0;
};

// The 24-bit layout of the raster's top nRows rows (all when nRows < 0); nothing when it is empty or
// too large for a BMP.
std::optional<CBmpLayout> LayoutOf(const CRaster& raster, int nRows)
{
    const int rows = nRows < 0 ? raster.Height() : std::min(nRows, raster.Height());
    if (raster.IsEmpty() || rows <= 0)
        return std::nullopt;
    const std::uint64_t stride = (std::uint64_t(raster.Width()) * 3 + 3) / 4 * 4;
    const auto pixels = CheckedMul(stride, std::uint64_t(rows));
    if (!pixels || *pixels > UINT32_MAX - 54)
        return std::nullopt;
    return CBmpLayout{rows, stride, *pixels};
}

void PutInfoHeader(std::uint8_t* p, const CRaster& raster, const CBmpLayout& layout)
{
    std::memset(p, 0, kInfoHeaderBytes);
    PutU32(p, std::uint32_t(kInfoHeaderBytes));
    PutU32(p + 4, std::uint32_t(raster.Width()));
    PutU32(p + 8, std::uint32_t(layout.nRows));
    PutU16(p + 12, 1);
    PutU16(p + 14, 24);
    PutU32(p + 20, std::uint32_t(layout.nPixelBytes));
}

// One row as blue, green, red bytes, then its padding as zeros.
CORVALA_KERNEL_CLONES
void EncodeRow(const COLORREF* in, int w, std::uint8_t* out, std::size_t nStride)
{
    for (int x = 0; x < w; ++x) {
        const COLORREF c = in[x];
        out[3 * x] = std::uint8_t(GetBValue(c));
        out[3 * x + 1] = std::uint8_t(GetGValue(c));
        out[3 * x + 2] = std::uint8_t(GetRValue(c));
    }
    std::memset(out + 3 * std::size_t(w), 0, nStride - 3 * std::size_t(w));
}

// File rows [r0, r1) (bottom-up: file row r is raster row nRows - 1 - r) into pOut, across threads.
void EncodeFileRows(const CRaster& raster, const CBmpLayout& layout, int r0, int r1, std::uint8_t* pOut)
{
    const std::size_t stride = std::size_t(layout.nStride);
    ParallelForChunks(r0, r1, RowsPerChunk(raster.Width()), [&](int a, int b) {
        for (int r = a; r < b; ++r)
            EncodeRow(raster.row(layout.nRows - 1 - r).data(), raster.Width(), pOut + std::size_t(r - r0) * stride,
                      stride);
    });
}
} // namespace

HDIB DibFromRaster(const CRaster& raster, int nRows)
{
    const std::optional<CBmpLayout> layout = LayoutOf(raster, nRows);
    if (!layout)
        return nullptr;
    CBlockOwner owner(GlobalAllocForOverwrite(std::size_t(kInfoHeaderBytes + layout->nPixelBytes)));
    if (!owner.Get())
        return nullptr;
    const CBlockLock lock(owner.Get());
    PutInfoHeader(lock.Bytes(), raster, *layout);
    EncodeFileRows(raster, *layout, 0, layout->nRows, lock.Bytes() + kInfoHeaderBytes);
    return owner.Release();
}

bool SaveRasterAsBmp(const CRaster& raster, const std::string& strPath, std::string& strError, int nRows)
{
    // The rows go to the file through a buffer of a few megabytes, never through a copy of the whole
    // picture; the bytes are those WriteBmpFile writes for DibFromRaster's block.
    const std::optional<CBmpLayout> layout = LayoutOf(raster, nRows);
    if (!layout) {
        strError = raster.IsEmpty() ? "There is no picture to save." : "Not enough memory to save the picture.";
        return false;
    }
    constexpr std::uint64_t kBufferBytes = std::uint64_t(4) << 20;
    const int nBatchRows =
        int(std::clamp<std::uint64_t>(kBufferBytes / layout->nStride, 1, std::uint64_t(layout->nRows)));
    // Left unfilled: every byte written is encoded first.
    std::unique_ptr<std::uint8_t[]> buffer;
    try {
        buffer =
            std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(std::uint64_t(nBatchRows) * layout->nStride));
    } catch (const std::bad_alloc&) {
        strError = "Not enough memory to save the picture.";
        return false;
    }
    return WriteFileSafely(
        strPath,
        [&](CFile& file) {
            std::uint8_t headers[kFileHeaderBytes + kInfoHeaderBytes] = {'B', 'M'};
            PutU32(headers + 2, std::uint32_t(kFileHeaderBytes + kInfoHeaderBytes + layout->nPixelBytes));
            PutU32(headers + 10, std::uint32_t(kFileHeaderBytes + kInfoHeaderBytes));
            PutInfoHeader(headers + kFileHeaderBytes, raster, *layout);
            if (!file.Write(headers, sizeof headers))
                return false;
            for (int r0 = 0; r0 < layout->nRows; r0 += nBatchRows) {
                const int r1 = std::min(layout->nRows, r0 + nBatchRows);
                EncodeFileRows(raster, *layout, r0, r1, buffer.get());
                if (!file.Write(buffer.get(), std::size_t(std::uint64_t(r1 - r0) * layout->nStride)))
                    return false;
            }
            return true;
        },
        strError);
}
