#pragma once
// CPlane: a working plane of one cell per pixel, indexed [x][y] and stored column by column (cell
// (x, y) at x * h + y), so that loops with the columns outside walk memory in order.
#include "platform/Raster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Hot kernels are compiled for AVX2 as well as the baseline and picked at run time.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define CORVALA_HOT_KERNEL __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef CORVALA_HOT_KERNEL
#define CORVALA_HOT_KERNEL
#endif

template <class T>
class CPlane {
public:
    // w x h cells, all 0. The caller has checked the memory budget.
    void Create(int nWidth, int nHeight)
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        m_cells.assign(std::size_t(nWidth) * std::size_t(nHeight), T{});
    }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t Size() const { return m_cells.size(); }

    T& operator()(int x, int y) { return m_cells[Index(x, y)]; }
    const T& operator()(int x, int y) const { return m_cells[Index(x, y)]; }
    T* Column(int x) { return m_cells.data() + std::size_t(x) * std::size_t(m_nHeight); }
    const T* Column(int x) const { return m_cells.data() + std::size_t(x) * std::size_t(m_nHeight); }
    T* data() { return m_cells.data(); }
    const T* data() const { return m_cells.data(); }

    bool operator==(const CPlane&) const = default;

private:
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(m_nHeight) + std::size_t(y); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<T> m_cells;
};

using CIntPlane = CPlane<std::int32_t>;
using CFloatPlane = CPlane<float>;

// Width of the column strips in which planes and rasters are transposed: a strip's cache lines stay
// in L1 while the rows go by.
inline constexpr int kTransposeStrip = 16;

// Fills the three planes (created at the raster's size) with the red, green and blue values 0..255 of
// every pixel.
void FillChannelPlanes(const CRaster& source, CIntPlane& red, CIntPlane& green, CIntPlane& blue);

// Calls write(x, y, column index x * h + y) for every cell x0 <= x < x1, y0 <= y < y1 of a plane h
// high, strip by strip and each strip row by row, so that a raster's rows are written in order while
// the strip's columns stay in cache.
template <class F>
void ForEachCellByRows(int x0, int x1, int y0, int y1, int nHeight, F&& write)
{
    for (int xs = x0; xs < x1; xs += kTransposeStrip) {
        const int xe = x1 - xs > kTransposeStrip ? xs + kTransposeStrip : x1;
        for (int y = y0; y < y1; ++y)
            for (int x = xs; x < xe; ++x)
                write(x, y, std::size_t(x) * std::size_t(nHeight) + std::size_t(y));
    }
}
