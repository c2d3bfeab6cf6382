// Region growing with its bookkeeping in proportion to the region: a byte of membership and a byte
// of path per region pixel, in pages the system zeroes as the region first reaches them. The picture
// outside the region is copied across threads once the region is known.
#include "platform/Parallel.h"
#include "segmentation/Plane.h"
#include "segmentation/RegionGrowForms.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The three channels (red, green, blue and an unused lane) in one register: a lane's arithmetic is
// the scalar arithmetic, so one division serves all three means.
typedef float CFloat4 __attribute__((vector_size(16)));
typedef std::int32_t CInt4 __attribute__((vector_size(16)));

// The channels of c as floats; the fourth lane 0.
inline CFloat4 Channels(COLORREF c)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(std::int32_t(c & 0x00FFFFFF));
    return CFloat4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
    return __builtin_convertvector((CInt4{std::int32_t(c), std::int32_t(c >> 8), std::int32_t(c >> 16), 0} & 0xFF),
                                   CFloat4);
#endif
}

// The colour of the low 8 bits of the truncated means (the fourth lane 0).
inline COLORREF MeanColour(CFloat4 means)
{
#if defined(__SSE2__)
    // Masked first, so that the saturating packs keep every value.
    const __m128i lanes = _mm_and_si128(_mm_cvttps_epi32(__m128(means)), _mm_set1_epi32(0xFF));
    const __m128i words = _mm_packs_epi32(lanes, lanes);
    return COLORREF(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    const CInt4 mean = __builtin_convertvector(means, CInt4) & 0xFF;
    return COLORREF(mean[0]) | COLORREF(mean[1]) << 8 | COLORREF(mean[2]) << 16;
#endif
}

// The region's pixels, a byte each in row order (a bit each would chain the joins of neighbours
// through one word's stores). The system zeroes the pages as they are first written and maps every
// other page to its one zero page, so only the rows the region reaches take memory.
class CRegionMembers {
public:
    explicit CRegionMembers(std::size_t nPixels)
    {
        m_memory.Allocate(nPixels);
        m_pBytes = static_cast<std::uint8_t*>(m_memory.data());
    }
    bool Contains(std::size_t i) const { return m_pBytes[i] != 0; }
    void Add(std::size_t i) { m_pBytes[i] = 1; }
    // Whether any of the pixels i to i + 7 is a member.
    bool AnyOfEight(std::size_t i) const
    {
        std::uint64_t nBytes;
        std::memcpy(&nBytes, m_pBytes + i, sizeof(nBytes));
        return nBytes != 0;
    }

private:
    CPlaneMemory m_memory;
    std::uint8_t* m_pBytes = nullptr;
};

class CRegionGrower {
public:
    CRegionGrower(const CRaster& source, CRaster& result)
        : m_nWidth(source.Width()), m_nHeight(source.Height()), m_pSource(source.data()), m_pResult(result.data()),
          m_members(std::size_t(m_nWidth) * std::size_t(m_nHeight))
    {
        m_pathMemory.Allocate(std::size_t(m_nWidth) * std::size_t(m_nHeight));
    }

    void SeedFromWindow(int nX, int nY);
    bool GrowRegion(int nX, int nY, const CProgress& progress);
    // Every pixel outside the region shows its source colour.
    void WriteOutside(CRaster& result) const;
    std::int64_t Accepted() const { return m_nAccepted; }
    // 1 for every region pixel, 0 for every other.
    void WriteMembers(CRegionLabelPlane& labels) const
    {
        labels.resize(std::size_t(m_nWidth) * std::size_t(m_nHeight));
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i] = m_members.Contains(i);
    }

private:
    bool Visit(std::size_t i);

    const int m_nWidth;
    const int m_nHeight;
    const COLORREF* m_pSource;
    COLORREF* m_pResult;
    CRegionMembers m_members;
    // The direction by which each pixel on the path was entered: the way back to the one before it,
    // whose next neighbour to visit is the one after that direction. The path holds each region pixel
    // at most once: room for all of them, of which the system gives pages only to the part in use.
    CPlaneMemory m_pathMemory;
    CFloat4 m_fSums = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fCount = 0.0f;
    // The running mean changes only when a pixel joins; it is computed once for all visits until then.
    bool m_bMeanValid = false;
    CFloat4 m_fMeans = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t m_nAccepted = 0;
    const float m_fLeastRejected = LeastRejectedSquaredDistance(); // as RegionDistanceRejects, without its guard
};

void CRegionGrower::SeedFromWindow(int nX, int nY)
{
    for (int i = nX - kRegionWindowHalfSize; i <= nX + kRegionWindowHalfSize; ++i)
        for (int j = nY - kRegionWindowHalfSize; j <= nY + kRegionWindowHalfSize; ++j) {
            if (i <= 0 || j <= 0 || i >= m_nWidth || j >= m_nHeight)
                continue;
            m_fSums += Channels(m_pSource[std::size_t(j) * std::size_t(m_nWidth) + std::size_t(i)]);
            m_fCount += 1.0f;
        }
}

// A pixel not yet in the region joins when it lies closer than the threshold to the running mean,
// and then shows that mean.
inline bool CRegionGrower::Visit(std::size_t i)
{
    if (m_members.Contains(i))
        return false;
    if (!m_bMeanValid) {
        m_fMeans = m_fSums / CFloat4{m_fCount, m_fCount, m_fCount, 1.0f};
        m_bMeanValid = true;
    }
    const CFloat4 v = Channels(m_pSource[i]);
    const CFloat4 d = v - m_fMeans;
    const CFloat4 dd = d * d;
    if (dd[0] + dd[1] + dd[2] >= m_fLeastRejected)
        return false;
    const COLORREF mean = MeanColour(m_fMeans);
    m_fSums += v;
    m_fCount += 1.0f;
    m_bMeanValid = false;
    m_members.Add(i);
    ++m_nAccepted;
    m_pResult[i] = mean;
    return true;
}

// Depth first, exactly as nested visits would go, with the pending work on the heap: the path holds
// the direction by which each pixel on it was entered, so stepping back knows which neighbour of the
// pixel before comes next. One label per neighbour keeps the pixel in hand and its progress in
// registers, and gives each neighbour's test a branch of its own to predict.
bool CRegionGrower::GrowRegion(int nX, int nY, const CProgress& progress)
{
    // Moves between polls of the cancel request: a few microseconds of work.
    constexpr unsigned kPollMoves = 4096;
    unsigned nUntilPoll = kPollMoves;
    const auto bCancelled = [&] {
        if (--nUntilPoll != 0)
            return false;
        nUntilPoll = kPollMoves;
        return progress.IsCancelRequested();
    };
    const std::size_t nStride = std::size_t(m_nWidth);
    const int nLastX = m_nWidth - 1, nLastY = m_nHeight - 1;
    int x = nX, y = nY;
    std::size_t i = std::size_t(y) * nStride + std::size_t(x);
    if (!Visit(i))
        return true;
    std::uint8_t* const pBottom = static_cast<std::uint8_t*>(m_pathMemory.data());
    std::uint8_t* pTop = pBottom;
    const auto push = [&](std::uint8_t nDirection) { *pTop++ = nDirection; };
left:
    if (x > 0 && Visit(i - 1)) {
        push(0), --x, i -= 1;
        goto entered;
    }
up:
    if (y > 0 && Visit(i - nStride)) {
        push(1), --y, i -= nStride;
        goto entered;
    }
right:
    if (x < nLastX && Visit(i + 1)) {
        push(2), ++x, i += 1;
        goto entered;
    }
down:
    if (y < nLastY && Visit(i + nStride)) {
        push(3), ++y, i += nStride;
        goto entered;
    }
finished:
    if (pTop == pBottom)
        return true;
    if (bCancelled())
        return false;
    switch (*--pTop) {
    case 0:
        ++x, i += 1;
        goto up;
    case 1:
        ++y, i += nStride;
        goto right;
    case 2:
        --x, i -= 1;
        goto down;
    default:
        --y, i -= nStride;
        goto finished;
    }
entered:
    if (bCancelled())
        return false;
    goto left;
}

void CRegionGrower::WriteOutside(CRaster& result) const
{
    // Runs of eight pixels the region does not reach are copied whole.
    const COLORREF* pSource = m_pSource;
    const std::size_t nWidth = std::size_t(m_nWidth);
    ParallelForChunks(0, m_nHeight, RowsPerChunk(m_nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::size_t nRow = std::size_t(y) * nWidth;
            const COLORREF* pIn = pSource + nRow;
            COLORREF* pOut = result.row(y).data();
            std::size_t x = 0;
            for (; x + 8 <= nWidth; x += 8)
                if (!m_members.AnyOfEight(nRow + x))
                    for (std::size_t k = x; k < x + 8; ++k)
                        pOut[k] = pIn[k] & 0x00FFFFFF;
                else
                    for (std::size_t k = x; k < x + 8; ++k)
                        if (!m_members.Contains(nRow + k))
                            pOut[k] = pIn[k] & 0x00FFFFFF;
            for (; x < nWidth; ++x)
                if (!m_members.Contains(nRow + x))
                    pOut[x] = pIn[x] & 0x00FFFFFF;
        }
    });
}
} // namespace

std::int64_t RegionGrowFast(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                            CRegionLabelPlane* pLabels)
{
    // The grow writes the region's pixels; the rest are filled in afterwards, in parallel. Filling
    // them first would leave the result's lines in other cores' caches for the serial grow to win back.
    CRegionGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.GrowRegion(nSeedX, nSeedY, progress))
        return -1;
    grower.WriteOutside(result);
    if (pLabels)
        grower.WriteMembers(*pLabels);
    return grower.Accepted();
}
