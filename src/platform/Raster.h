#pragma once
// CRaster: the off-screen surface every command reads and writes. width x height COLORREF pixels in
// one contiguous row-major buffer. Per-pixel access follows the program's rules (reads outside give
// CLR_INVALID, writes outside do nothing); hot loops use row() and handle the border themselves.
#include "platform/Colour.h"
#include "platform/ZeroedAllocator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CRaster {
public:
    CRaster() = default;

    // Allocates width x height pixels, all 0 (black), without touching them: the first writer takes
    // the page faults. Refuses (returns false, leaves the raster empty)
    // sizes that are not positive, overflow, or do not fit the memory budget.
    bool Create(int nWidth, int nHeight);
    // The same, the pixels left unspecified (a block freed lately may be reused), for a writer that
    // sets every pixel before anything reads one.
    bool CreateForOverwrite(int nWidth, int nHeight);
    void Destroy();

    bool IsEmpty() const { return m_pixels.empty(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    COLORREF GetPixel(int x, int y) const { return Inside(x, y) ? m_pixels[Index(x, y)] : CLR_INVALID; }
    void SetPixel(int x, int y, COLORREF c)
    {
        if (Inside(x, y))
            m_pixels[Index(x, y)] = c;
    }

    std::span<COLORREF> row(int y) { return {m_pixels.data() + Index(0, y), std::size_t(m_nWidth)}; }
    std::span<const COLORREF> row(int y) const { return {m_pixels.data() + Index(0, y), std::size_t(m_nWidth)}; }
    COLORREF* data() { return m_pixels.data(); }
    const COLORREF* data() const { return m_pixels.data(); }

    // Fills the rectangle (x, y, cx wide, cy high), clipped to the raster.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    // One-pixel frame on the edges of (left, top)-(right, bottom), right and bottom exclusive, clipped.
    void FrameRect(int left, int top, int right, int bottom, COLORREF c);
    // Copies the top-left w x h of `source` (clipped to both) to (x, y) of this raster.
    void BitBlt(int x, int y, const CRaster& source);

    bool operator==(const CRaster& other) const = default;

private:
    bool Allocate(int nWidth, int nHeight, bool bForOverwrite);
    bool Inside(int x, int y) const { return unsigned(x) < unsigned(m_nWidth) && unsigned(y) < unsigned(m_nHeight); }
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<COLORREF, CZeroedAllocator<COLORREF>> m_pixels;
};
