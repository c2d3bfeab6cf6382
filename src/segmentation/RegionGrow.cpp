#include "segmentation/RegionGrow.h"

#include "platform/MessageBox.h"
#include "platform/Parallel.h"
#include "segmentation/Plane.h"

#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr int kWindowHalfSize = 5;
constexpr float kDistanceThreshold = 75.0f;

// The least squared distance whose single-precision root reaches the threshold. The root is
// correctly rounded and so never decreasing, so root(s) >= threshold exactly when s >= this.
float LeastRejectedSquare()
{
    float s = kDistanceThreshold * kDistanceThreshold;
    while (std::sqrt(std::nextafter(s, 0.0f)) >= kDistanceThreshold)
        s = std::nextafter(s, 0.0f);
    while (std::sqrt(s) < kDistanceThreshold)
        s = std::nextafter(s, 2 * s);
    return s;
}

float LeastRejected()
{
    static const float fLeast = LeastRejectedSquare();
    return fLeast;
}
} // namespace

bool RegionDistanceRejects(float fSquaredDistance) { return fSquaredDistance >= LeastRejected(); }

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
    return __builtin_convertvector((CInt4{std::int32_t(c), std::int32_t(c >> 8), std::int32_t(c >> 16), 0} & 0xFF), CFloat4);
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

class CRegionGrower {
public:
    CRegionGrower(const CRaster& source, CRaster& result)
        : m_nWidth(source.Width()), m_nHeight(source.Height()), m_pSource(source.data()), m_pResult(result.data())
    {
        // Zeroed by the system as pages are first touched, so a small region costs little however
        // large the image. A path holds each region pixel at most once: room for all of them, never
        // copied, only the part in use ever touched.
        const std::size_t nPixels = std::size_t(m_nWidth) * std::size_t(m_nHeight);
        m_memberMemory.Allocate(nPixels);
        m_pathMemory.Allocate(nPixels);
        m_pMember = static_cast<std::uint8_t*>(m_memberMemory.data());
        m_pPath = static_cast<std::uint8_t*>(m_pathMemory.data());
    }

    void SeedFromWindow(int nX, int nY);
    bool GrowRegion(int nX, int nY, const CProgress& progress);
    // Every pixel outside the region shows its source colour.
    void WriteOutside(CRaster& result) const;
    std::int64_t Accepted() const { return m_nAccepted; }

private:
    bool Visit(std::size_t i);

    const int m_nWidth;
    const int m_nHeight;
    const COLORREF* m_pSource;
    COLORREF* m_pResult;
    CPlaneMemory m_memberMemory, m_pathMemory;
    std::uint8_t* m_pMember = nullptr; // 1 for a region pixel
    // The direction by which each pixel on the path was entered: the way back to the one before it,
    // whose next neighbour to visit is the one after that direction.
    std::uint8_t* m_pPath = nullptr;
    CFloat4 m_fSums = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fCount = 0.0f;
    // The running mean changes only when a pixel joins; it is computed once for all visits until then.
    bool m_bMeanValid = false;
    CFloat4 m_fMeans = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int64_t m_nAccepted = 0;
    const float m_fLeastRejected = LeastRejected(); // as RegionDistanceRejects, without its guard
};

void CRegionGrower::SeedFromWindow(int nX, int nY)
{
    for (int i = nX - kWindowHalfSize; i <= nX + kWindowHalfSize; ++i)
        for (int j = nY - kWindowHalfSize; j <= nY + kWindowHalfSize; ++j) {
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
    if (m_pMember[i] != 0)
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
    m_pMember[i] = 1;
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
    std::uint8_t* const pBottom = m_pPath;
    std::uint8_t* pTop = pBottom;
left:
    if (x > 0 && Visit(i - 1)) {
        *pTop++ = 0, --x, i -= 1;
        goto entered;
    }
up:
    if (y > 0 && Visit(i - nStride)) {
        *pTop++ = 1, --y, i -= nStride;
        goto entered;
    }
right:
    if (x < nLastX && Visit(i + 1)) {
        *pTop++ = 2, ++x, i += 1;
        goto entered;
    }
down:
    if (y < nLastY && Visit(i + nStride)) {
        *pTop++ = 3, ++y, i += nStride;
        goto entered;
    }
finished:
    if (pTop == pBottom)
        return true;
    if (bCancelled())
        return false;
    switch (*--pTop) {
    case 0: ++x, i += 1; goto up;
    case 1: ++y, i += nStride; goto right;
    case 2: --x, i -= 1; goto down;
    default: --y, i -= nStride; goto finished;
    }
entered:
    if (bCancelled())
        return false;
    goto left;
}

void CRegionGrower::WriteOutside(CRaster& result) const
{
    const COLORREF* pSource = m_pSource;
    const std::uint8_t* pMember = m_pMember;
    const std::size_t nWidth = std::size_t(m_nWidth);
    ParallelForChunks(0, m_nHeight, RowsPerChunk(m_nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::size_t nRow = std::size_t(y) * nWidth;
            const COLORREF* pIn = pSource + nRow;
            const std::uint8_t* pIsMember = pMember + nRow;
            COLORREF* pOut = result.row(y).data();
            for (std::size_t x = 0; x < nWidth; ++x)
                if (!pIsMember[x])
                    pOut[x] = pIn[x] & 0x00FFFFFF;
        }
    });
}
} // namespace

std::optional<CSeedRejection> CheckSeed(int nX, int nY, int nWidth, int nHeight)
{
    const std::string strRange = "\nChoose a seed pixel X,Y with X from 1 to " + std::to_string(nWidth - 1) +
                                 " and Y from 1 to " + std::to_string(nHeight - 1) + ".";
    const std::string strSeed = "The seed pixel " + std::to_string(nX) + "," + std::to_string(nY);
    if (nX >= nWidth || nY >= nHeight)
        return CSeedRejection{"The seed pixel is out of image.Unable to Region grow.\n\nPress OK to re-enter the seed pixel.",
                              strSeed + " is out of the " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                  " image. Unable to Region grow." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONINFORMATION};
    if (nX < 0 || nY < 0)
        return CSeedRejection{"Negative value for coordinates not allowed.\n\nPress OK to re-enter the seed pixel.",
                              strSeed + " has a negative coordinate, which is not allowed." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONEXCLAMATION};
    if (nX == 0 || nY == 0)
        return CSeedRejection{"Zeros are illegal coordinates", strSeed + ": zeros are illegal coordinates." + strRange,
                              "Error in Region Growing.", MB_OK | MB_ICONEXCLAMATION};
    return std::nullopt;
}

std::uint64_t RegionGrowWorkingBytesPerPixel() { return 1 + 1; }

std::int64_t RegionGrow(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress)
{
    if (progress.IsCancelRequested())
        return -1;
    // The grow writes the region's pixels; the rest are filled in afterwards, in parallel. Filling
    // them first would leave the result's lines in other cores' caches for the serial grow to win back.
    CRegionGrower grower(source, result);
    grower.SeedFromWindow(nSeedX, nSeedY);
    if (!grower.GrowRegion(nSeedX, nSeedY, progress))
        return -1;
    grower.WriteOutside(result);
    return grower.Accepted();
}
