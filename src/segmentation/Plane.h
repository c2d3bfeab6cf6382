#pragma once
// CPlane: a working plane of one cell per pixel, indexed [x][y] and stored column by column (cell
// (x, y) at x * h + y), so that loops with the columns outside walk memory in order.
#include "platform/Kernels.h"
#include "platform/Parallel.h"
#include "platform/Raster.h"

#include <cstddef>
#include <cstdint>

// Zero-filled memory for planes. Large blocks are asked to be backed by huge pages: a command's
// planes run to hundreds of megabytes, and 4 KiB pages would cost a fault each on first touch and
// a TLB miss on most column-to-row steps.
class CPlaneMemory {
public:
    CPlaneMemory() = default;
    CPlaneMemory(const CPlaneMemory& other);
    CPlaneMemory& operator=(const CPlaneMemory& other);
    CPlaneMemory(CPlaneMemory&& other) noexcept;
    CPlaneMemory& operator=(CPlaneMemory&& other) noexcept;
    ~CPlaneMemory();

    // Replaces the block with nBytes of zeros. Throws std::bad_alloc when the system has no memory.
    void Allocate(std::size_t nBytes);
    void* data() const { return m_pBlock; }
    std::size_t Bytes() const { return m_nBytes; }

private:
    void Release();

    void* m_pBlock = nullptr;
    std::size_t m_nBytes = 0;
    // A large block is its own mapping from the system, whose pages come zeroed as they are first
    // touched: no pass clears it, and the kernels that fill it touch it across threads.
    void* m_pMapping = nullptr;
    std::size_t m_nMapped = 0;
};

template <class T>
class CPlane {
public:
    // w x h cells, all 0. The caller has checked the memory budget.
    void Create(int nWidth, int nHeight)
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_nSize = std::size_t(nWidth) * std::size_t(nHeight);
        m_memory.Allocate(m_nSize * sizeof(T));
    }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t Size() const { return m_nSize; }

    T& operator()(int x, int y) { return data()[Index(x, y)]; }
    const T& operator()(int x, int y) const { return data()[Index(x, y)]; }
    T* Column(int x) { return data() + std::size_t(x) * std::size_t(m_nHeight); }
    const T* Column(int x) const { return data() + std::size_t(x) * std::size_t(m_nHeight); }
    T* data() { return static_cast<T*>(m_memory.data()); }
    const T* data() const { return static_cast<const T*>(m_memory.data()); }

    bool operator==(const CPlane& other) const
    {
        if (m_nWidth != other.m_nWidth || m_nHeight != other.m_nHeight)
            return false;
        for (std::size_t i = 0; i < m_nSize; ++i)
            if (!(data()[i] == other.data()[i]))
                return false;
        return true;
    }

private:
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(m_nHeight) + std::size_t(y); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nSize = 0;
    CPlaneMemory m_memory;
};

using CIntPlane = CPlane<std::int32_t>;
using CFloatPlane = CPlane<float>;

// Rasters are rows, planes columns: they are converted through small square tiles, so that every
// cache line on either side is touched once however the row and column strides alias in the cache.
inline constexpr int kTransposeTile = 16;

// Calls take(i, colour) for every pixel of `source`, with i = x * h + y its cell in a plane. `take`
// is held by value and should capture its pointers by value: byte stores may alias anything that
// lives in memory, and would make the compiler reload whatever it reaches through references.
template <class F>
void ReadRasterByColumns(const CRaster& source, F take)
{
    const int w = source.Width(), h = source.Height();
    // Bands of tile rows fill separate cells, so they run across threads.
    const int nBand = (RowsPerChunk(w) + kTransposeTile - 1) / kTransposeTile * kTransposeTile;
    ParallelForChunks(0, h, nBand, [&source, take, w, h](int yBand, int yEnd) {
        F put = take; // a copy of the chunk's own, for the reason above
        COLORREF tile[kTransposeTile][kTransposeTile];
        for (int ys = yBand; ys < yEnd; ys += kTransposeTile) {
            const int ny = yEnd - ys < kTransposeTile ? yEnd - ys : kTransposeTile;
            for (int xs = 0; xs < w; xs += kTransposeTile) {
                const int nx = w - xs < kTransposeTile ? w - xs : kTransposeTile;
                for (int j = 0; j < ny; ++j) {
                    const COLORREF* pRow = source.row(ys + j).data() + xs;
                    for (int k = 0; k < nx; ++k)
                        tile[k][j] = pRow[k];
                }
                for (int k = 0; k < nx; ++k) {
                    const std::size_t base = std::size_t(xs + k) * std::size_t(h) + std::size_t(ys);
                    for (int j = 0; j < ny; ++j)
                        put(base + std::size_t(j), tile[k][j]);
                }
            }
        }
    });
}

// Writes every pixel x0 <= x < x1, y0 <= y < y1 of `result` (h high) with combine(pixel, make(i)),
// i = x * h + y.
template <class F, class Combine>
void UpdateRasterFromColumns(CRaster& result, int x0, int x1, int y0, int y1, F make, Combine combine)
{
    const int h = result.Height();
    // Bands of tile columns write separate pixels, so they run across threads.
    const int nBand = (RowsPerChunk(h) + kTransposeTile - 1) / kTransposeTile * kTransposeTile;
    ParallelForChunks(x0, x1, nBand, [&](int xBand, int xEnd) {
        COLORREF tile[kTransposeTile][kTransposeTile];
        for (int xs = xBand; xs < xEnd; xs += kTransposeTile) {
            const int nx = xEnd - xs < kTransposeTile ? xEnd - xs : kTransposeTile;
            for (int ys = y0; ys < y1; ys += kTransposeTile) {
                const int ny = y1 - ys < kTransposeTile ? y1 - ys : kTransposeTile;
                for (int k = 0; k < nx; ++k) {
                    const std::size_t base = std::size_t(xs + k) * std::size_t(h) + std::size_t(ys);
                    for (int j = 0; j < ny; ++j)
                        tile[j][k] = make(base + std::size_t(j));
                }
                for (int j = 0; j < ny; ++j) {
                    COLORREF* pRow = result.row(ys + j).data() + xs;
                    for (int k = 0; k < nx; ++k)
                        pRow[k] = combine(pRow[k], tile[j][k]);
                }
            }
        }
    });
}

// Writes every pixel x0 <= x < x1, y0 <= y < y1 of `result` (h high) with make(i), i = x * h + y.
template <class F>
void WriteRasterFromColumns(CRaster& result, int x0, int x1, int y0, int y1, F make)
{
    UpdateRasterFromColumns(result, x0, x1, y0, y1, make, [](COLORREF, COLORREF value) { return value; });
}

using CBytePlane = CPlane<std::uint8_t>;

// Creates the three planes at the raster's size with the red, green and blue values of every pixel.
inline void ReadChannelBytes(const CRaster& source, CBytePlane (&channels)[3])
{
    for (CBytePlane& plane : channels)
        plane.Create(source.Width(), source.Height());
    std::uint8_t *pR = channels[0].data(), *pG = channels[1].data(), *pB = channels[2].data();
    ReadRasterByColumns(source, [pR, pG, pB](std::size_t i, COLORREF c) {
        pR[i] = std::uint8_t(c & 0xFF);
        pG[i] = std::uint8_t((c >> 8) & 0xFF);
        pB[i] = std::uint8_t((c >> 16) & 0xFF);
    });
}

// Writes every pixel x0 <= x < x1, y0 <= y < y1 of `result` with the red, green and blue bytes of its
// cell.
inline void WriteChannelBytes(const CBytePlane (&channels)[3], CRaster& result, int x0, int x1, int y0, int y1)
{
    const std::uint8_t *pR = channels[0].data(), *pG = channels[1].data(), *pB = channels[2].data();
    WriteRasterFromColumns(result, x0, x1, y0, y1, [pR, pG, pB](std::size_t i) {
        return COLORREF(pR[i]) | COLORREF(pG[i]) << 8 | COLORREF(pB[i]) << 16;
    });
}

// S = channel c (0 red, 1 green, 2 blue) of every pixel of `source` (S at its size).
inline void ReadChannel(const CRaster& source, int c, CBytePlane& S)
{
    std::uint8_t* pS = S.data();
    const int nShift = 8 * c;
    ReadRasterByColumns(
        source, [pS, nShift](std::size_t i, COLORREF colour) { pS[i] = std::uint8_t((colour >> nShift) & 0xFF); });
}

// bytes = the cells of S, which hold byte values, as bytes (created at S's size).
inline void NarrowToBytes(const CIntPlane& S, CBytePlane& bytes)
{
    bytes.Create(S.Width(), S.Height());
    for (std::size_t i = 0; i < S.Size(); ++i)
        bytes.data()[i] = std::uint8_t(S.data()[i]);
}

// Writes channel c of every pixel x0 <= x < x1, y0 <= y < y1 of `result` with the low 8 bits of its
// cell of M. Channel 0 writes the whole pixel, the others 0, so that the three leave no old bits.
inline void WriteChannelLowBytes(const CIntPlane& M, int c, CRaster& result, int x0, int x1, int y0, int y1)
{
    const std::int32_t* pM = M.data();
    const int nShift = 8 * c;
    const COLORREF nKeep = c == 0 ? 0 : ~(COLORREF(0xFF) << nShift);
    UpdateRasterFromColumns(
        result, x0, x1, y0, y1, [pM, nShift](std::size_t i) { return COLORREF(pM[i] & 0xFF) << nShift; },
        [nKeep](COLORREF old, COLORREF channel) { return (old & nKeep) | channel; });
}
