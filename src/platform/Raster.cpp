/*
 * Allocates, fills and copies the pixel buffer. Both creators share one path that empties the
 * raster first and sets the size only once the buffer exists, so a failure leaves it 0 x 0.
 * Drawing clips to the bounds before it takes a row, because row() checks nothing.
 */
#include "platform/Raster.h"

#include "platform/MemoryBudget.h"

#include <algorithm>
#include <new>

bool CRaster::Create(int nWidth, int nHeight) { return Allocate(nWidth, nHeight, false); }

bool CRaster::CreateForOverwrite(int nWidth, int nHeight) { return Allocate(nWidth, nHeight, true); }

bool CRaster::Allocate(int nWidth, int nHeight, bool bForOverwrite)
{
    Destroy();
    if (nWidth <= 0 || nHeight <= 0 ||
        !FitsMemoryBudget(std::uint64_t(nWidth) * std::uint64_t(nHeight), sizeof(COLORREF)))
        return false;
    try {
        decltype(m_pixels) pixels{CZeroedAllocator<COLORREF>(bForOverwrite)};
        pixels.resize(std::size_t(nWidth) * std::size_t(nHeight));
        m_pixels = std::move(pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

void CRaster::Destroy()
{
    // Swapping with an empty vector releases the storage, which clear() would keep.
    decltype(m_pixels)().swap(m_pixels);
    m_nWidth = m_nHeight = 0;
}

void CRaster::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    const long long left = std::max(0LL, (long long)x);
    const long long top = std::max(0LL, (long long)y);
    const long long right = std::min((long long)m_nWidth, (long long)x + cx);
    const long long bottom = std::min((long long)m_nHeight, (long long)y + cy);
    for (long long yy = top; yy < bottom; ++yy) {
        auto r = row(int(yy));
        // The max keeps the range from running backwards: x = -5, cx = 3 gives left 0 and right
        // -2, so nothing is filled.
        std::fill(r.begin() + left, r.begin() + std::max(left, right), c);
    }
}

void CRaster::FrameRect(int left, int top, int right, int bottom, COLORREF c)
{
    // Without this, a rectangle of zero width would still get its one-pixel side columns.
    if (right <= left || bottom <= top)
        return;
    FillSolidRect(left, top, right - left, 1, c);
    FillSolidRect(left, bottom - 1, right - left, 1, c);
    FillSolidRect(left, top, 1, bottom - top, c);
    FillSolidRect(right - 1, top, 1, bottom - top, c);
}

void CRaster::BitBlt(int x, int y, const CRaster& source)
{
    for (int sy = 0; sy < source.Height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= m_nHeight)
            continue;
        // At x = -3 source column 3 lands in column 0; at x = 5 in a raster 8 wide, source column
        // 2 is the last copied.
        const int sx0 = std::max(0, -x);
        const int sx1 = std::min(source.Width(), m_nWidth - x);
        if (sx1 <= sx0)
            continue;
        auto from = source.row(sy);
        std::copy(from.begin() + sx0, from.begin() + sx1, row(dy).begin() + (x + sx0));
    }
}
